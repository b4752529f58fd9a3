#!/usr/bin/env bash
# Counts the instructions that each build of spanstat, and the byte loop
# (bench/byteloop.cpp), executes for a 64-byte block of text, on every
# processor of the suites, and on those without their vector unit that
# qemu has models of.  Counted, not timed: exact, and the same on a busy
# machine.  Run by hand:
#
#   bench/insn.sh                    # every architecture, in about 2 minutes on 4 cores
#   bench/insn.sh armhf s390x        # some of: x86-64 i386 aarch64 armhf ppc64el riscv64 s390x
#   TEXT=FILE bench/insn.sh          # a text of your own
#   COMPILER=clang++ bench/insn.sh   # all built with clang++, into build/insn-clang-ARCH
#
# For each architecture it configures and builds the optimised programs
# without tests, and the byte loop, into build/insn-ARCH, with the
# architecture's toolchain file from cmake/ (a later run rebuilds what
# changed).  Then it runs every spanstat* program it finds there, and
# byteloop, on an empty file and on the text, and divides the difference by
# the blocks of the text, so that start-up and the report do not count;
# each report must be the byte loop's.  It prints, for each processor and
# build, the instructions a block and their ratio to the byte loop's on the
# same processor.  An instruction is not a cycle: compare the builds of one
# processor, or ratios, not counts of different processors.
#
# The text is the first 4 MiB of this machine's manual pages, made once in
# ${TMPDIR:-/tmp}/spanstat-insn.  Programs for x86-64 and i386 run natively
# under valgrind's callgrind, which knows no AVX-512 (a build that would
# take its AVX-512 path takes the AVX2 path there) and, for i386, no AVX
# (so SSE2 there); the others, and i386's on a Haswell (AVX2) and on an
# i686 without SSE2, run under qemu-user, on its default processor and
# where there is one on a model without the vector unit (an ARMv7 without
# NEON; s390x's vector facility, which spanstat does not use, is turned
# off as on the z196 of Debian's baseline).  qemu translates one
# instruction a block there (-singlestep), so that the count is that of the
# blocks that -d exec,nochain logs (in longer blocks, and under callgrind,
# an x86 rep string instruction counts once more at its end: i386's two
# rows differ by about 2 a block), and bench/qemu-insns.cpp, a plugin that
# this script builds with the host's c++ (CXX), adds one to a counter for
# each instruction executed: no log to write, about 10 s for the slowest
# build.  JOBS (4) runs that many at once.  Needs valgrind, qemu-user and
# the suites' cross compilers (CONTRIBUTING.md, Presets and tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-4}
work=${TMPDIR:-/tmp}/spanstat-insn
compiler=${COMPILER:-}
builds=insn${compiler:+-${compiler%++}}

# Each architecture's toolchain file (none: this machine's compiler).
declare -A toolchain=(
	[x86-64]="" [i386]=i686-linux-gnu [aarch64]=aarch64-linux-gnu
	[armhf]=arm-linux-gnueabihf [ppc64el]=powerpc64le-linux-gnu
	[riscv64]=riscv64-linux-gnu [s390x]=s390x-linux-gnu)
all=(x86-64 i386 aarch64 armhf ppc64el riscv64 s390x)
# The processors counted: architecture, processor, and what runs its
# programs (callgrind, or an emulator with its options).  The path that
# spanstat takes on each is asked of its twin, spanstat-path, run so too.
processors=(
	"x86-64|x86-64|callgrind"
	"i386|i686|callgrind"
	"i386|i686 (Haswell)|qemu-i386 -cpu Haswell"
	"i386|i686 (pentium2)|qemu-i386 -cpu pentium2"
	"aarch64|aarch64|qemu-aarch64 -L /usr/aarch64-linux-gnu"
	"armhf|ARMv7|qemu-arm -L /usr/arm-linux-gnueabihf"
	"armhf|ARMv7 (cortex-r5f)|qemu-arm -cpu cortex-r5f -L /usr/arm-linux-gnueabihf"
	"ppc64el|POWER8|qemu-ppc64le -L /usr/powerpc64le-linux-gnu"
	"riscv64|rv64gc|qemu-riscv64 -L /usr/riscv64-linux-gnu"
	"s390x|s390x (vx=off)|qemu-s390x -cpu max,vx=off,vxeh=off -L /usr/s390x-linux-gnu"
)

archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=("${all[@]}")
for a in "${archs[@]}"; do
	[ -n "${toolchain[$a]+set}" ] ||
		{ echo "$a: no such architecture here (${all[*]})" >&2; exit 1; }
done

mkdir -p "$work"
text=${TEXT:-$work/man-4MiB.txt}
if [ -z "${TEXT:-}" ] && [ ! -s "$text" ]; then
	# head stops zcat early, which pipefail would report.
	find /usr/share/man -name '*.gz' -type f | sort | xargs zcat -f 2>/dev/null |
		head -c $((4 << 20)) > "$text.part" || true
	mv "$text.part" "$text"
