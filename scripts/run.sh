#!/usr/bin/env bash
# The main command: builds lumivex and the uninstaller for the simulated
# machine and runs lumivex. With no argument it plays the committed default
# session (sessions/default.session); any lumivex option may follow
# (--session FILE, --machine DIR, --bpp N, ...). Relative paths in the options
# are taken from the folder the command is started in. Pictures go to
# build/pictures unless --pictures names another folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(
    cd "$root"
    bash scripts/setup.sh >&2
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$(nproc)" --target lumivex uninstaller >&2
)
exec "$root/build/sim/lumivex" --pictures "$root/build/pictures" "$@"
