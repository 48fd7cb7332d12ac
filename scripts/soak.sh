#!/usr/bin/env bash
# The machine folder's soak run: ROUNDS rounds (default 2000) of the built
# programs killed at random instants, run two at once and meeting injected
# I/O errors, each round checked by the next start. Prints rounds, kills
# (those during a save), folders neither old nor new and lost updates; exits 1
# when a round broke a promise. Not part of the tests' time budget.
#   bash scripts/soak.sh [ROUNDS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."

export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
cmake --preset default >/dev/null
cmake --build --preset default --target machine_soak -j "$(nproc)" >/dev/null
exec build/sim/machine_soak "${1:-2000}" ${2:+"$2"}
