#!/bin/sh
# The CD image of the Windows-side video player scene: the writer (under
# Wine) puts the player's test image and the scene's movies into a folder
# tree, and xorriso makes KRANX.ISO of it, as the native side's fixture does.
#   make_player_scene_cd.sh <wine64> <kranx_player_scene_cd_writer.exe> <work folder>
set -u
wine=$1 writer=$2 work=$3
# The writer runs without a display: its wineserver must be gone before the
# next test's Wine starts, or that one would attach to this display-less
# session and could show no box.
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo true)
stop_wineserver() { "$wineserver" -k >/dev/null 2>&1; "$wineserver" -w >/dev/null 2>&1; }
stop_wineserver
trap stop_wineserver EXIT
rm -rf "$work" && mkdir -p "$work/tree" || { echo "cannot make $work"; exit 1; }
"$wine" "$writer" "$work/tree" >/dev/null 2>&1 || { echo "the scene's CD writer failed"; exit 1; }
xorriso -no_rc -outdev "$work/KRANX.ISO" -compliance deep_paths:long_paths -map "$work/tree" / -commit \
  >/dev/null 2>&1 || { echo "xorriso failed"; exit 1; }
echo "the scene's CD is $work/KRANX.ISO"
