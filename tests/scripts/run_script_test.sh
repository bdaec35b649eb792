#!/usr/bin/env bash
# scripts/run.sh, run from a copy of the scripts folder whose install step
# only notes that it ran: an unknown argument or an option without its value
# stops it before anything is installed, with one line that names the
# argument and lists the options; -h or --help prints each option on a line
# and stops; without --user-dir the saves an earlier run left in the build
# folder move to the user's data folder, once, and a save folder that cannot
# be made names the ways on; the help names the save folder the run makes,
# with XDG_DATA_HOME absolute, relative or not set.
#   run_script_test.sh <source folder> <work folder>
set -u
source=$1 work=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work/root/scripts" || exit 1
cp "$source/scripts/run.sh" "$source/scripts/run-arguments.sh" "$work/root/scripts/" || exit 1
installed=$work/installed
printf '#!/bin/sh\ntouch "%s"\nexit 7\n' "$installed" > "$work/root/scripts/install-deps.sh"
chmod +x "$work/root/scripts/install-deps.sh"

# run <arguments...>: run.sh on a display, its standard output in $out, its
# standard error in $err, its exit code in $rc. XDG_DATA_HOME is $data_home,
# or not set when that is empty; the tools speak the C locale's words.
data_home=$work/data
run() {
  rm -f "$installed"
  (
    cd "$work" || exit 1
    if [ -n "$data_home" ]; then export XDG_DATA_HOME=$data_home; else unset XDG_DATA_HOME; fi
    DISPLAY=:99 HOME=$work/home LC_ALL=C bash "$work/root/scripts/run.sh" "$@"
  ) > "$work/out.txt" 2> "$work/err.txt"
  rc=$?
  out=$(cat "$work/out.txt")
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
    "run.sh: $expected; the options are --game-dir <folder>, --user-dir <folder>, "*", --no-intro, --digests-from-copy; -h or --help prints them with what each does") ;;
    *) fail "the line for $arguments: $err" ;;
  esac
  refused=$((refused + 1))
done <<'EOF'
unknown argument "--gamedir"|--gamedir /games/kranx
unknown argument "kranx"|--game-dir /games/kranx --no-intro kranx
unknown argument "-help"|-help
--log needs a value|--no-intro --log
--log needs a value|--log --help
--game-dir needs a value|--game-dir --digests-from-copy
--start needs a value|--start --log x.log
EOF

# begins_lines <prefix>: how many lines of $out begin with "  <prefix>".
begins_lines() {
  local line n=0
  while IFS= read -r line; do
    [[ "$line" == "  $1"* ]] && n=$((n + 1))
  done <<< "$out"
  echo "$n"
}

# Help: the usage on standard output, a line for each option with its value
# and one for -h and --help, before anything is installed, wherever -h or
# --help stands among options.
for arguments in '-h' '--help' '--game-dir /games/kranx --no-intro --help' '--log run.log -h --gamedir x'; do
  eval "set -- $arguments"
  run "$@"
  [ "$rc" -eq 0 ] && [ -z "$err" ] || fail "help for $arguments: exit code $rc, $err"
  [ -e "$installed" ] && fail "run.sh installed before its help for $arguments"
  [ "$(head -n 1 <<< "$out")" = "usage: scripts/run.sh [option...]" ] || fail "the usage line for $arguments: $out"
  # Each option with its value, then a blank: "--log <file> ", not "--log ".
  while IFS= read -r option; do
    [ "$(begins_lines "$option ")" -eq 1 ] || fail "no line of its own beginning \"  $option \" in the help: $out"
  done <<'EOF'
