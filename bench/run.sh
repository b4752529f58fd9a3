#!/usr/bin/env bash
# Times spanstat side by side with a bare sequential read (dd), with wc -w
# in the C and C.UTF-8 locales and, if given, with a reference build and
# further builds, on one corpus in the page cache, all in one hyperfine run;
# then prints each one's time as a ratio to the read and to the reference.
# Run by hand from a release build:
#
#   bench/run.sh                     # a 512 MiB corpus of the system's copyright files
#   bench/run.sh man                 # ... of its manual pages, every language
#   bench/run.sh FILE                # a corpus of your own
#   REF=old/spanstat bench/run.sh man name=binary ...
#
# SPANSTAT names the binary under test, REF a reference build to compare
# with (an earlier commit's, say); each name=binary after the corpus adds a
# build (bench/builds.sh prints a list of them).  RUNS sets the number of
# timed runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${SPANSTAT:-$root/build/release/spanstat}
runs=${RUNS:-20}
size=$((512 * 1024 * 1024))
work=${TMPDIR:-/tmp}/spanstat-bench
command -v hyperfine >/dev/null || { echo "needs hyperfine (Debian package hyperfine)" >&2; exit 1; }
[ -x "$bin" ] || { echo "no $bin: cmake --workflow --preset programs, then SPANSTAT=build/programs/spanstat" >&2; exit 1; }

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

case "${1:-copyright}" in
copyright)
	corpus=$work/copyright.txt
	make_corpus "$corpus" sh -c 'find /usr/share/doc -name copyright -type f | sort | xargs cat' ;;
man)
	corpus=$work/man.txt
	make_corpus "$corpus" sh -c 'find /usr/share/man -name "*.gz" -type f | sort | xargs zcat -f' ;;
*)
	corpus=$1 ;;
esac
shift || true

# Every build answers the same, or its time means nothing.
report() { printf '%s\n' "$corpus" | "$1"; }
want=$(report "$bin")
builds=(spanstat="$bin")
[ -n "${REF:-}" ] && builds+=(reference="$REF")
builds+=("$@")
cmds=(-n dd "dd if='$corpus' of=/dev/null bs=1M")
for b in "${builds[@]}"; do
	name=${b%%=*} path=${b#*=}
	[ "$(report "$path")" = "$want" ] || { echo "$name reports otherwise than spanstat" >&2; exit 1; }
	cmds+=(-n "$name" "sh -c \"printf '%s\\\\n' '$corpus' | '$path' > /dev/null\"")
done
cmds+=(-n wc-C "env LC_ALL=C wc -w '$corpus'" -n wc-UTF-8 "env LC_ALL=C.UTF-8 wc -w '$corpus'")

cat "$corpus" > /dev/null # into the page cache
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
hyperfine -N --warmup 3 --runs "$runs" --export-csv "$csv" --output=null "${cmds[@]}"

awk -F, -v corpus="$corpus" '
	NR > 1 { name[NR] = $1; mean[$1] = $2 }
	END {
		printf "\ncorpus: %s\n", corpus
		printf "%-16s %10s %8s %8s\n", "", "mean (s)", "/ read", "/ ref"
		for (i = 2; i <= NR; i++) {
			n = name[i]
			ref = ("reference" in mean) ? sprintf("%8.2f", mean[n] / mean["reference"]) : ""
			printf "%-16s %10.4f %8.2f %s\n", n, mean[n], mean[n] / mean["dd"], ref
		}
	}' "$csv"
