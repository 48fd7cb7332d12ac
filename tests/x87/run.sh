#!/usr/bin/env bash
# Runs an i686 program of build/windows/x87 natively under 64-bit Wine's WoW64
# mode (the tree of scripts/wine_wow64.sh), in a prefix of its own beside it
# (build/windows/x87-wine, made on first use), with no display, and ends that
# prefix's wineserver afterwards. The program's output and exit code are its own.
# Usage: bash tests/x87/run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "x87 run: $*" >&2; exit 1; }

[ $# -ge 1 ] || fail "usage: run.sh PROGRAM.exe [ARGUMENTS...]"
[ -f "$1" ] || fail "no program $1 (build the windows preset)"
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
tree=$(bash "$source_dir/scripts/wine_wow64.sh") ||
    fail "no Wine tree that runs 32-bit programs (scripts/wine_wow64.sh, called by scripts/setup.sh)"

state=$(dirname "$(dirname "$program")")/x87-wine
mkdir -p "$state"
export WINEPREFIX=$state/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINESERVER=$tree/lib/wine/wineserver64
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
wine=$tree/lib/wine/wine64

if [ ! -f "$WINEPREFIX/.made" ]; then
    rm -rf "$WINEPREFIX"
    timeout 300 "$wine" wineboot -i >"$state/wineboot.log" 2>&1 ||
        fail "making the prefix failed (see $state/wineboot.log)"
    timeout 60 "$WINESERVER" -w || true
    [ -d "$WINEPREFIX/drive_c/windows/syswow64" ] ||
        fail "the prefix has no syswow64: this Wine does not run 32-bit programs"
    touch "$WINEPREFIX/.made"
fi

trap 'timeout 30 "$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
status=0
timeout 900 "$wine" "$program" "$@" || status=$?
exit "$status"
