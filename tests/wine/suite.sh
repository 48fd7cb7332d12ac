#!/usr/bin/env bash
# The steps of the Wine suite, run by CTest in the windows64 build:
#   suite.sh describe                          one line: which executables run here
#   suite.sh can-run-i686                      exit 0 when 32-bit Wine is installed
#   suite.sh prepare BUILD                     prefix (made, or reused when intact), Xvfb
#                                              on a free display, a persistent wineserver
#   suite.sh run BUILD CASE PROGRAMS [de_DE]   one case of the driver
#   suite.sh finish BUILD                      ends exactly what prepare started
#   suite.sh own-runtime BUILD                 exit 0 when both programs link our runtime
# Everything lives in BUILD/wine: the prefix, the screenshots, the board file.
# Every step is under a timeout; nothing started here outlives finish.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)

find_tool() {
    local name
    for name in "$@"; do
        if command -v "$name" >/dev/null 2>&1; then
            command -v "$name"
            return 0
        fi
        if [ -x "/usr/lib/wine/$name" ]; then
            echo "/usr/lib/wine/$name"
            return 0
        fi
    done
    return 1
}

wine64=$(find_tool wine64 || true)
wineserver=$(find_tool wineserver64 wineserver || true)

# 32-bit Windows programs need Wine's 32-bit loader (Debian's wine32), and a
# kernel that runs it: the loader must answer --version within the bound.
i686_loader() {
    local loader
    for loader in /usr/lib/wine/wine /usr/lib/i386-linux-gnu/wine/wine; do
        if [ -x "$loader" ] && file -L "$loader" | grep -q "ELF 32-bit" &&
            timeout 20 "$loader" --version >/dev/null 2>&1; then
            echo "$loader"
            return 0
        fi
    done
    return 1
}

windows_path() {
    echo "Z:${1//\//\\}"
}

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

start_xvfb() {
    local n pid
    for n in $(seq 90 160); do
        if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
            continue
        fi
        Xvfb ":$n" -screen 0 1024x768x16 -nolisten tcp >"$state/xvfb.log" 2>&1 &
        pid=$!
        for _ in $(seq 1 100); do
            if [ -e "/tmp/.X11-unix/X$n" ]; then
                echo "$pid" >"$state/xvfb.pid"
                echo ":$n" >"$state/display"
                export DISPLAY=":$n"
                return 0
            fi
            if ! kill -0 "$pid" 2>/dev/null; then
                break # another server took the display first: try the next
            fi
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    echo "wine suite: no free X display found" >&2
    return 1
}

prepare() {
    local build=$1
    setup_env "$build"
    if [ -z "$wine64" ] || [ -z "$wineserver" ]; then
        echo "wine suite: wine64 is not installed (bash scripts/setup.sh installs it)" >&2
        return 1
    fi
    mkdir -p "$state"
    rm -f "$state/display" "$state/xvfb.pid"
    start_xvfb
    local started
    started=$(date +%s)
    if [ -f "$WINEPREFIX/.lumivex-ready" ] && [ -f "$WINEPREFIX/system.reg" ] &&
        [ -d "$WINEPREFIX/drive_c/windows/system32" ]; then
        echo "wine suite: reusing the prefix $WINEPREFIX"
    else
        echo "wine suite: making a 64-bit prefix in $WINEPREFIX"
        rm -rf "$WINEPREFIX"
        timeout 900 "$wine64" wineboot -i </dev/null >"$state/wineboot.log" 2>&1
        # A crashing program ends with its status instead of a dialog.
        timeout 120 "$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
            /t REG_DWORD /d 0 /f </dev/null >>"$state/wineboot.log" 2>&1
        timeout 120 "$wineserver" -w
        touch "$WINEPREFIX/.lumivex-ready"
    fi
    # One server for the whole suite, so each case does not start its own, and
    # Wine's own services started here, with no tie to CTest's output pipes.
    timeout 60 "$wineserver" -p </dev/null >/dev/null 2>&1
    timeout 120 "$wine64" cmd /c exit </dev/null >>"$state/wineboot.log" 2>&1
    echo "wine suite: prefix ready in $(($(date +%s) - started)) s, display $DISPLAY"
    # German for the cases that run as a German user: a locale of our own
    # under the build folder, so the system's locales stay as they are.
    if [ ! -d "$state/locale/de_DE.UTF-8" ]; then
        mkdir -p "$state/locale"
        timeout 120 localedef -i de_DE -f UTF-8 "$state/locale/de_DE.UTF-8" ||
            echo "wine suite: cannot make the de_DE locale (package locales missing?)"
    fi
}

