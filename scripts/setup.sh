#!/usr/bin/env bash
# Installs every Debian package the project needs, skipping what is present.
# Safe to run again and again; needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
    g++ cmake make pkg-config file
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    g++-mingw-w64-i686 binutils-mingw-w64-i686
    # The simulator's pictures: PNG through libpng, and the Thai and Chinese
    # characters its bitmap font lacks through FreeType from two small fonts.
    libpng-dev libfreetype-dev fonts-tlwg-loma-ttf fonts-wqy-microhei
    # The Wine suite: 64-bit Wine, the x86_64 cross-compiler, a virtual X
    # screen, screenshots, and the German locale's source.
    wine64 fonts-wine g++-mingw-w64-x86-64 gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64
    xvfb xauth imagemagick locales
    # The fuzzing build: clang, its sanitizer and libFuzzer runtimes (only
    # recommended by clang, so named here), and llvm-symbolizer for reports.
    clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#packages[@]} required packages are present"
else
    echo "setup: installing ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# 64-bit Wine that also runs the shipped 32-bit programs (its WoW64 mode),
# kept in a cache folder outside the work tree.
echo "setup: WoW64 Wine tree in $(bash "$(dirname "$0")/wine_wow64.sh")"
echo "setup: done"
