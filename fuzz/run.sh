#!/usr/bin/env bash
# Fuzzes gcdloop's standard input with AFL++ for a bounded time, then prints
# what the fuzzer found.  Not part of CI; run by hand:
#
#   fuzz/run.sh 600        # seconds of fuzzing, 600 if not given
#
# Needs the Debian package afl++.  Findings land in build/fuzz/out: every
# file under crashes/ or hangs/ is an input to turn into a test case.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=$root/build/fuzz
command -v afl-clang-fast++ >/dev/null || { echo "needs afl++ (Debian package afl++)" >&2; exit 1; }

# Built with AddressSanitizer and UndefinedBehaviorSanitizer, so that an
# overflow or an out-of-bounds access is a crash the fuzzer sees.
export AFL_USE_ASAN=1 AFL_USE_UBSAN=1
rm -rf "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_CXX_COMPILER=afl-clang-fast++ -DBUILD_TESTING=OFF > /dev/null
cmake --build "$build" --target gcdloop > /dev/null

# No crash handler or CPU governor can be set up in a container; neither
# changes what is found.
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
rm -rf "$build/out"
# AFL binds itself to a free processor of the machine, allowed or not: one
# of the processors this was started on (taskset -c) is taken instead.
bind=()
if [ "$(nproc)" -lt "$(nproc --all)" ]; then
	bind=(-b "$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)")
fi
afl-fuzz -i "$root/fuzz/seeds" -o "$build/out" -x "$root/fuzz/gcdloop.dict" "${bind[@]}" \
	-V "$seconds" -t 1000 -m none -- "$build/gcdloop" > "$build/afl.log" 2>&1 || {
	tail -20 "$build/afl.log" >&2
	exit 1
}
stats=$build/out/default/fuzzer_stats
grep -E '^(run_time|execs_done|execs_per_sec|corpus_count|bitmap_cvg|saved_crashes|saved_hangs) ' "$stats"