run_case() {
    local build=$1 name=$2 programs=$3 language=${4:-}
    setup_env "$build"
    if [ -z "${DISPLAY:-}" ]; then
        echo "wine suite: not prepared (no display)" >&2
        return 1
    fi
    # Wine takes the user's language from the locale of the process.
    local language_env=(LANG=C.UTF-8 LC_ALL=C.UTF-8)
    if [ "$language" = de_DE ]; then
        language_env=(LOCPATH="$state/locale" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8)
    fi
    mkdir -p "$state/screenshots"
    rm -f "$state/screenshots/"*.request

    local driver_rc=0 log=$state/$name.log
    # Output through a file: a Wine process started by the case must not hold
    # CTest's pipe open.
    env "${language_env[@]}" timeout 240 "$wine64" "$build/wine_driver.exe" "$name" "$(windows_path "$programs")" \
        "$(windows_path "$state")" "$(windows_path "$source_dir")" </dev/null >"$log" 2>&1 &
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
    for exe in lumivex_model.exe uninstaller.exe; do
        info=$(x86_64-w64-mingw32-objdump -p "$build/$exe")
        local dlls
        dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$info" | tr '[:upper:]' '[:lower:]' |
            grep -vxE '(kernel32|user32|gdi32|advapi32|shell32|version)\.dll' || true)
        if [ -n "$dlls" ]; then
            echo "wine suite: $exe imports $(tr '\n' ' ' <<<"$dlls")(a C runtime linked in?)"
            status=1
        fi
        if x86_64-w64-mingw32-nm "$build/$exe" | grep -qwE '__tmainCRTStartup|__mingw_winmain_lpCmdLine'; then
            echo "wine suite: $exe has mingw's start-up code, not ours"
            status=1
        fi
    done
    [ $status -eq 0 ] && echo "wine suite: both programs link our own runtime"
    return $status
}

finish() {
    local build=$1
    setup_env "$build"
    if [ -n "$wineserver" ] && [ -d "$WINEPREFIX" ]; then
        timeout 60 "$wineserver" -k || true
        timeout 60 "$wineserver" -w || true
    fi
    if [ -f "$state/xvfb.pid" ]; then
        local pid
        pid=$(cat "$state/xvfb.pid")
        # Only the server this suite started.
        if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "^Xvfb $DISPLAY "; then
            kill "$pid"
            for _ in $(seq 1 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
    fi
    rm -f "$state/xvfb.pid" "$state/display"
    echo "wine suite: screenshots in $state/screenshots"
}

case "${1:-}" in
describe)
    if loader=$(i686_loader); then
        echo "wine suite: 32-bit Wine found ($loader): the i686 lumivex_model.exe and" \
            "uninstaller.exe run as well as the x86_64 board-model build"
    else
        echo "wine suite: no 32-bit Wine runs on this machine, so the i686 executables are" \
            "not run here; the suite runs the x86_64 board-model build of both programs"
    fi
    ;;
can-run-i686) i686_loader >/dev/null ;;
prepare) prepare "$2" ;;
run) run_case "$2" "$3" "$4" "${5:-}" ;;
finish) finish "$2" ;;
own-runtime) own_runtime "$2" ;;
*)
    echo "usage: suite.sh describe|can-run-i686|prepare BUILD|run BUILD CASE PROGRAMS [de_DE]|finish BUILD|own-runtime BUILD" >&2
    exit 2
    ;;
esac
