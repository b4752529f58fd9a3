#!/usr/bin/env bash
# Shows that gcdloop's time grows linearly with its input: a piped dialogue
# of 1 million numbers against one of 4 million, side by side.  GCDLOOP
# names the binary, that of the release preset if not given.  The two
# dialogues (41 MB) stay in ${TMPDIR:-/tmp}/gcdloop-bench for the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${GCDLOOP:-$root/build/release/gcdloop}
work=${TMPDIR:-/tmp}/gcdloop-bench
command -v hyperfine > /dev/null || { echo "needs hyperfine (Debian package hyperfine)" >&2; exit 1; }
[ -x "$bin" ] || { echo "$bin is missing: cmake --workflow --preset release, or GCDLOOP=binary" >&2; exit 1; }
mkdir -p "$work"
for n in 1000000 4000000; do
	[ -s "$work/$n.txt" ] || { seq 6 6 $((6 * n)); echo 0; } > "$work/$n.txt"
done
hyperfine --warmup 2 --runs 10 \
	-n 1M "'$bin' < '$work/1000000.txt' > /dev/null" \
	-n 4M "'$bin' < '$work/4000000.txt' > /dev/null"
echo "the dialogues stay for the next run; rm -r '$work' removes them"