fi
[ -f "$text" ] && [ -r "$text" ] || { echo "$text: no such file to read" >&2; exit 1; }
blocks=$(($(stat -c %s "$text") / 64))
[ "$blocks" -gt 0 ] || { echo "$text: not even one block of 64 bytes" >&2; exit 1; }
text=$(realpath "$text")
empty=$work/empty.txt
: > "$empty"

for a in "${archs[@]}"; do
	dir=$root/build/$builds-$a
	opts=(-S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
		-DBUILD_TESTING=OFF -DBUILD_BYTELOOP=ON)
	[ -z "${toolchain[$a]}" ] || opts+=(--toolchain "$root/cmake/${toolchain[$a]}.cmake")
	[ -z "$compiler" ] || opts+=(-DCMAKE_CXX_COMPILER="$compiler")
	echo "building $a in build/$builds-$a" >&2
	{ cmake "${opts[@]}" && cmake --build "$dir" -j "$jobs"; } > "$work/build-$a.log" 2>&1 ||
		{ cat "$work/build-$a.log" >&2; exit 1; }
done

# The plugin that counts under qemu, a program of this machine.
plugin=$root/build/insn-plugin/qemu-insns.so
if [ ! "$plugin" -nt "$root/bench/qemu-insns.cpp" ]; then
	mkdir -p "${plugin%/*}"
	"${CXX:-c++}" -std=c++20 -O2 -shared -fPIC -o "$plugin" "$root/bench/qemu-insns.cpp"
fi

# count FILE RESULT: what the program of the run counts for FILE, into
# RESULT, and its report into RESULT.out.
count() {
	local file=$1 result=$2
	if [ "${run[0]}" = callgrind ]; then
		echo "$file" | valgrind --tool=callgrind --callgrind-out-file=/dev/null \
			"$prog" > "$result.out" 2> "$result.log"
		sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$result.log" > "$result"
	else
		echo "$file" | "${run[@]}" -singlestep -plugin "$plugin,out=$result" \
			"$prog" > "$result.out" 2> "$result.log" || true
	fi
	[ -s "$result" ] || { echo "no count for $prog under ${run[*]}:" && head -5 "$result.log"; } >&2
	rm -f "$result.log"
}

runs=$(mktemp -d "$work/runs.XXXXXX")
trap 'rm -rf "$runs"' EXIT
rows=()           # processor|build|program|result|what runs it
declare -A loop=() # each processor's byte loop's result
for p in "${processors[@]}"; do
	IFS='|' read -r a cpu emu <<< "$p"
	[[ " ${archs[*]} " == *" $a "* ]] || continue
	dir=$root/build/$builds-$a
	read -r -a run <<< "$emu"
	[ "${run[0]}" != callgrind ] || run=(valgrind -q --tool=none)
	path=$(echo "$empty" | "${run[@]}" "$dir/spanstat-path" 2>&1 > /dev/null |
		sed -n 's/^path: //p')
	cpu="$cpu, ${path:-no path named}"
	mapfile -t progs < <(find "$dir" -maxdepth 1 -type f -name 'spanstat*' \
		! -name '*-path' -perm -u+x | sort)
	progs+=("$dir/byteloop")
	for prog in "${progs[@]}"; do
		rows+=("$cpu|${prog##*/}|$prog|$runs/${#rows[@]}|$emu")
	done
	loop[$cpu]=$runs/$((${#rows[@]} - 1))
done

echo "counting ${#rows[@]} builds on $blocks blocks of $text, $jobs at a time" >&2
start=$SECONDS
for row in "${rows[@]}"; do
	IFS='|' read -r cpu build prog result emu <<< "$row"
	read -r -a run <<< "$emu"
	for which in empty text; do
		while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
		if [ $which = empty ]; then
			count "$empty" "$result.empty" &
		else
			count "$text" "$result.text" &
		fi
	done
done
wait
echo "counted in $((SECONDS - start)) s" >&2

# The table, each processor's builds with the byte loop last.
printf '%-34s %-26s %12s %11s\n' processor build "insn/block" "/ byteloop"
last="" failed=false
for row in "${rows[@]}"; do
	IFS='|' read -r cpu build prog result emu <<< "$row"
	l=${loop[$cpu]}
	if ! cmp -s "$result.text.out" "$l.text.out"; then
		echo "$build on $cpu reports otherwise than the byte loop" >&2
		failed=true
	fi
	[ "$cpu" = "$last" ] || { [ -z "$last" ] || echo; last=$cpu; }
	if ! [ -s "$result.text" ] || ! [ -s "$result.empty" ] ||
		! [ -s "$l.text" ] || ! [ -s "$l.empty" ]; then
		printf '%-34s %-26s %12s %11s\n' "$cpu" "$build" - -
		failed=true
		continue
	fi
	n=$(($(cat "$result.text") - $(cat "$result.empty")))
	l=$(($(cat "$l.text") - $(cat "$l.empty")))
	awk -v cpu="$cpu" -v build="$build" -v n="$n" -v l="$l" -v b="$blocks" \
		'BEGIN { printf "%-34s %-26s %12.1f %11.3f\n", cpu, build, n / b, n / l }'
done
! $failed
