#!/usr/bin/env bash
# generate_session.sh SEED: prints a valid session of lumivex, the same for
# the same seed on any machine (a linear congruential generator of our own,
# not the shell's). It goes through every line type and every control in an
# order a user could take: the tooltip, the tray messages, the menu (dismissed
# or chosen), a correction dialog switched on and worked with every button,
# check box, scroll code and edit box, panel messages, keys and the close box,
# ended by OK, Cancel, Enter, Esc or the close box; display changes; the
# About box; the colour-depth message at 8 bits per pixel; quit.
set -euo pipefail

seed=${1:?usage: generate_session.sh SEED}
state=$((seed % 2147483648))

# next N: a number in 0..N-1 into $r.
next() {
    state=$(((state * 1103515245 + 12345) % 2147483648))
    r=$(((state >> 8) % $1))
}

pick() {
    next $#
    shift "$r"
    picked=$1
}

bars=(red green blue)
codes=(lineleft lineright pageleft pageright thumbposition thumbtrack left right endscroll)

# A value for a box, sometimes with a character that is no digit. Only texts
# that fit the box in both dialog fonts, the simulator's and Wine's: two
# characters, or a minus and two digits (three digits fit the simulator's box
# but not Wine's, whose font is wider; see compare.sh).
box_text() {
    pick "-" "7" "12" "-5" "64" "-64" "30" "9x" "-99" "x"
    text=$picked
}

step() {
    pick press_brightness press_contrast press_reset lock unlock scroll scroll scroll number \
        type replace clear tab panel pointer show wait board
    case $picked in
    press_brightness) echo "press brightness" ;;
    press_contrast) echo "press contrast" ;;
    press_reset) echo "press reset" ;;
    lock) echo "check lock" ;;
    unlock) echo "uncheck lock" ;;
    scroll)
        pick "${bars[@]}"
        local bar=$picked
        pick "${codes[@]}"
        case $picked in
        thumbposition | thumbtrack)
            next 141
            echo "scroll $bar $picked $((r - 70))"
            ;;
        *) echo "scroll $bar $picked" ;;
        esac
        ;;
    number)
        # A scroll code by its number, as the session format allows.
        pick "${bars[@]}"
        local bar=$picked
        next 9
        if [ "$r" -eq 4 ] || [ "$r" -eq 5 ]; then
            local code=$r
            next 141
            echo "scroll $bar $code $((r - 70))"
        else
            echo "scroll $bar $r"
        fi
        ;;
    type)
        # Three Backspaces empty the box (it holds three characters at most)
        # before the text goes in.
        pick "${bars[@]}"
        local bar=$picked
        box_text
        next 2
        if [ "$r" -eq 0 ]; then
            echo "type $bar \"\\b\\b\\b$text\""
        else
            # One character off the end and a digit in its place: a minus
            # and two digits at most.
            next 10
            echo "type $bar \"\\b$r\""
        fi
        ;;
    replace)
        pick "${bars[@]}"
        local bar=$picked
        box_text
        echo "replace $bar \"$text\""
        ;;
    clear)
        pick "${bars[@]}"
        echo "clear $picked"
        ;;
    tab) echo "key tab" ;;
    panel)
        pick gamma chroma
        local target=$picked prefix=GAMMA_
        [ "$target" = chroma ] && prefix=CHROMA_
        next 41
        local a=$((r - 20))
        next 41
        local b=$((r - 20))
        next 2
        echo "panel $target ${prefix}PalBrightCtrls=\"$a $b 3\" ${prefix}CorrectionType=$r"
        ;;
    pointer)
        next 1000
        local x=$r
        next 700
        echo "pointer $x $r"
        ;;
    show) echo "show dialog \"after a step\"" ;;
    wait) echo "wait" ;;
    board) echo "show board" ;;
    esac
}

dialog_session() {
    local item=$1
    echo "tray lbuttondown"
    echo "menu $item"
    echo "show dialog \"as opened\""
    echo "check onoff"
    next 7
    local steps=$((r + 6)) i
    for ((i = 0; i < steps; i++)); do
        step
    done
    echo "show dialog \"before it ends\""
    pick "press ok" "press ok" "press cancel" "key enter" "key esc" "close"
    echo "$picked"
    echo "show tooltip"
    echo "show registry"
    echo "show board"
}

echo "# A generated session, seed $seed: bash scripts/generate_session.sh $seed"
echo "say \"== generated session, seed $seed\""
echo "show tooltip"
pick mousemove rbuttondown rbuttonup lbuttonup lbuttondblclk mbuttondown 512
echo "tray $picked"
echo "tray lbuttondown"
echo "show menu"
next 2
if [ "$r" -eq 0 ]; then
    echo "menu dismiss"
    echo "tray lbuttondown"
fi
pick desktop video
first=$picked
echo "menu $first"
echo "show dialog \"as opened\""
echo "check onoff"
next 7
steps=$((r + 6))
for ((i = 0; i < steps; i++)); do
    step
done
echo "show dialog \"before it ends\""
pick "press ok" "press ok" "press cancel" "key enter" "key esc" "close"
echo "$picked"
echo "show tooltip"
echo "show registry"
echo "show board"

pick "display 32 1024x768" "display 24" "display 15" "display 16 800x600" "display 32" \
    "display 16 1280x1024" "display 24 640x480"
echo "$picked"
echo "show board"
if [ "$first" = desktop ]; then
    dialog_session video
else
    dialog_session desktop
fi

echo "tray lbuttondown"
echo "menu about"
echo "show dialog"
pick "press ok" "key esc" "key enter" "close"
echo "$picked"

echo "display 8"
echo "show board"
echo "tray lbuttondown"
pick desktop video
echo "menu $picked"
echo "answer ok"
echo "display 16 1024x768"
echo "show board"
echo "show registry"
echo "picture generated-$seed"
echo "quit"
