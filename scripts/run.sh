#!/usr/bin/env bash
# Installs what is needed, builds Kranx64.exe and starts it under Wine.
# Arguments are passed to the program, e.g. scripts/run.sh --game-dir ~/kranx
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
./scripts/install-deps.sh
./scripts/build-windows.sh
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
export WINEDEBUG=${WINEDEBUG:--all}
exec "$wine" build/windows/host/shell/Kranx64.exe "$@"
