# Sourced by the scripts that make files before the Windows-side run, with
# wine, writer and work set: runs the writer (under Wine, without a display)
# on a fresh work folder. Its wineserver must be gone before the next test's
# Wine starts, or that one would attach to this display-less session and
# could show no box.
#   run_writer <folder inside $work> [<the writer's arguments>]
# (the writer's argument is the folder alone when none is given)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo true)
stop_wineserver() { "$wineserver" -k >/dev/null 2>&1; "$wineserver" -w >/dev/null 2>&1; }
stop_wineserver
trap stop_wineserver EXIT
run_writer() {
  rm -rf "$work" && mkdir -p "$1" || { echo "cannot make $work"; exit 1; }
  if [ $# -gt 1 ]; then shift; fi
  "$wine" "$writer" "$@" >/dev/null 2>&1 || { echo "the writer $writer failed"; exit 1; }
}
# A disc in a folder: xorriso's image of a tree and the listed tracks (file,
# rate, channels, sox effects, one line each) from sox and oggenc, with
# the native fixtures' seeds (tests/support/ogg_fixtures.cpp).
#   make_disc <tree> <folder> <track list>
make_disc() {
  mkdir -p "$2" || { echo "cannot make $2"; exit 1; }
  xorriso -no_rc -outdev "$2/KRANX.ISO" -compliance deep_paths:long_paths -map "$1" / -commit \
    >/dev/null 2>&1 || { echo "xorriso failed on $1"; exit 1; }
  while read -r file rate channels effects; do
    # shellcheck disable=SC2086 # the effects are several of sox's words
    sox -R -r "$rate" -c "$channels" -n -b 16 "$2/$file.wav" $effects 2>/dev/null &&
      oggenc -Q -s 1 -o "$2/$file" "$2/$file.wav" && rm -f "$2/$file.wav" ||
      { echo "the track $2/$file failed"; exit 1; }
  done < "$3"
}
# The listed tones (file name, sox effects, one line each) as signed 8-bit
# mono at 15360 Hz, as the sound banks hold them, into a folder, as
# sox_tone makes them natively (tests/game/sound/bank_files.cpp).
#   make_tones <tone list> <folder>
make_tones() {
  mkdir -p "$2" || { echo "cannot make $2"; exit 1; }
  tones=0
  while read -r file effects; do
    # shellcheck disable=SC2086 # the effects are several of sox's words
    sox -R -n -r 15360 -e signed-integer -b 8 -c 1 -t raw "$2/$file" synth $effects 2>/dev/null ||
      { echo "sox failed on $effects"; exit 1; }
    tones=$((tones + 1))
  done < "$1"
  [ "$tones" -gt 0 ] || { echo "no tones listed in $1"; exit 1; }
}
