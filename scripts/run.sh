#!/usr/bin/env bash
# The main command: builds lumivex for the simulated machine and runs it. With
# no argument it plays the committed default session (sessions/default.session);
# any lumivex option may follow (--session FILE, --machine DIR, --bpp N, ...).
# Pictures go to build/pictures unless --pictures names another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target lumivex >&2
exec build/sim/lumivex --pictures "$PWD/build/pictures" "$@"
