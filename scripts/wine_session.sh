#!/usr/bin/env bash
# Sessions on the real lumivex under Wine, for scripts/run.sh --wine and
# scripts/compare.sh:
#   wine_session.sh start STATE BPP      a Wine prefix (made once, reused while intact),
#                                        Xvfb on a free display at the depth nearest BPP,
#                                        a persistent wineserver; all under STATE
#   wine_session.sh play STATE SESSION NAME PICTURES [--shipped]
#                                        plays one session file; PICTURES "-" takes none
#   wine_session.sh stop STATE           ends exactly what start started
# The x86_64 build (build/windows64) runs in 64-bit Wine; with --shipped the
# shipped i686 build/windows/lumivex.exe runs in its WoW64 mode. Every step is
# bounded; nothing started here outlives stop.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$source_dir/build/windows64

# The Wine tree that runs 64-bit programs and, in its WoW64 mode, the shipped
# 32-bit ones (scripts/wine_wow64.sh makes it; scripts/setup.sh calls it), as
# the Wine suite uses it.
if tree=$(bash "$source_dir/scripts/wine_wow64.sh" 2>/dev/null); then
    wine64=$tree/lib/wine/wine64
    wineserver=$tree/lib/wine/wineserver64
else
    wine64=""
    wineserver=""
fi

windows_path() {
    echo "Z:${1//\//\\}"
}

setup_env() {
    state=$1
    export WINEPREFIX=$state/prefix
    export WINEARCH=win64
    export WINEDEBUG=${LUMIVEX_WINEDEBUG:--all}
    export WINESERVER=$wineserver
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # The user's language is the locale's: English, as the simulator's default.
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    if [ -f "$state/display" ]; then
        DISPLAY=$(cat "$state/display")
        export DISPLAY
    else
        unset DISPLAY
    fi
}

# The X server's depth for the depth asked: Wine reports 24-bit X as 32 bits
# per pixel; 1, 2 and 4 bits per pixel have no X visual Wine can use.
x_depth() {
    case $1 in
    8) echo 8 ;;
    15) echo 15 ;;
    16) echo 16 ;;
    24 | 32) echo 24 ;;
    *) return 1 ;;
    esac
}

start_xvfb() {
    local depth=$1 n pid
    for n in $(seq 170 240); do
        if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
            continue
        fi
        # Room for the largest screen a session may ask for: Wine's desktop
        # takes any size within it.
        Xvfb ":$n" -screen 0 "1600x1200x$depth" -nolisten tcp >"$state/xvfb.log" 2>&1 &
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
    echo "wine session: no free X display found" >&2
    return 1
}

