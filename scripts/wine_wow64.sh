#!/usr/bin/env bash
# Provides a Wine tree that runs 32-bit Windows programs inside 64-bit Wine
# (its WoW64 mode), from Debian's packages only, and prints its folder.
#
# Debian 12's wine64 runs i386 programs natively once the i386 PE DLLs sit in
# lib/x86_64-linux-gnu/wine/i386-windows beside the 64-bit ones. Those DLLs
# come from the libwine:i386 package, which is only downloaded and unpacked:
# nothing of i386 is installed. The tree is a hard-linked copy of Debian's
# own, kept in a cache folder outside the work tree so every clone reuses it.
#
# Usage: bash scripts/wine_wow64.sh        (prints the tree's folder)
# The tree's loader is TREE/lib/wine/wine64; set WINESERVER to
# TREE/lib/wine/wineserver64.
set -euo pipefail

cache=${LUMIVEX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivex}
tree=$cache/wine-wow64
stamp=$tree/.complete

fail() { echo "wine_wow64: $*" >&2; exit 1; }

for f in /usr/lib/wine/wine64 /usr/lib/wine/wineserver64 \
         /usr/lib/x86_64-linux-gnu/wine/x86_64-windows \
         /usr/lib/x86_64-linux-gnu/wine/x86_64-unix \
         /usr/lib/x86_64-linux-gnu/wine/i386-windows/zlib1.dll /usr/share/wine; do
    [ -e "$f" ] || fail "missing $f (Debian's wine64 and libwine packages; run scripts/setup.sh)"
done
version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null) || fail "wine64 is not installed"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
    echo "$tree"
    exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-wow64.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The i386 DLLs of the same Wine version as the 64-bit tree.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
fi
if ! (cd "$work" && apt-get download -qq "libwine:i386=$version" >/dev/null 2>&1); then
    $sudo apt-get update -qq
    (cd "$work" && apt-get download -qq "libwine:i386=$version" >/dev/null) ||
        fail "cannot download libwine:i386 $version from Debian's archive"
fi
dpkg-deb -x "$work"/libwine_*_i386.deb "$work/x"
i386dlls=$work/x/usr/lib/i386-linux-gnu/wine/i386-windows
[ -f "$i386dlls/ntdll.dll" ] || fail "libwine:i386 holds no i386 PE DLLs"

rm -rf "$tree.new"
mkdir -p "$tree.new/lib/wine" "$tree.new/lib/x86_64-linux-gnu/wine" "$tree.new/share"
# The loader finds its DLLs relative to its own path, so the files are
# copied (hard links where the file system allows) rather than linked.
cp -al /usr/lib/wine/wine64 /usr/lib/wine/wineserver64 "$tree.new/lib/wine/" 2>/dev/null ||
    cp -a /usr/lib/wine/wine64 /usr/lib/wine/wineserver64 "$tree.new/lib/wine/"
for d in x86_64-windows x86_64-unix; do
    cp -al /usr/lib/x86_64-linux-gnu/wine/$d "$tree.new/lib/x86_64-linux-gnu/wine/" 2>/dev/null ||
        cp -a /usr/lib/x86_64-linux-gnu/wine/$d "$tree.new/lib/x86_64-linux-gnu/wine/"
done
cp -a "$i386dlls" "$tree.new/lib/x86_64-linux-gnu/wine/i386-windows"
# user32 needs the i386 zlib that the amd64 libwine ships.
cp -a /usr/lib/x86_64-linux-gnu/wine/i386-windows/zlib1.dll "$tree.new/lib/x86_64-linux-gnu/wine/i386-windows/"
ln -s /usr/share/wine "$tree.new/share/wine"
echo "$version" > "$tree.new/.complete"
rm -rf "$tree"
mv "$tree.new" "$tree"
echo "$tree"