--game-dir <folder>
--user-dir <folder>
--start "<DOS command>"
--log <file>
--verbose <level>
--fullscreen
--crt on|off
--aspect square|4:3
--no-activate
--no-intro
--digests-from-copy
-h, --help
EOF
done
[ ! -e "$data_home/Kranx64" ] || fail "the help made a save folder"
# The help names the save folder a run without --user-dir gets, and the run
# makes that one: Kranx64 in XDG_DATA_HOME when it is an absolute path, else
# in ~/.local/share, also when XDG_DATA_HOME is relative (the run starts in
# $work, so a relative one taken as a folder would lie in $work/relative).
for data_home in "$work/data" "" relative; do
  case "$data_home" in
    /*) folder=$data_home/Kranx64 ;;
    *) folder=$work/home/.local/share/Kranx64 ;;
  esac
  rm -rf "$work/data" "$work/home" "$work/relative" || exit 1
  run --help
  named=$(sed -n 's/^  --user-dir <folder>  *the save folder (default: \(.*\))$/\1/p' <<< "$out")
  [ "$named" = "$folder" ] \
    || fail "the help's save folder for XDG_DATA_HOME=\"$data_home\" is \"$named\", expected $folder: $out"
  [ ! -e "$folder" ] || fail "the help made the save folder $folder"
  run --game-dir /games/kranx
  [ "$rc" -eq 7 ] && [ -d "$folder" ] \
    || fail "the run did not make the help's save folder $folder for XDG_DATA_HOME=\"$data_home\": exit code $rc, $err"
  [ ! -e "$work/relative" ] || fail "the run made a save folder under the relative XDG_DATA_HOME"
done
rm -rf "$work/data" || exit 1
data_home=$work/data

# Accepted: every option of the program, run.sh's own, and values that look
# odd but are values (the DOS command, a folder with blanks). The script goes
# on to install what is needed.
run --game-dir "/games/my kranx" --user-dir saves --start 'C:\BIN\KRNX.EXE /x' --log run.log --verbose 2 \
  --fullscreen --crt on --aspect square --no-activate --no-intro --digests-from-copy
[ "$rc" -eq 7 ] && [ -e "$installed" ] || fail "every option: exit code $rc, installed: $([ -e "$installed" ] && echo yes || echo no); $err"
[ ! -e "$work/data/Kranx64" ] || fail "a save folder was made although --user-dir was given"

# Without --user-dir, an empty save folder left in the build folder holds no
# saves: nothing is moved and nothing said, whether the data folder holds
# files or not.
old=$work/root/build/windows/host/shell/Save
mkdir -p "$old" || exit 1
run --game-dir /games/kranx
[ "$rc" -eq 7 ] && [ -z "$err" ] || fail "an empty old save folder: exit code $rc, $err"
[ -d "$old" ] && [ -d "$work/data/Kranx64" ] && [ -z "$(ls -A "$work/data/Kranx64")" ] \
  || fail "an empty old save folder was moved: $(ls -R "$work/data" "$old" 2>&1)"
printf 'teams' > "$work/data/Kranx64/KRANX.CFG" || exit 1
run --game-dir /games/kranx
[ "$rc" -eq 7 ] && [ -z "$err" ] || fail "an empty old save folder beside saves: exit code $rc, $err"
[ -d "$old" ] && [ "$(ls -A "$work/data/Kranx64")" = KRANX.CFG ] || fail "an empty old save folder beside saves changed"
rm "$work/data/Kranx64/KRANX.CFG" || exit 1

# The saves of a run before are moved, once, with a line.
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
  "run.sh: $old holds saves of an earlier run, but the saves are now kept in $work/data/Kranx64, which holds files already; both are left as they are. The game uses $work/data/Kranx64: copy into it what you want to keep of $old (KRANX.CFG holds the teams), then remove $old, and this line stops") ;;
  *) fail "the line for saves in both places: $err" ;;
esac
# Done as the line says, it stops.
rm -rf "$old"
run --game-dir /games/kranx
[ "$rc" -eq 7 ] && [ -z "$err" ] || fail "after the old save folder was removed: exit code $rc, $err"

# A save folder that cannot be made (the data folder under a file) ends the
# script before it installs anything, with mkdir's line, which tells why, and
# one that names the ways on.
printf 'x' > "$work/a-file" || exit 1
data_home=$work/a-file/data
run --game-dir /games/kranx
[ "$rc" -eq 1 ] || fail "exit code $rc for a save folder that cannot be made, expected 1: $err"
[ -e "$installed" ] && fail "run.sh installed although the save folder cannot be made"
[ "$err" = "mkdir: cannot create directory '$work/a-file': Not a directory
run.sh: the save folder $data_home/Kranx64 cannot be created; give the program a save folder with --user-dir <folder>, or set XDG_DATA_HOME to the absolute path of a folder you can write to" ] \
  || fail "mkdir's reason and the line for a save folder that cannot be made: $err"
data_home=$work/data

rm -rf "$work"
echo "run.sh: $refused kinds of argument refused before installing, its help and the save folder it names, every option accepted, the saves moved once"
