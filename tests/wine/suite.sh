#!/usr/bin/env bash
# The steps of the Wine suite, run by CTest in the windows64 build:
#   suite.sh describe                          which executables run here, with the
#                                              SHA-256 of each shipped one
#   suite.sh prepare BUILD                     the WoW64 Wine tree, the prefix (made,
#                                              or reused when intact), Xvfb on a free
#                                              display, a persistent wineserver; prints
#                                              the SHA-256 of each shipped executable
#   suite.sh run BUILD ARCH CASE [de_DE]       one case of the driver: ARCH i686 runs
#                                              the shipped build/windows programs,
#                                              x86_64 those of BUILD (the screenshots)
#   suite.sh finish BUILD                      ends exactly what prepare started
#   suite.sh own-runtime BUILD                 exit 0 when the programs of both
#                                              builds link our runtime
# Everything lives in BUILD/wine: the prefix, the screenshots, the board's files.
# Every step is under a timeout; nothing started here outlives finish.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
shipped=$source_dir/build/windows
shipped_programs=(lumivex.exe uninstaller.exe)

source "$source_dir/tests/wine/wine_common.sh"

setup_env() {
    local build=$1
    state=$build/wine
    export WINEPREFIX=$state/prefix
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINESERVER=$wineserver
    # No Mono or Gecko installers: the programs need neither.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [ -f "$state/display" ]; then
        DISPLAY=$(cat "$state/display")
        export DISPLAY
    else
        unset DISPLAY
    fi
}

