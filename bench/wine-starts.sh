#!/usr/bin/env bash
# Counts the starts that wine loses: starts gcdloop.exe of the Windows build
# again and again, some at a time, the way the Windows tests start it (in
# their prefix, under their German locale, through cmake/wine), and counts
# the starts whose output does not begin with gcdloop's first line.  Run by
# hand after the windows workflow, which made the prefix and the locale:
#
#   bench/wine-starts.sh [STARTS [AT_ONCE]]          # 20000 and 8
#
# WINE names another command than cmake/wine to start wine with, to compare.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
starts=${1:-20000} at_once=${2:-8}
build=$root/build/windows
wine=${WINE:-$root/cmake/wine}
export WINEPREFIX=$build/tests/wine
for f in "$build/gcdloop.exe" "$WINEPREFIX" "$build/tests/locales"; do
	[ -e "$f" ] || { echo "$f is missing: cmake --workflow --preset windows" >&2; exit 1; }
done
/usr/lib/wine/wineserver -p 2>/dev/null || true # one server for them all, as in the tests
trap '/usr/lib/wine/wineserver -k' EXIT
first="Gib nicht-negative ganze Zahlen ein (Ende=0)"
lost=$(seq "$starts" | xargs -P "$at_once" -I{} sh -c '
	line=$(env LOCPATH="$1" LANG=de_DE.UTF-8 $2 "$3" < /dev/null 2>/dev/null | head -n 1 | tr -d "\r")
	[ "$line" = "$4" ] || echo lost' sh "$build/tests/locales" "$wine" "$build/gcdloop.exe" "$first" | wc -l)
echo "$starts starts, $at_once at a time: $lost lost"
