#!/usr/bin/env bash
# compare.sh [--generate N] [--seed S] [--shipped] [SESSION...]
# Plays each session on the simulated Windows 95 (build/sim/lumivex) and on the
# real lumivex under Wine (scripts/wine_session.sh), normalises both
# transcripts (normalise, below: the only place where they are made alike) and
# prints the first difference of each pair. Without SESSION it plays the
# committed ones (sessions/*.session). --generate N adds N sessions from
# scripts/generate_session.sh with the seeds S, S+1, ... (S defaults to 1).
# --shipped runs the shipped i686 program instead of the x86_64 build. Ends
# with the line "compare: N sessions, D differences"; exits 1 when D is not 0.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

generate=0
seed=1
shipped=""
sessions=()
while [ $# -gt 0 ]; do
    case $1 in
    --generate)
        generate=${2:?--generate needs a count}
        shift 2
        ;;
    --seed)
        seed=${2:?--seed needs a number}
        shift 2
        ;;
    --shipped)
        shipped=--shipped
        shift
        ;;
    -h | --help)
        sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "compare: unknown option $1" >&2
        exit 2
        ;;
    *)
        sessions+=("$1")
        shift
        ;;
    esac
done
if ! [[ $generate =~ ^[0-9]+$ && $seed =~ ^[0-9]+$ ]]; then
    echo "compare: --generate and --seed take whole numbers" >&2
    exit 2
fi
if [ ${#sessions[@]} -eq 0 ]; then
    sessions=(sessions/*.session)
fi

# The one place where the two transcripts are made alike: sed rules, each
# with its reason. They remove only what the two environments differ in,
# never what the user or the board sees.
rules=(
    # The first line names the machine the run is on (simulated, or Wine and
    # the depth it really has) and the session's file as it was given.
    '1{/^lumivex (on a simulated machine|under Wine) /d}'
    # Which machine the simulator runs on (a fresh one, or a folder), where
    # Wine's is its prefix.
    '/^machine: /d'
    # Where the pictures go is the run's folder.
    '/^pictures go to /d'
    # The files a picture writes differ by kind: the simulator draws its
    # screen and renders the board's palettes, Wine's are screenshots (or none
    # at all). They are looked at, not compared as text.
    '/^  wrote /d'
    '/^  [a-z]+ unchanged: /d'
    's/^(picture [^:]*):? .*$/\1:/'
    # Wine's X screen has only the sizes Xvfb was given: a size it cannot
    # have is said in a line of its own, and the program is told the size it
    # has. (With xrandr installed, every size of the generated sessions is
    # there.)
    '/^  \(the X screen cannot be /d'
)
normalise() {
    local args=() rule
    for rule in "${rules[@]}"; do
        args+=(-e "$rule")
    done
    sed -E "${args[@]}"
}

export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
if [ ! -x build/sim/lumivex ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default -j2 --target lumivex >&2
fi
if [ -n "$shipped" ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j2 --target lumivex wine_player >&2
else
    cmake --preset windows64 >/dev/null
    cmake --build --preset windows64 -j2 --target lumivex wine_player >&2
fi

state=$root/build/windows64/compare
work=$state/runs
mkdir -p "$work" "$state/generated"
rm -rf "$work"/*

names=()
seeds=()
for s in "${sessions[@]}"; do
    names+=("$s")
    seeds+=("")
done
for ((i = 0; i < generate; i++)); do
    s=$((seed + i))
    file=$state/generated/seed-$s.session
    bash scripts/generate_session.sh "$s" >"$file"
    names+=("$file")
    seeds+=("$s")
done

# The depth a session starts at: the committed few-colours session is the one
# lumivex plays at 8 bits per pixel or fewer, the others start at 16.
start_depth() {
    case $(basename "$1") in
    few-colours.session) echo 8 ;;
    *) echo 16 ;;
    esac
}

# Wine's X screen has one depth: it starts again when the next session needs
# another.
depth_running=""
use_depth() {
    if [ "$1" != "$depth_running" ]; then
        [ -z "$depth_running" ] || bash scripts/wine_session.sh stop "$state"
        bash scripts/wine_session.sh start "$state" "$1"
        depth_running=$1
    fi
}
trap '[ -z "$depth_running" ] || bash scripts/wine_session.sh stop "$state"' EXIT

now_ms() { date +%s%3N; }
sim_ms=0
wine_ms=0
differences=0
for i in "${!names[@]}"; do
    file=${names[$i]}
    s=${seeds[$i]}
    label=$file
    [ -z "$s" ] || label="$file (seed $s: bash scripts/compare.sh${shipped:+ $shipped} --generate 1 --seed $s)"
    path=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
    depth=$(start_depth "$file")
    use_depth "$depth"
    t0=$(now_ms)
    rc=0
    build/sim/lumivex --bpp "$depth" --session "$path" --pictures "$work/sim-pictures" >"$work/sim.txt" \
        2>"$work/sim.err" || rc=$?
    echo "exit status $rc" >>"$work/sim.txt"
    t1=$(now_ms)
    rc=0
    bash scripts/wine_session.sh play "$state" "$path" "$file" - $shipped >"$work/wine.txt" \
        2>"$work/wine.err" || rc=$?
    echo "exit status $rc" >>"$work/wine.txt"
    t2=$(now_ms)
    sim_ms=$((sim_ms + t1 - t0))
    wine_ms=$((wine_ms + t2 - t1))
    normalise <"$work/sim.txt" >"$work/sim.norm"
    normalise <"$work/wine.txt" >"$work/wine.norm"
    if cmp -s "$work/sim.norm" "$work/wine.norm"; then
        echo "compare: $file: same ($((t1 - t0)) ms simulated, $((t2 - t1)) ms under Wine)"
        continue
    fi
    differences=$((differences + 1))
    line=$( (cmp "$work/sim.norm" "$work/wine.norm" 2>/dev/null || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
    line=${line:-$(($(wc -l <"$work/sim.norm") + 1))}
    echo "compare: DIFFERENCE in $label at line $line of the normalised transcripts:"
    echo "  simulator: $(sed -n "${line}p" "$work/sim.norm")"
    echo "  Wine:      $(sed -n "${line}p" "$work/wine.norm")"
    sed -n '1,3p' "$work/sim.err" | sed 's/^/  simulator says: /'
    sed -n '1,3p' "$work/wine.err" | sed 's/^/  Wine says: /'
    keep=$state/difference-$((i + 1))
    mkdir -p "$keep"
    cp "$work"/sim.txt "$work"/wine.txt "$work"/sim.err "$work"/wine.err "$keep"/
    cp "$path" "$keep"/session
    echo "  both transcripts and the session are kept in $keep"
done
echo "compare: simulator $((sim_ms / 1000)).$(printf '%03d' $((sim_ms % 1000))) s," \
    "Wine $((wine_ms / 1000)).$(printf '%03d' $((wine_ms % 1000))) s"
echo "compare: ${#names[@]} sessions, $differences differences"
[ "$differences" -eq 0 ]
