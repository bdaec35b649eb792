#!/usr/bin/env bash
# Installs what is needed, builds Kranx64.exe and starts it under Wine.
# Arguments are passed to the program, e.g. scripts/run.sh --game-dir ~/kranx
# Relative folders and files given to --game-dir, --user-dir and --log are
# taken from the folder this script was started in.
# --digests-from-copy (with --game-dir, not passed on) builds Kranx64.exe with
# the digests of that copy's two executables (scripts/digests-of-copy.sh);
# they stay in the build, so later runs need it no more.
# An argument that is not one of the program's options, or an option without
# its value, stops the script at once with a line that lists the options
# (exit code 2); -h or --help prints each option on a line and stops (0).
# Without --user-dir the program is given the save folder Kranx64 in the
# user's data folder (XDG_DATA_HOME when it is an absolute path, else
# ~/.local/share), so that the saves outlive the build folder
# (scripts/run-arguments.sh).
set -euo pipefail
caller=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/run-arguments.sh"
status=0
check_run_arguments "$@" || status=$?
case "$status" in
  0) ;;
  1) exit 0 ;;  # the usage, asked for with -h or --help
  *) exit 2 ;;
esac

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display (DISPLAY is not set), so the game's window cannot open." >&2
  echo "Start it from a desktop session, or set DISPLAY to a running X server. To try it" >&2
  echo "without one, run it on a virtual display: xvfb-run -a $0 $*" >&2
  exit 1
fi

args=()
expect_path=0
game_dir=
has_game_dir=0
has_user_dir=0
digests_from_copy=0
for arg in "$@"; do
  if [ "$expect_path" != 0 ] && [ -n "$arg" ] && [ "${arg#/}" = "$arg" ] && [[ ! "$arg" =~ ^[A-Za-z]: ]]; then
    arg="$caller/$arg"
  fi
  [ "$expect_path" = game ] && game_dir=$arg
  expect_path=0
  case "$arg" in
    --game-dir) expect_path=game has_game_dir=1 ;;
    --user-dir) expect_path=1 has_user_dir=1 ;;
    --log) expect_path=1 ;;
    --digests-from-copy)
      digests_from_copy=1
      continue
      ;;
  esac
  args+=("$arg")
done
if [ "$digests_from_copy" = 1 ] && [ "$has_game_dir" = 0 ]; then
  echo "run.sh: --digests-from-copy takes the digests of the copy that --game-dir names; give --game-dir <folder>." >&2
  exit 1
fi
if [ "$has_user_dir" = 0 ]; then
  save_folder=$(run_save_folder "$root") || exit 1
  args+=(--user-dir "$save_folder")
fi

cd "$root"
./scripts/install-deps.sh
if [ "$digests_from_copy" = 1 ]; then
  digests=$(./scripts/digests-of-copy.sh "$game_dir") || exit 1
  krnx_sha1=$(sed -n 's/^KRANX_KRNX_SHA1=//p' <<< "$digests")
  zuzi_sha1=$(sed -n 's/^KRANX_ZUZI_SHA1=//p' <<< "$digests")
  ./scripts/build-windows.sh "-DKRANX_KRNX_SHA1=$krnx_sha1" "-DKRANX_ZUZI_SHA1=$zuzi_sha1" --target=Kranx64
  echo "run.sh: Kranx64.exe is built with the digests of your copy in $game_dir" \
    "(KRNX.EXE $krnx_sha1, ZUZI.EXE $zuzi_sha1); later runs need no --digests-from-copy."
else
  ./scripts/build-windows.sh --target=Kranx64
fi
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
export WINEDEBUG=${WINEDEBUG:--all}
exec "$wine" build/windows/host/shell/Kranx64.exe "${args[@]+"${args[@]}"}"
