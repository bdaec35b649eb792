#!/usr/bin/env bash
# Installs what is needed, builds Kranx64.exe and starts it under Wine.
# Arguments are passed to the program, e.g. scripts/run.sh --game-dir ~/kranx
# Relative folders and files given to --game-dir, --user-dir and --log are
# taken from the folder this script was started in.
set -euo pipefail
caller=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display (DISPLAY is not set), so the game's window cannot open." >&2
  echo "Start it from a desktop session, or set DISPLAY to a running X server. To try it" >&2
  echo "without one, run it on a virtual display: xvfb-run -a $0 $*" >&2
  exit 1
fi

args=()
expect_path=0
for arg in "$@"; do
  if [ "$expect_path" = 1 ] && [ -n "$arg" ] && [ "${arg#/}" = "$arg" ] && [[ ! "$arg" =~ ^[A-Za-z]: ]]; then
    arg="$caller/$arg"
  fi
  expect_path=0
  case "$arg" in
    --game-dir|--user-dir|--log) expect_path=1 ;;
  esac
  args+=("$arg")
done

cd "$root"
./scripts/install-deps.sh
./scripts/build-windows.sh --target=Kranx64
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
export WINEDEBUG=${WINEDEBUG:--all}
exec "$wine" build/windows/host/shell/Kranx64.exe "${args[@]+"${args[@]}"}"
