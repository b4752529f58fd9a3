#!/usr/bin/env bash
# Times builds of spanstat side by side with a bare sequential read (dd) and
# wc -w, on one corpus in the page cache, in interleaved rounds: each round
# runs every command once, in an order that turns from round to round, so
# that a machine that is busy for a while slows all of them alike.  Prints
# the processor and the path that spanstat takes on it, then each command's
# median time, its time as a ratio to the read in the same round (median
# and spread over the rounds), and, given a reference, the ratio to that in
# the same round.  Run by hand:
#
#   bench/run.sh                     # a 512 MiB corpus of the system's copyright files
#   bench/run.sh man                 # ... of its manual pages, every language
#   bench/run.sh FILE                # a corpus of your own
#
# The builds are those of the bench preset (cmake --workflow --preset bench:
# spanstat and its builds with fewer paths, with the project's flags, and
# the byte loop of bench/byteloop.cpp, the yardstick), or the name=binary
# pairs given after the corpus.  REF=commit builds the same builds from
# that commit of this repository into build/bench-ref/COMMIT (once) and
# gives each build's ratio to the build of its name there; REF=binary gives
# every build's ratio to that one binary.  PAIRS="a:b ..." adds the ratio of
# build a to build b in the same round, for other pairs.  ROUNDS sets the
# number of rounds (15).  The corpora made here stay in
# ${TMPDIR:-/tmp}/spanstat-bench for the next run, 512 MiB each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-15}
size=$((512 * 1024 * 1024))
work=${TMPDIR:-/tmp}/spanstat-bench

# Repeats the text that the given command prints until the corpus is full.
make_corpus() {
	local out=$1; shift
	[ -s "$out" ] && return
	mkdir -p "$work"
	"$@" > "$out.part"
	local part
	part=$(stat -c %s "$out.part")
	# head stops the loop early, which pipefail would report.
	for ((i = 0; i * part < size; i++)); do cat "$out.part"; done | head -c "$size" > "$out" || true
	rm -f "$out.part"
}

made=true
case "${1:-copyright}" in
copyright)
	corpus=$work/copyright.txt
	make_corpus "$corpus" sh -c 'find /usr/share/doc -name copyright -type f | sort | xargs cat' ;;
man)
	corpus=$work/man.txt
	make_corpus "$corpus" sh -c 'find /usr/share/man -name "*.gz" -type f | sort | xargs zcat -f' ;;
*)
	corpus=$1 made=false
	[ -f "$corpus" ] && [ -r "$corpus" ] ||
		{ echo "$corpus: no such file to read (or say copyright or man)" >&2; exit 1; } ;;
esac
shift || true

