#!/usr/bin/env bash
# Builds the variants of spanstat that bench/run.sh compares, with the
# Release flags, into build/bench/:
#
#   gcc               g++ as shipped (x86-64 baseline; picks its path at run time)
#   gcc-v2            g++ -march=x86-64-v2
#   gcc-avx2          g++, without the AVX-512 path
#   gcc-portable      g++, the generic path only
#   clang             clang++ as shipped
#   clang-portable    clang++, the generic path only
#
# Then, for instance:  bench/run.sh man $(bench/builds.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/bench
mkdir -p "$out"
src=$root/spanstat/spanstat.cpp
flags=(-std=c++20 -O3 -DNDEBUG)
build() {
	local name=$1 cxx=$2; shift 2
	"$cxx" "${flags[@]}" "$@" -o "$out/$name" "$src"
	printf '%s=%s ' "$name" "$out/$name"
}
build gcc g++
build gcc-v2 g++ -march=x86-64-v2
build gcc-avx2 g++ -DSPANSTAT_NO_AVX512
build gcc-portable g++ -DSPANSTAT_PORTABLE
build clang clang++
build clang-portable clang++ -DSPANSTAT_PORTABLE
echo
