#!/usr/bin/env bash
# Fuzzes every parser of outside input with its libFuzzer harness (fuzz/), one
# after the other, each for SECONDS (default 60), with every check on.
#   bash scripts/fuzz.sh [SECONDS] [HARNESS...]   e.g. bash scripts/fuzz.sh 600 machine
#   bash scripts/fuzz.sh --seeds                  rewrites fuzz/corpus/ from the harnesses
# New inputs collect in build/fuzz/corpus/<harness>/; a finding is written to
# build/fuzz/artifacts/<harness>/ and replays with
#   build/fuzz/fuzz-harnesses/<harness>_fuzz <that file>
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh >/dev/null
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
bin=build/fuzz/fuzz-harnesses

all=()
for exe in "$bin"/*_fuzz; do
    name=$(basename "$exe")
    all+=("${name%_fuzz}")
done

if [ "${1:-}" = "--seeds" ]; then
    for h in "${all[@]}"; do
        rm -rf "fuzz/corpus/$h"
        "$bin/${h}_fuzz" --write-seeds="fuzz/corpus/$h"
    done
    exit 0
fi

seconds=${1:-60}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=("${all[@]}")

found=()
for h in "${harnesses[@]}"; do
    work=build/fuzz/corpus/$h
    artifacts=build/fuzz/artifacts/$h
    mkdir -p "$work" "$artifacts"
    echo "== $h for ${seconds}s"
    if UBSAN_OPTIONS=print_stacktrace=1 \
        ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer \
        "$bin/${h}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "fuzz/corpus/$h" \
        >"$artifacts/last-run.log" 2>&1; then
        grep -E '^stat::number_of_executed_units' "$artifacts/last-run.log" || true
    else
        found+=("$h")
        grep -E 'fuzz check failed|ERROR:|SUMMARY:|Test unit written' "$artifacts/last-run.log" || true
        echo "   full log: $artifacts/last-run.log"
    fi
done

if [ ${#found[@]} -gt 0 ]; then
    echo "== findings in: ${found[*]}"
    exit 1
fi
echo "== no findings"