builds=("$@")
if [ ${#builds[@]} -eq 0 ]; then
	dir=$root/build/bench
	for b in spanstat spanstat-avx2 spanstat-sse2 spanstat-scalar spanstat-portable byteloop; do
		[ -x "$dir/$b" ] && builds+=("$b=$dir/$b")
	done
	[ ${#builds[@]} -gt 0 ] || { echo "no builds in $dir: cmake --workflow --preset bench" >&2; exit 1; }
fi
# Each build's reference, as build=reference pairs of names.
refs=()
if [ -n "${REF:-}" ]; then
	if [ -f "$REF" ] && [ -x "$REF" ]; then
		for b in "${builds[@]}"; do refs+=("${b%%=*}=reference"); done
		builds+=("reference=$REF")
	else
		commit=$(git -C "$root" rev-parse --short "$REF^{commit}" 2>/dev/null) ||
			{ echo "REF=$REF is neither a binary nor a commit" >&2; exit 1; }
		# The commit's builds as the bench preset makes them: all its
		# programs, optimised, without tests.
		refdir=$root/build/bench-ref/$commit src=$root/build/bench-ref/$commit-src
		if [ ! -f "$refdir/CMakeCache.txt" ] || [ ! -d "$src" ]; then
			rm -rf "$src" "$refdir" && mkdir -p "$src"
			git -C "$root" archive "$commit" | tar -x -C "$src"
			cmake -S "$src" -B "$refdir" -G Ninja \
				-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
		fi
		cmake --build "$refdir" > /dev/null
		for b in "${builds[@]}"; do
			b=${b%%=*}
			[ -x "$refdir/$b" ] || continue
			refs+=("$b=$commit/$b")
			builds+=("$commit/$b=$refdir/$b")
		done
		[ ${#refs[@]} -gt 0 ] || { echo "$commit has none of these builds" >&2; exit 1; }
	fi
fi
for b in "${builds[@]}"; do
	[ -x "${b#*=}" ] || { echo "${b%%=*}: ${b#*=} is missing" >&2; exit 1; }
done

# Every build answers the same, or its time means nothing.
report() { printf '%s\n' "$corpus" | "$1" 2>&1; }
want=$(report "${builds[0]#*=}")
for b in "${builds[@]}"; do
	[ "$(report "${b#*=}")" = "$want" ] ||
		{ echo "${b%%=*} reports otherwise than ${builds[0]%%=*}" >&2; exit 1; }
done

names=(dd) cmds=("dd if='$corpus' of=/dev/null bs=1M status=none")
for b in "${builds[@]}"; do
	names+=("${b%%=*}") cmds+=("printf '%s\\n' '$corpus' | '${b#*=}' > /dev/null")
done
names+=(wc-C) cmds+=("LC_ALL=C wc -w '$corpus' > /dev/null")

# The path that plain spanstat takes on this processor, as its twin
# (spanstat-path, beside it) names it; the builds with fewer paths take
# theirs.
path=
for b in "${builds[@]}"; do
	if [ "${b%%=*}" = spanstat ] && [ -x "${b#*=}-path" ]; then
		path=$(printf '%s\n' /dev/null | "${b#*=}-path" 2>&1 > /dev/null |
			sed -n 's/^path: //p')
	fi
done
cpu=$(lscpu 2>/dev/null | sed -n '/^Model name: */{s///p;q}' || true)
echo "processor: ${cpu:-$(uname -m)}; spanstat takes its ${path:-unnamed (no spanstat-path beside it)} path here"
echo "corpus: $corpus, $rounds rounds"
if [ -n "${commit:-}" ]; then
	echo "/ ref: each build's time as a ratio to that of the build of its name at $commit"
elif [ -n "${REF:-}" ]; then
	echo "/ ref: each build's time as a ratio to that of $REF"
fi

cat "$corpus" > /dev/null # into the page cache
times=$(mktemp)
trap 'rm -f "$times"' EXIT
n=${#cmds[@]}
for ((r = 0; r < rounds; r++)); do
	for ((k = 0; k < n; k++)); do
		i=$(((k + r) % n))
		start=$EPOCHREALTIME
		sh -c "${cmds[$i]}"
		end=$EPOCHREALTIME
		echo "$r ${names[$i]} $start $end" >> "$times"
	done
done

awk -v order="${names[*]}" -v pairs="${PAIRS:-}" -v refs="${refs[*]}" '
	{ t[$1, $2] = $4 - $3; r = $1 + 1 > r ? $1 + 1 : r }
	function median(a, n,   i, j, x) {
		for (i = 2; i <= n; i++)
			for (j = i; j > 1 && a[j - 1] > a[j]; j--) { x = a[j]; a[j] = a[j - 1]; a[j - 1] = x }
		return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
	}
	END {
		nr = split(refs, pair, " ")
		for (k = 1; k <= nr; k++) {
			split(pair[k], ab, "=")
			refof[ab[1]] = ab[2]
		}
		n = split(order, name, " ")
		printf "%-28s %9s %7s %15s %8s\n", "", "median s", "/ read", "(spread)", "/ ref"
		for (k = 1; k <= n; k++) {
			for (i = 1; i <= r; i++) { a[i] = t[i - 1, name[k]]; q[i] = a[i] / t[i - 1, "dd"] }
			m = median(a, r)
			mq = median(q, r); lo = q[1]; hi = q[r]
			ref = ""
			if (name[k] in refof) {
				for (i = 1; i <= r; i++) p[i] = t[i - 1, name[k]] / t[i - 1, refof[name[k]]]
				ref = sprintf("%8.3f", median(p, r))
			}
			printf "%-28s %9.4f %7.2f %7.2f-%-7.2f %s\n", name[k], m, mq, lo, hi, ref
		}
		np = split(pairs, pair, " ")
		for (k = 1; k <= np; k++) {
			split(pair[k], ab, ":")
			for (i = 1; i <= r; i++) p[i] = t[i - 1, ab[1]] / t[i - 1, ab[2]]
			m = median(p, r)
			printf "%s / %s: %.3f (%.3f-%.3f)\n", ab[1], ab[2], m, p[1], p[r]
		}
	}' "$times"
! $made || echo "the corpus stays for the next run; rm -r '$work' removes it"
