#!/bin/sh
# The tones of the Windows-side tests of game/sound: the writer (under Wine)
# lists them, and sox makes each as signed 8-bit mono at 15360 Hz, as the
# native tests synthesise them.
#   make_sound_tones.sh <wine64> <kranx_sound_tones_writer.exe> <work folder>
set -u
wine=$1 writer=$2 work=$3
# The writer's wineserver must be gone before the next test's Wine starts.
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo true)
stop_wineserver() { "$wineserver" -k >/dev/null 2>&1; "$wineserver" -w >/dev/null 2>&1; }
stop_wineserver
trap stop_wineserver EXIT
rm -rf "$work" && mkdir -p "$work" || { echo "cannot make $work"; exit 1; }
"$wine" "$writer" "$work" >/dev/null 2>&1 || { echo "the tone list writer failed"; exit 1; }
count=0
while read -r file spec; do
  # shellcheck disable=SC2086 # the specification is sox's words
  sox -n -r 15360 -e signed-integer -b 8 -c 1 -t raw "$work/$file" synth $spec 2>/dev/null ||
    { echo "sox failed on $spec"; exit 1; }
  count=$((count + 1))
done < "$work/tones.txt"
[ "$count" -gt 0 ] || { echo "no tones listed"; exit 1; }
echo "$count tones in $work"
