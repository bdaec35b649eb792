#!/usr/bin/env bash
# scripts/run.sh, run from a copy of the scripts folder whose install step
# only notes that it ran: an unknown argument or an option without its value
# stops it before anything is installed, with one line that names the
# argument and lists the options; without --user-dir the saves an earlier
# run left in the build folder move to the user's data folder, once.
#   run_script_test.sh <source folder> <work folder>
set -u
source=$1 work=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work/root/scripts" || exit 1
cp "$source/scripts/run.sh" "$source/scripts/run-arguments.sh" "$work/root/scripts/" || exit 1
installed=$work/installed
printf '#!/bin/sh\ntouch "%s"\nexit 7\n' "$installed" > "$work/root/scripts/install-deps.sh"
chmod +x "$work/root/scripts/install-deps.sh"

# run <arguments...>: run.sh on a display, its standard error in $err, its exit code in $rc.
run() {
  rm -f "$installed"
  (cd "$work" && DISPLAY=:99 XDG_DATA_HOME=$work/data HOME=$work/home bash "$work/root/scripts/run.sh" "$@") \
    > "$work/out.txt" 2> "$work/err.txt"
  rc=$?
  err=$(cat "$work/err.txt")
}

# Refused: a misspelt option, a stray word, an option whose value is missing
# or is the next option. Each is named in a single line, nothing installed.
refused=0
while IFS='|' read -r expected arguments; do
  eval "set -- $arguments"
  run "$@"
  [ "$rc" -eq 2 ] || fail "exit code $rc for $arguments, expected 2"
  [ -e "$installed" ] && fail "run.sh installed before refusing $arguments"
  [ "$(wc -l < "$work/err.txt")" -eq 1 ] || fail "not one line for $arguments: $err"
  case "$err" in
    "run.sh: $expected; the options are --game-dir <folder>, --user-dir <folder>, "*--no-intro,\ --digests-from-copy) ;;
    *) fail "the line for $arguments: $err" ;;
  esac
  refused=$((refused + 1))
done <<'EOF'
unknown argument "--gamedir"|--gamedir /games/kranx
unknown argument "kranx"|--game-dir /games/kranx --no-intro kranx
unknown argument "-h"|-h
--log needs a value|--no-intro --log
--game-dir needs a value|--game-dir --digests-from-copy
--start needs a value|--start --log x.log
EOF

# Accepted: every option of the program, run.sh's own, and values that look
# odd but are values (the DOS command, a folder with blanks). The script goes
# on to install what is needed.
run --game-dir "/games/my kranx" --user-dir saves --start 'C:\BIN\KRNX.EXE /x' --log run.log --verbose 2 \
  --fullscreen --crt on --aspect square --no-activate --no-intro --digests-from-copy
[ "$rc" -eq 7 ] && [ -e "$installed" ] || fail "every option: exit code $rc, installed: $([ -e "$installed" ] && echo yes || echo no); $err"
[ ! -e "$work/data/Kranx64" ] || fail "a save folder was made although --user-dir was given"

# Without --user-dir: the saves of a run before are moved, once, with a line.
old=$work/root/build/windows/host/shell/Save
mkdir -p "$old/CD" && printf 'teams' > "$old/KRANX.CFG" && printf 'x' > "$old/CD/SCORES.DAT" || exit 1
run --game-dir /games/kranx
[ "$rc" -eq 7 ] || fail "exit code $rc with a save folder to move: $err"
[ "$(cat "$work/data/Kranx64/KRANX.CFG" 2>/dev/null)" = teams ] && [ -f "$work/data/Kranx64/CD/SCORES.DAT" ] \
  || fail "the saves were not moved: $(ls -R "$work/data" 2>&1)"
[ ! -e "$old" ] || fail "the old save folder is still there"
[ "$err" = "run.sh: moved the saves of an earlier run from $old to $work/data/Kranx64, where they are kept from now on" ] \
  || fail "the line on the move: $err"
run --game-dir /games/kranx
[ "$rc" -eq 7 ] && [ -z "$err" ] || fail "the second run: exit code $rc, $err"

# Saves in both places: nothing is moved or overwritten, and the line says so.
mkdir -p "$old" && printf 'older' > "$old/KRANX.CFG" || exit 1
run --game-dir /games/kranx
[ "$rc" -eq 7 ] || fail "exit code $rc with saves in both places: $err"
[ "$(cat "$work/data/Kranx64/KRANX.CFG")" = teams ] && [ "$(cat "$old/KRANX.CFG")" = older ] \
  || fail "saves in both places were changed"
case "$err" in
  "run.sh: $old holds saves of an earlier run, but the saves are now kept in $work/data/Kranx64, which holds files already; both are left as they are") ;;
  *) fail "the line for saves in both places: $err" ;;
esac

# A relative XDG_DATA_HOME is none: the folder lies under HOME.
rm -rf "$old"
(cd "$work" && XDG_DATA_HOME=relative HOME=$work/home bash -c '. "$1"; run_save_folder "$2"' _ \
  "$work/root/scripts/run-arguments.sh" "$work/root") > "$work/folder.txt" || fail "run_save_folder failed"
[ "$(cat "$work/folder.txt")" = "$work/home/.local/share/Kranx64" ] && [ -d "$work/home/.local/share/Kranx64" ] \
  || fail "the folder for a relative XDG_DATA_HOME: $(cat "$work/folder.txt")"

rm -rf "$work"
echo "run.sh: $refused kinds of argument refused before installing, every option accepted, the saves moved once"
