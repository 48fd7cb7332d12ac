#!/usr/bin/env bash
# The main command: builds lumivex and the uninstaller for the simulated
# machine and runs lumivex. With no argument it plays the committed default
# session (sessions/default.session); any lumivex option may follow
# (--session FILE, --machine DIR, --bpp N, ...). Relative paths in the options
# are taken from the folder the command is started in. Pictures go to
# build/pictures unless --pictures names another folder.
#
# With --wine it plays the session on the real program under Wine instead (the
# x86_64 build, build/windows64) and prints the same transcript; its pictures
# are screenshots, in build/pictures-wine unless --pictures names another
# folder. --wine --shipped plays it on the shipped build/windows/lumivex.exe.
# --wine takes --session, --bpp, --pictures and --lang (the language of Wine's
# locale: only a language with a locale, see scripts/wine_session.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(cd "$root" && bash scripts/setup.sh >&2)

wine=0
shipped=""
for arg in "$@"; do
    case $arg in
    --wine) wine=1 ;;
    --shipped) shipped=--shipped ;;
    esac
done

if [ "$wine" -eq 0 ]; then
    if [ -n "$shipped" ]; then
        echo "run.sh: --shipped goes with --wine" >&2
        exit 2
    fi
    (
        cd "$root"
        cmake --preset default >/dev/null
        cmake --build --preset default -j "$(nproc)" --target lumivex uninstaller >&2
    )
    exec "$root/build/sim/lumivex" --pictures "$root/build/pictures" "$@"
fi

# A relative path means the caller's folder.
absolute() {
    case $1 in
    /*) echo "$1" ;;
    *) echo "$PWD/$1" ;;
    esac
}

session=""
bpp=16
lang=""
pictures=$root/build/pictures-wine
while [ $# -gt 0 ]; do
    case $1 in
    --wine | --shipped) shift ;;
    --session | --bpp | --pictures | --lang)
        if [ $# -lt 2 ]; then
            echo "lumivex: $1 needs a value" >&2
            exit 2
        fi
        case $1 in
        --session) session=$(absolute "$2") ;;
        --bpp) bpp=$2 ;;
        --pictures) pictures=$(absolute "$2") ;;
        --lang) lang=$2 ;;
        esac
        shift 2
        ;;
    --machine)
        echo "lumivex: $1 is the simulated machine's; under Wine the machine is Wine's prefix" >&2
        exit 2
        ;;
    *)
        echo "lumivex: under Wine the options are --session FILE, --bpp N, --pictures DIR," \
            "--lang ID" \
            "(not $1)" >&2
        exit 2
        ;;
    esac
done
case $bpp in
8 | 15 | 16 | 24 | 32) ;;
1 | 2 | 4)
    echo "lumivex: Wine cannot start at $bpp bits per pixel: its X screen offers 8, 15, 16 and" \
        "24 (shown as 32) bits per pixel" >&2
    exit 2
    ;;
*)
    echo "lumivex: --bpp takes 1, 2, 4, 8, 15, 16, 24 or 32 (not $bpp)" >&2
    exit 2
    ;;
esac
if [ -n "$lang" ] && ! { [[ $lang =~ ^[0-9]{1,5}$ ]] && [ "$((10#$lang))" -ge 1 ] &&
    [ "$((10#$lang))" -le 65535 ]; }; then
    echo "lumivex: --lang $lang: expected a language id, a decimal number 1..65535" \
        "(e.g. 1033, 1049)" >&2
    exit 2
fi
cd "$root"
if [ -z "$session" ]; then
    # The same default as the simulated run's.
    session=sessions/default.session
    [ "$bpp" -gt 8 ] || session=sessions/few-colours.session
fi
if [ -d "$session" ]; then
    echo "lumivex: $session: is a folder, not a session file" >&2
    exit 2
fi
if [ ! -r "$session" ]; then
    echo "lumivex: cannot read the session file $session" >&2
    exit 2
fi
path=$(cd "$(dirname "$session")" && pwd)/$(basename "$session")

state=$root/build/windows64/run
if [ -n "$lang" ]; then
    # Wine takes the user's language from its locale.
    LUMIVEX_WINE_LOCALE=$(bash scripts/wine_session.sh locale "$state" "$((10#$lang))") || exit 2
    export LUMIVEX_WINE_LOCALE
    echo "language $((10#$lang)): Wine runs in the $LUMIVEX_WINE_LOCALE locale" >&2
fi
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target board_pictures >&2
cmake --preset windows64 >/dev/null
cmake --build --preset windows64 -j "$(nproc)" --target lumivex wine_player >&2
if [ -n "$shipped" ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)" --target lumivex wine_player >&2
fi
bash scripts/wine_session.sh start "$state" "$bpp"
trap 'bash scripts/wine_session.sh stop "$state"' EXIT
[ -n "$shipped" ] || echo "pictures go to $pictures"
rc=0
bash scripts/wine_session.sh play "$state" "$path" "$session" "$pictures" $shipped || rc=$?
exit "$rc"
