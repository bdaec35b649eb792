# Sourced by scripts/run.sh: the check of its arguments against the program's
# options, and the save folder it gives the program.

# The user's data folder: XDG_DATA_HOME when it is an absolute path (a
# relative one is not one), else ~/.local/share.
run_data_folder() {
  local data=${XDG_DATA_HOME:-}
  [ -n "$data" ] && [ "${data#/}" != "$data" ] || data=$HOME/.local/share
  echo "$data"
}

# The options, each given once (--digests-from-copy is run.sh's own): the
# lists the check reads, the line that a refusal ends with and the lines of
# the help all come from these rows.
run_value_options=()
run_flag_options=()
run_options_line=
run_usage_lines=
# run_usage_line <what is typed> <what it does>: one line of the help.
run_usage_line() {
  local line
  printf -v line '  %-24s %s\n' "$1" "$2"
  run_usage_lines+=$line
}
# run_option <option> <its value, empty for one that stands alone> <what it does>
run_option() {
  if [ -n "$2" ]; then run_value_options+=("$1"); else run_flag_options+=("$1"); fi
  run_options_line+="${run_options_line:+, }$1${2:+ $2}"
  run_usage_line "$1${2:+ $2}" "$3"
}
run_option --game-dir '<folder>' 'the game folder (no search)'
run_option --user-dir '<folder>' "the save folder (default: $(run_data_folder)/Kranx64)"
run_option --start '"<DOS command>"' 'run this one command instead of the intros and the game'
run_option --log '<file>' 'write the log to this file'
run_option --verbose '<level>' 'log level: 1 the register dump at exit, 2 service traces, 3 per-event traces'
run_option --fullscreen '' 'start in full screen'
run_option --crt 'on|off' 'the CRT scanline filter on or off, for this run'
run_option --aspect 'square|4:3' 'square pixels or the 4:3 aspect, for this run'
run_option --no-activate '' 'show the window without activating it'
run_option --no-intro '' 'skip the four intro films'
run_option --digests-from-copy '' 'build with the digests of the copy in --game-dir (its first run; not passed on)'
run_usage_line "-h, --help" "print this and stop"

# What -h or --help prints: how to call run.sh, and each option on a line.
run_usage() {
  echo "usage: scripts/run.sh [option...]"
  echo "Installs what is needed, builds Kranx64.exe and starts it under Wine. Options:"
  printf '%s' "$run_usage_lines"
}

# How a refusal ends.
run_help_hint="-h or --help prints them with what each does"

# 0 when $1 is one of the options in the array named $2.
run_is_one_of() {
  local -n list=$2
  local option
  for option in "${list[@]}"; do
    [ "$1" = "$option" ] && return 0
  done
  return 1
}

# 0 when $1 asks for the help.
run_is_help() {
  [ "$1" = -h ] || [ "$1" = --help ]
}

# 0 when $1 is any option of run.sh, its help included.
run_is_option() {
  run_is_one_of "$1" run_value_options || run_is_one_of "$1" run_flag_options || run_is_help "$1"
}

# Returns 0 when every argument is an option of the program (or run.sh's own)
# and every option that takes a value has one; else prints one line that names
# the first argument at fault and lists the options, and returns 2. A value
# that is itself one of the options counts as none: "--log --no-intro" has
# lost its file name. -h or --help in place of an option prints the usage on
# standard output and returns 1 (the arguments before it are checked first;
# as a value it counts as an option too).
check_run_arguments() {
  while [ "$#" -gt 0 ]; do
    if run_is_help "$1"; then
      run_usage
      return 1
    elif run_is_one_of "$1" run_value_options; then
      if [ "$#" -lt 2 ] || run_is_option "$2"; then
        echo "run.sh: $1 needs a value; the options are $run_options_line; $run_help_hint" >&2
        return 2
      fi
      shift 2
    elif run_is_one_of "$1" run_flag_options; then
      shift
    else
      echo "run.sh: unknown argument \"$1\"; the options are $run_options_line; $run_help_hint" >&2
      return 2
    fi
  done
  return 0
}

# Prints the save folder run.sh gives the program when it is given none:
# Kranx64 in the user's data folder, created, so that nothing the game writes
# lives under build/ and a new build keeps the saves. A save folder with files
# that an earlier run left beside the built program ($1 is the source folder)
# is moved there, once, with a line on standard error; when the data folder
# already holds files, both are left as they are and the line says which one
# the game uses and how to end the line. A save folder that cannot be made
# ends with a line that names the ways on.
run_save_folder() {
  local root=$1
  local folder old=$root/build/windows/host/shell/Save
  folder=$(run_data_folder)/Kranx64
  if ! mkdir -p "$folder"; then
    echo "run.sh: the save folder $folder cannot be created; give the program a save folder with" \
      "--user-dir <folder>, or set XDG_DATA_HOME to the absolute path of a folder you can write to" >&2
    return 1
  fi
  if [ -d "$old" ] && [ -n "$(ls -A "$old")" ]; then
    if [ -n "$(ls -A "$folder")" ]; then
      echo "run.sh: $old holds saves of an earlier run, but the saves are now kept in $folder, which holds" \
        "files already; both are left as they are. The game uses $folder: copy into it what you want to" \
        "keep of $old (KRANX.CFG holds the teams), then remove $old, and this line stops" >&2
    elif rmdir "$folder" && mv "$old" "$folder"; then
      echo "run.sh: moved the saves of an earlier run from $old to $folder, where they are kept from now on" >&2
    else
      mkdir -p "$folder"
      echo "run.sh: the saves in $old could not be moved to $folder" >&2
      return 1
    fi
  fi
  echo "$folder"
}
