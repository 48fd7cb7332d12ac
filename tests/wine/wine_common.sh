# What the Wine suite (tests/wine/suite.sh) and the session player's script
# (scripts/wine_session.sh) share: the Wine tree, Windows paths, their own X
# server, Wine's own fonts and the end of what they started. Sourced, with
# source_dir set to the project's folder; the functions work on $state, the
# caller's folder of run state.

# The Wine that runs 64-bit programs and, in its WoW64 mode, 32-bit ones
# (scripts/wine_wow64.sh makes it from Debian's packages; scripts/setup.sh
# calls it). wine64 and wineserver stay empty where it cannot be had.
wine_tree() {
    bash "$source_dir/scripts/wine_wow64.sh"
}
if tree=$(wine_tree 2>/dev/null); then
    wine64=$tree/lib/wine/wine64
    wineserver=$tree/lib/wine/wineserver64
else
    wine64=""
    wineserver=""
fi

windows_path() {
    echo "Z:${1//\//\\}"
}

# start_xvfb FIRST LAST GEOMETRY LABEL: an X server of our own on the first
# free display from FIRST to LAST, its display and pid kept in $state.
start_xvfb() {
    local first=$1 last=$2 geometry=$3 label=$4 n pid
    for n in $(seq "$first" "$last"); do
        if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
            continue
        fi
        Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp >"$state/xvfb.log" 2>&1 &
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
    echo "$label: no free X display found" >&2
    return 1
}

# Wine's own fonts (Debian's fonts-wine) where this Wine looks for them: it
# does not load them from its data folder, and without them "MS Sans Serif"
# becomes a wider system font. Fails when fonts-wine is missing.
copy_wine_fonts() {
    [ -f /usr/share/wine/fonts/sserife.fon ] || return 1
    cp -u /usr/share/wine/fonts/*.fon /usr/share/wine/fonts/*.ttf \
        "$WINEPREFIX/drive_c/windows/Fonts/"
}

# Ends the prefix's wineserver and the X server that start_xvfb started, and
# nothing else.
end_wine_and_xvfb() {
    if [ -n "$wineserver" ] && [ -d "$WINEPREFIX" ]; then
        timeout 60 "$wineserver" -k || true
        timeout 60 "$wineserver" -w || true
    fi
    if [ -f "$state/xvfb.pid" ]; then
        local pid
        pid=$(cat "$state/xvfb.pid")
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
