#!/bin/sh
# What the Windows-side tests of game/sound read, made as the native tests
# make it: the writer (under Wine) lists the tones and writes the discs'
# trees and track lists; sox makes each tone as signed 8-bit mono at 15360 Hz
# into tones/; xorriso makes each disc's image KRANX.ISO and sox and oggenc
# its listed tracks: the sound scene's in the work folder itself, the video
# player's CD-ROM disc in player/ (with isoinfo's volume size in
# VOLUME.TXT) and the whole game's in game/; and ImageMagick's convert makes
# each listed picture (drawn by the writer) a PCX.
#   make_sound_files.sh <wine64> <kranx_sound_files_writer.exe> <work folder>
set -u
wine=$1 writer=$2 work=$3
. "$(dirname "$0")/run_writer.sh"
run_writer "$work"
make_tones "$work/tones.txt" "$work/tones"
make_disc "$work/disc" "$work" "$work/scene_tracks.txt"
make_disc "$work/player_disc" "$work/player" "$work/player_tracks.txt"
isoinfo -d -i "$work/player/KRANX.ISO" | sed -n 's/^Volume size is: //p' > "$work/player/VOLUME.TXT"
[ -s "$work/player/VOLUME.TXT" ] || { echo "isoinfo gave no volume size"; exit 1; }
make_disc "$work/game_disc" "$work/game" "$work/game_tracks.txt"
pictures=0
while read -r drawn made; do
  convert "$work/$drawn" "pcx:$work/$made" || { echo "convert failed on $drawn"; exit 1; }
  pictures=$((pictures + 1))
done < "$work/level_pictures.txt"
[ "$pictures" -gt 0 ] || { echo "no pictures listed"; exit 1; }
echo "$tones tones, the CD images and their tracks and the level pictures ($pictures) in $work"
