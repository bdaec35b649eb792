# Sourced by scripts/run.sh: the check of its arguments against the program's
# options, and the save folder it gives the program.

# The options that take a value, and those that stand alone (--digests-from-copy
# is run.sh's own).
run_value_options=(--game-dir --user-dir --start --log --verbose --crt --aspect)
run_flag_options=(--fullscreen --no-activate --no-intro --digests-from-copy)
run_options_line='--game-dir <folder>, --user-dir <folder>, --start "<DOS command>", --log <file>, --verbose <level>,'
run_options_line+=' --fullscreen, --crt on|off, --aspect square|4:3, --no-activate, --no-intro, --digests-from-copy'

# 0 when $1 is one of the options in the array named $2.
run_is_one_of() {
  local -n list=$2
  local option
  for option in "${list[@]}"; do
    [ "$1" = "$option" ] && return 0
  done
  return 1
}

# Returns 0 when every argument is an option of the program (or run.sh's own)
# and every option that takes a value has one; else prints one line that names
# the first argument at fault and lists the options, and returns 2. A value
# that is itself one of the options counts as none: "--log --no-intro" has
# lost its file name.
check_run_arguments() {
  while [ "$#" -gt 0 ]; do
    if run_is_one_of "$1" run_value_options; then
      if [ "$#" -lt 2 ] || run_is_one_of "$2" run_value_options || run_is_one_of "$2" run_flag_options; then
        echo "run.sh: $1 needs a value; the options are $run_options_line" >&2
        return 2
      fi
      shift 2
    elif run_is_one_of "$1" run_flag_options; then
      shift
    else
      echo "run.sh: unknown argument \"$1\"; the options are $run_options_line" >&2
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
# already holds files, both are left as they are and the line says so.
run_save_folder() {
  local root=$1 data=${XDG_DATA_HOME:-}
  # A relative XDG_DATA_HOME is not one.
  [ -n "$data" ] && [ "${data#/}" != "$data" ] || data=$HOME/.local/share
  local folder=$data/Kranx64 old=$root/build/windows/host/shell/Save
  if ! mkdir -p "$folder"; then
    echo "run.sh: the save folder $folder cannot be created" >&2
    return 1
  fi
  if [ -d "$old" ] && [ -n "$(ls -A "$old")" ]; then
    if [ -n "$(ls -A "$folder")" ]; then
      echo "run.sh: $old holds saves of an earlier run, but the saves are now kept in $folder, which holds" \
        "files already; both are left as they are" >&2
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
