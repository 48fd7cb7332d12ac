#!/usr/bin/env bash
# Sessions on the real lumivex under Wine, for scripts/run.sh --wine and
# scripts/compare.sh:
#   wine_session.sh start STATE BPP      a Wine prefix (made once, reused while intact),
#                                        Xvfb on a free display at the depth nearest BPP,
#                                        a persistent wineserver; all under STATE
#   wine_session.sh play STATE SESSION NAME PICTURES [--shipped]
#                                        plays one session file; PICTURES "-" takes none
#   wine_session.sh stop STATE           ends exactly what start started
#   wine_session.sh locale STATE ID      the locale Wine takes language ID from, made
#                                        under STATE once; status 2 for an id without one
# With LUMIVEX_WINE_LOCALE set (a locale that "locale" made), play runs Wine
# in that locale, and so in its language; otherwise in English.
# The x86_64 build (build/windows64) runs in 64-bit Wine; with --shipped the
# shipped i686 build/windows/lumivex.exe runs in its WoW64 mode. Every step is
# bounded; nothing started here outlives stop.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$source_dir/build/windows64

source "$source_dir/tests/wine/wine_common.sh"

setup_env() {
    state=$1
    export WINEPREFIX=$state/prefix
    export WINEARCH=win64
    export WINEDEBUG=${LUMIVEX_WINEDEBUG:--all}
    export WINESERVER=$wineserver
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # The user's language is the locale's: English, as the simulator's default,
    # unless a language was asked for.
    if [ -n "${LUMIVEX_WINE_LOCALE:-}" ]; then
        export LOCPATH=$state/locale
        # For Wine: bash itself reads no LOCPATH and would warn about the locale.
        export LANG=$LUMIVEX_WINE_LOCALE.UTF-8 LC_ALL=$LUMIVEX_WINE_LOCALE.UTF-8 2>/dev/null
    else
        export LANG=C.UTF-8 LC_ALL=C.UTF-8
    fi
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
    # Room for the largest screen a session may ask for: Wine's desktop takes
    # any size within it.
    start_xvfb 170 240 "1600x1200x$depth" "wine session"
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
    # Wine's own "MS Sans Serif", as the Wine suite has it.
    if ! copy_wine_fonts 2>/dev/null; then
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
    end_wine_and_xvfb
}

# Windows language ids and the locales Wine takes them from: Wine reads the
# user's language from the process's locale, so only a language with a
# locale can be had (Wine reports the id it derives, e.g. 3082 for es_ES).
locale_of() {
    case $1 in
    1025) echo ar_SA ;; 1026) echo bg_BG ;; 1027) echo ca_ES ;; 1028) echo zh_TW ;;
    1029) echo cs_CZ ;; 1030) echo da_DK ;; 1031) echo de_DE ;; 1032) echo el_GR ;;
    1033) echo en_US ;; 1034 | 3082) echo es_ES ;; 1035) echo fi_FI ;; 1036) echo fr_FR ;;
    1037) echo he_IL ;; 1038) echo hu_HU ;; 1039) echo is_IS ;; 1040) echo it_IT ;;
    1041) echo ja_JP ;; 1042) echo ko_KR ;; 1043) echo nl_NL ;; 1044) echo nb_NO ;;
    1045) echo pl_PL ;; 1046) echo pt_BR ;; 1048) echo ro_RO ;; 1049) echo ru_RU ;;
    1050) echo hr_HR ;;
    1051) echo sk_SK ;; 1053) echo sv_SE ;; 1054) echo th_TH ;; 1055) echo tr_TR ;;
    1060) echo sl_SI ;; 2052) echo zh_CN ;; 2055) echo de_CH ;; 2057) echo en_GB ;;
    2058) echo es_MX ;; 2067) echo nl_BE ;; 2070) echo pt_PT ;; 3079) echo de_AT ;;
    3084) echo fr_CA ;; 4100) echo de_LU ;;
    *) return 1 ;;
    esac
}

# Makes the locale for language id $2 under $1 once (as the Wine suite makes
# its German one, so the system's locales stay as they are) and prints its name.
make_locale() {
    state=$1
    local id=$2 name
    if ! name=$(locale_of "$id"); then
        echo "wine session: language $id has no locale here for Wine to take it from;" \
            "Wine would use English (1033). Ids with one: 1025-1046, 1048-1051, 1053-1055," \
            "1060, 2052, 2055, 2057, 2058, 2067, 2070, 3079, 3082, 3084, 4100" >&2
        return 2
    fi
    if [ ! -d "$state/locale/$name.UTF-8" ]; then
        mkdir -p "$state/locale"
        if ! timeout 120 localedef -i "$name" -f UTF-8 "$state/locale/$name.UTF-8" \
            >"$state/locale/$name.log" 2>&1 && [ ! -f "$state/locale/$name.UTF-8/LC_CTYPE" ]; then
            rm -rf "$state/locale/$name.UTF-8"
            echo "wine session: cannot make the $name locale for language $id" \
                "(package locales missing?); Wine would use English (1033)" >&2
            return 2
        fi
    fi
    echo "$name"
}

case "${1:-}" in
start)
    start "$2" "$3"
    echo "$3" >"$2/bpp"
    ;;
play) play "$2" "$3" "$4" "$5" "${6:-}" ;;
stop) stop "$2" ;;
locale) make_locale "$2" "$3" ;;
*)
    echo "usage: wine_session.sh start STATE BPP | play STATE SESSION NAME PICTURES [--shipped] | stop STATE | locale STATE ID" >&2
    exit 2
    ;;
esac
