#!/bin/sh
# The CD image of the Windows-side video player scenes: the writer (under
# Wine) puts the player's test image and the scene's movies into a folder
# tree, then the movies with sound over the tone sox makes (the command line
# of sound_scene_tone_command in tests/player/main/scene_movie.cpp), and
# xorriso makes KRANX.ISO of it, as the native side's fixtures do.
#   make_player_scene_cd.sh <wine64> <kranx_player_scene_cd_writer.exe> <work folder>
set -u
wine=$1 writer=$2 work=$3
. "$(dirname "$0")/run_writer.sh"
run_writer "$work/tree"
sox -D -r 22050 -n -r 22050 -b 8 -e unsigned-integer -c 1 -t raw "$work/tone.raw" synth 58800s sine 500 0 25 vol 0.8 \
  || { echo "sox failed"; exit 1; }
"$wine" "$writer" "$work/tree" "$work/tone.raw" >/dev/null 2>&1 || { echo "the writer failed on the tone"; exit 1; }
xorriso -no_rc -outdev "$work/KRANX.ISO" -compliance deep_paths:long_paths -map "$work/tree" / -commit \
  >/dev/null 2>&1 || { echo "xorriso failed"; exit 1; }
echo "the scene's CD is $work/KRANX.ISO"