start() {
    local bpp=$2 depth
    mkdir -p "$1"
    setup_env "$1"
    if [ -z "$wine64" ] || [ -z "$wineserver" ]; then
        echo "wine session: no WoW64 Wine tree (bash scripts/setup.sh makes it)" >&2
        return 1
    fi
    if ! depth=$(x_depth "$bpp"); then
        echo "wine session: a screen of $bpp bits per pixel cannot be had under Wine" \
            "(Xvfb offers 8, 15, 16 and 24-bit visuals)" >&2
        return 1
    fi
    mkdir -p "$state"
    rm -f "$state/display" "$state/xvfb.pid"
    start_xvfb "$depth"
    if [ -f "$WINEPREFIX/.lumivex-session-ready" ] && [ -f "$WINEPREFIX/system.reg" ] &&
        [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
        :
    else
        echo "wine session: making a 64-bit prefix in $WINEPREFIX (once)" >&2
        rm -rf "$WINEPREFIX"
        timeout 900 "$wine64" wineboot -i </dev/null >"$state/wineboot.log" 2>&1
        timeout 120 "$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
            /t REG_DWORD /d 0 /f </dev/null >>"$state/wineboot.log" 2>&1
        # Xvfb runs no window manager: Wine draws the title bars and frames
        # itself, so the pictures show them.
        timeout 120 "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
            </dev/null >>"$state/wineboot.log" 2>&1
        timeout 120 "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
            </dev/null >>"$state/wineboot.log" 2>&1
        timeout 120 "$wineserver" -w
        # Every program in Wine's own desktop window, as on Windows: its size
        # follows ChangeDisplaySettings (`display DEPTH WxH`), and its taskbar
        # takes the bottom of the screen out of the work area, as Windows 95's
        # does, with lumivex's icon in its notification area.
        timeout 120 "$wine64" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
            </dev/null >>"$state/wineboot.log" 2>&1
        timeout 120 "$wine64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
            /d 1024x768 /f </dev/null >>"$state/wineboot.log" 2>&1
        # The program is for Windows 95: Wine reports version 4.0 to it.
        timeout 120 "$wine64" reg add 'HKCU\Software\Wine\AppDefaults\lumivex.exe' /v Version \
            /t REG_SZ /d win95 /f </dev/null >>"$state/wineboot.log" 2>&1
        timeout 120 "$wineserver" -w
        touch "$WINEPREFIX/.lumivex-session-ready"
    fi
    # Wine's own fonts (Debian's fonts-wine), where this Wine looks for them,
    # as the Wine suite has them: without them "MS Sans Serif" becomes a wider
    # system font.
    if [ -f /usr/share/wine/fonts/sserife.fon ]; then
        cp -u /usr/share/wine/fonts/*.fon /usr/share/wine/fonts/*.ttf \
            "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    else
        echo "wine session: no /usr/share/wine/fonts/sserife.fon (fonts-wine):" \
            "the dialog font is a wider one" >&2
    fi
    timeout 60 "$wineserver" -p </dev/null >/dev/null 2>&1
    timeout 120 "$wine64" cmd /c exit </dev/null >>"$state/wineboot.log" 2>&1
}

# Answers the player's picture requests: the whole X screen, and the open
# dialog or box cut out of it.
serve_pictures() {
    local folder=$1 request stem crop out
    for request in "$folder"/*.request; do
        [ -e "$request" ] || continue
        stem=${request%.request}
        screen=$(sed -n 1p "$request")
        crop=$(sed -n 2p "$request")
        out=""
        # The X screen holds Wine's desktop at its top left: the picture is
        # the desktop, and the open dialog or box cut out of it.
        if timeout 30 import -display "$DISPLAY" -window root -crop "$screen" +repage \
            "png:$stem-screen.png" 2>/dev/null; then
            out="  wrote $stem-screen.png"$'\n'
            if [ -n "$crop" ] && timeout 30 convert "$stem-screen.png" -crop "$crop" +repage \
                "png:$stem-dialog.png" 2>/dev/null; then
                out+="  wrote $stem-dialog.png"$'\n'
            fi
        fi
        # Next to them, what the board's palettes do to the test pictures and
        # their curves, drawn as the simulated run draws them.
        if [ -x "$source_dir/build/sim/board_pictures" ]; then
            local drawn
            drawn=$("$source_dir/build/sim/board_pictures" "$state/board.txt" "$folder" \
                "$(basename "$stem")" 2>/dev/null) || true
            [ -z "$drawn" ] || out+=$drawn$'\n'
        fi
        rm -f "$request"
        printf '%s' "$out" >"$stem.done.tmp"
        mv "$stem.done.tmp" "$stem.done"
    done
}

play() {
    local session=$2 name=$3 pictures=$4 shipped=${5:-}
    setup_env "$1"
    if [ -z "${DISPLAY:-}" ]; then
        echo "wine session: not started (no display)" >&2
        return 1
    fi
    # The x86_64 build of the same sources, whose drawing works; or the
    # shipped program itself, played by the i686 player (WoW64 Wine draws
    # nothing in a 32-bit program: no pictures). Either runs with the suite's
    # board library, loaded by its launcher before the entry point.
    local program=$build/lumivex.exe player=$build/wine_player.exe tools=$build/wine-tools
    if [ "$shipped" = --shipped ]; then
        program=$source_dir/build/windows/lumivex.exe
        tools=$source_dir/build/windows/wine-tools
        player=$tools/wine_player.exe
        pictures=-
        LUMIVEX_DISPLAY_BITS=$(cat "$state/bpp" 2>/dev/null || echo 16)
        export LUMIVEX_DISPLAY_BITS
    fi
    LUMIVEX_PLAYER_LAUNCHER=$(windows_path "$tools/wine_launch.exe")
    export LUMIVEX_PLAYER_LAUNCHER
    local picture_arg=-
    if [ "$pictures" != - ]; then
        mkdir -p "$pictures"
        pictures=$(cd "$pictures" && pwd)
        picture_arg=$(windows_path "$pictures")
        rm -f "$pictures"/*.request "$pictures"/*.done
    fi
    local out=$state/play.out rc=0
    # Output through a file: a Wine process must not hold the caller's pipe.
    timeout 300 "$wine64" "$player" "$(windows_path "$program")" \
        "$(windows_path "$state/board.txt")" "$(windows_path "$session")" "$name" \
        "$(cat "$state/bpp" 2>/dev/null || echo 16)" "$picture_arg" </dev/null \
        >"$out" 2>"$state/play.err" &
    local player=$!
    while kill -0 "$player" 2>/dev/null; do
        [ "$pictures" = - ] || serve_pictures "$pictures"
        sleep 0.05
    done
    wait "$player" || rc=$?
    tr -d '\r' <"$out"
    tr -d '\r' <"$state/play.err" >&2
    if [ "$rc" -eq 124 ]; then
        echo "wine session: the session did not finish in 300 s" >&2
        timeout 60 "$wineserver" -k || true
        timeout 60 "$wineserver" -p </dev/null >/dev/null 2>&1 || true
    fi
    return "$rc"
}

stop() {
    setup_env "$1"
    if [ -n "$wineserver" ] && [ -d "$WINEPREFIX" ]; then
        timeout 60 "$wineserver" -k || true
        timeout 60 "$wineserver" -w || true
    fi
    if [ -f "$state/xvfb.pid" ]; then
        local pid
        pid=$(cat "$state/xvfb.pid")
        # Only the server this script started.
        if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "^Xvfb $DISPLAY "; then
            kill "$pid"
            for _ in $(seq 1 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
    fi
    rm -f "$state/xvfb.pid" "$state/display"
}

case "${1:-}" in
start)
    start "$2" "$3"
    echo "$3" >"$2/bpp"
    ;;
play) play "$2" "$3" "$4" "$5" "${6:-}" ;;
stop) stop "$2" ;;
*)
    echo "usage: wine_session.sh start STATE BPP | play STATE SESSION NAME PICTURES [--shipped] | stop STATE" >&2
    exit 2
    ;;
esac
