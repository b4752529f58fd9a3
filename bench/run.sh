#!/usr/bin/env bash
# Times spanstat side by side with a bare sequential read (dd) and with
# wc -w in the C and C.UTF-8 locales, on one corpus in the page cache, and
# prints the ratios.  Run by hand from a release build:
#
#   bench/run.sh                 # a 512 MiB corpus of the system's copyright files
#   bench/run.sh man             # ... of its manual pages, every language
#   bench/run.sh FILE            # a corpus of your own
#
# SPANSTAT names another binary; RUNS sets the number of timed runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${SPANSTAT:-$root/build/release/spanstat}
runs=${RUNS:-20}
size=$((512 * 1024 * 1024))
work=${TMPDIR:-/tmp}/spanstat-bench
command -v hyperfine >/dev/null || { echo "needs hyperfine (Debian package hyperfine)" >&2; exit 1; }
[ -x "$bin" ] || { echo "no $bin: cmake --preset release && cmake --build --preset release" >&2; exit 1; }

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

cat "$corpus" > /dev/null # into the page cache
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
hyperfine --warmup 3 --runs "$runs" --export-csv "$csv" \
	-n dd "dd if='$corpus' of=/dev/null bs=1M 2>/dev/null" \
	-n spanstat "printf '%s\n' '$corpus' | '$bin' > /dev/null" \
	-n wc-C "LC_ALL=C wc -w '$corpus' > /dev/null" \
	-n wc-UTF-8 "LC_ALL=C.UTF-8 wc -w '$corpus' > /dev/null"

awk -F, -v corpus="$corpus" '
	NR > 1 { mean[$1] = $2 }
	END {
		wc = mean["wc-C"] < mean["wc-UTF-8"] ? mean["wc-C"] : mean["wc-UTF-8"]
		printf "\ncorpus: %s\n", corpus
		printf "mean seconds: dd %.4f  spanstat %.4f  wc-C %.4f  wc-UTF-8 %.4f\n",
			mean["dd"], mean["spanstat"], mean["wc-C"], mean["wc-UTF-8"]
		printf "spanstat / dd:            %5.2f (target: at most 3)\n", mean["spanstat"] / mean["dd"]
		printf "faster wc -w / spanstat:  %5.2f (target: at least 6)\n", wc / mean["spanstat"]
	}' "$csv"