prepare() {
    local build=$1
    setup_env "$build"
    if [ -z "$wine64" ]; then
        echo "wine suite: no Wine tree that runs 32-bit programs:" >&2
        wine_tree >/dev/null || true
        echo "wine suite: (bash scripts/setup.sh provides it)" >&2
        return 1
    fi
    local exe
    for exe in "${shipped_programs[@]}" wine-tools/wine_launch.exe wine-tools/wine_hardware.dll; do
        if [ ! -f "$shipped/$exe" ]; then
            echo "wine suite: no $shipped/$exe (cmake --preset windows && cmake --build --preset windows)" >&2
            return 1
        fi
    done
    mkdir -p "$state"
    rm -f "$state/display" "$state/xvfb.pid"
    start_xvfb 90 160 1024x768x16 "wine suite"
    local started
    started=$(date +%s)
    if [ -f "$WINEPREFIX/.lumivex-ready" ] && [ -f "$WINEPREFIX/system.reg" ] &&
        [ -d "$WINEPREFIX/drive_c/windows/system32" ] &&
        [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
        echo "wine suite: reusing the prefix $WINEPREFIX"
    else
        echo "wine suite: making a 64-bit prefix with WoW64 in $WINEPREFIX"
        rm -rf "$WINEPREFIX"
        timeout 900 "$wine64" wineboot -i </dev/null >"$state/wineboot.log" 2>&1
        if [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
            echo "wine suite: the prefix has no syswow64: $tree runs no 32-bit programs" >&2
            return 1
        fi
        # A crashing program ends with its status instead of a dialog.
        timeout 120 "$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
            /t REG_DWORD /d 0 /f </dev/null >>"$state/wineboot.log" 2>&1
        # The programs are for Windows 95: Wine reports version 4.0 to them.
        for exe in "${shipped_programs[@]}"; do
            timeout 120 "$wine64" reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe" /v Version \
                /t REG_SZ /d win95 /f </dev/null >>"$state/wineboot.log" 2>&1
        done
        timeout 120 "$wineserver" -w
        touch "$WINEPREFIX/.lumivex-ready"
    fi
    # Wine's own "MS Sans Serif", as Windows 95 has it.
    if ! copy_wine_fonts; then
        echo "wine suite: no /usr/share/wine/fonts/sserife.fon (Debian's fonts-wine; bash scripts/setup.sh installs it)" >&2
        return 1
    fi
    # One server for the whole suite, so each case does not start its own, and
    # Wine's own services started here, with no tie to CTest's output pipes.
    timeout 60 "$wineserver" -p </dev/null >/dev/null 2>&1
    timeout 120 "$wine64" cmd /c exit </dev/null >>"$state/wineboot.log" 2>&1
    echo "wine suite: prefix ready in $(($(date +%s) - started)) s, display $DISPLAY"
    # The very files that scripts/check_pe.sh checked; each case compares.
    : >"$state/sha256"
    for exe in "${shipped_programs[@]}"; do
        local sum
        sum=$(sha256sum "$shipped/$exe" | cut -d' ' -f1)
        echo "$exe $sum" >>"$state/sha256"
        echo "wine suite: runs build/windows/$exe sha256 $sum"
    done
    # German for the cases that run as a German user: a locale of our own
    # under the build folder, so the system's locales stay as they are.
    if [ ! -d "$state/locale/de_DE.UTF-8" ]; then
        mkdir -p "$state/locale"
        timeout 120 localedef -i de_DE -f UTF-8 "$state/locale/de_DE.UTF-8" ||
            echo "wine suite: cannot make the de_DE locale (package locales missing?)"
    fi
}

run_case() {
    local build=$1 arch=$2 name=$3 language=${4:-}
    setup_env "$build"
    if [ -z "${DISPLAY:-}" ]; then
        echo "wine suite: not prepared (no display)" >&2
        return 1
    fi
    local programs tools exe expected
    if [ "$arch" = i686 ]; then
        programs=$shipped
        tools=$shipped/wine-tools
        # The files started are those whose sums prepare printed.
        for exe in "${shipped_programs[@]}"; do
            expected=$(awk -v e="$exe" '$1 == e { print $2 }' "$state/sha256")
            if [ "$(sha256sum "$shipped/$exe" | cut -d' ' -f1)" != "$expected" ]; then
                echo "wine suite: build/windows/$exe is not the file whose sum the suite printed" >&2
                return 1
            fi
        done
    else
        programs=$build
        tools=$build/wine-tools
        echo "wine suite: screenshots of this case from the x86_64 build $build/lumivex.exe"
    fi
    # Wine takes the user's language from the locale of the process.
    local language_env=(LANG=C.UTF-8 LC_ALL=C.UTF-8)
    if [ "$language" = de_DE ]; then
        language_env=(LOCPATH="$state/locale" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8)
    fi
    mkdir -p "$state/screenshots"
    rm -f "$state/screenshots/"*.request

    local driver_rc=0 log=$state/$arch.$name.log
    # Output through a file: a Wine process started by the case must not hold
    # CTest's pipe open.
    env "${language_env[@]}" timeout 240 "$wine64" "$build/wine_driver.exe" "$name" "$arch" \
        "$(windows_path "$programs")" "$(windows_path "$tools")" "$(windows_path "$state")" \
        "$(windows_path "$source_dir")" </dev/null >"$log" 2>&1 &
    local driver=$!
    # The driver asks for screenshots with a request file: a picture of the
    # whole X screen, as the user would see it.
    while kill -0 "$driver" 2>/dev/null; do
        for request in "$state/screenshots/"*.request; do
            [ -e "$request" ] || continue
            local shot=${request%.request}
            timeout 30 import -display "$DISPLAY" -window root "png:$shot.tmp" &&
                mv "$shot.tmp" "$shot.png"
            rm -f "$request"
        done
        sleep 0.1
    done
    wait "$driver" || driver_rc=$?
    cat "$log"
    if [ "$driver_rc" -eq 124 ]; then
        # The driver did not finish: end every process of our prefix, then
        # start the suite's server again.
        echo "wine suite: case $name timed out"
        timeout 60 "$wineserver" -k || true
        timeout 60 "$wineserver" -p </dev/null >/dev/null 2>&1 || true
    fi
    return "$driver_rc"
}

# The suite is meant to run the programs' own entry point: no C runtime
# linked in, so nothing but the system's DLLs imported, and no start-up code of
# mingw's.
own_runtime() {
    local build=$1 exe info status=0
    for exe in "$shipped/lumivex.exe" "$shipped/uninstaller.exe" "$build/lumivex.exe" "$build/uninstaller.exe"; do
        info=$(x86_64-w64-mingw32-objdump -p "$exe")
        local dlls
        dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$info" | tr '[:upper:]' '[:lower:]' |
            grep -vxE '(kernel32|user32|gdi32|advapi32|shell32|version)\.dll' || true)
        if [ -n "$dlls" ]; then
            echo "wine suite: $exe imports $(tr '\n' ' ' <<<"$dlls")(a C runtime linked in?)"
            status=1
        fi
        if x86_64-w64-mingw32-nm "$exe" | grep -qwE '__tmainCRTStartup|__mingw_winmain_lpCmdLine'; then
            echo "wine suite: $exe has mingw's start-up code, not ours"
            status=1
        fi
    done
    [ $status -eq 0 ] && echo "wine suite: the programs of both builds link our own runtime"
    return $status
}

finish() {
    setup_env "$1"
    end_wine_and_xvfb
    echo "wine suite: screenshots in $state/screenshots"
}

case "${1:-}" in
describe)
    echo "wine suite: every case runs the shipped i686 build/windows/lumivex.exe and" \
        "uninstaller.exe under 64-bit Wine's WoW64 mode; the screenshots come from the x86_64" \
        "build (build/windows64) under the same Wine"
    for exe in "${shipped_programs[@]}"; do
        if [ -f "$shipped/$exe" ]; then
            echo "wine suite: runs build/windows/$exe sha256 $(sha256sum "$shipped/$exe" | cut -d' ' -f1)"
        fi
    done
    ;;
prepare) prepare "$2" ;;
run) run_case "$2" "$3" "$4" "${5:-}" ;;
finish) finish "$2" ;;
own-runtime) own_runtime "$2" ;;
*)
    echo "usage: suite.sh describe|prepare BUILD|run BUILD ARCH CASE [de_DE]|finish BUILD|own-runtime BUILD" >&2
    exit 2
    ;;
esac
