#!/bin/sh
# The CD image of the Windows-side video player scene: the writer (under
# Wine) puts the player's test image and the scene's movies into a folder
# tree, and xorriso makes KRANX.ISO of it, as the native side's fixture does.
#   make_player_scene_cd.sh <wine64> <kranx_player_scene_cd_writer.exe> <work folder>
set -u
wine=$1 writer=$2 work=$3
. "$(dirname "$0")/run_writer.sh"
run_writer "$work/tree"
xorriso -no_rc -outdev "$work/KRANX.ISO" -compliance deep_paths:long_paths -map "$work/tree" / -commit \
  >/dev/null 2>&1 || { echo "xorriso failed"; exit 1; }
echo "the scene's CD is $work/KRANX.ISO"
