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
mkdir -p "$work/tones" || { echo "cannot make $work/tones"; exit 1; }
count=0
while read -r file effects; do
  # shellcheck disable=SC2086 # the effects are several of sox's words
  sox -n -r 15360 -e signed-integer -b 8 -c 1 -t raw "$work/tones/$file" synth $effects 2>/dev/null ||
    { echo "sox failed on $effects"; exit 1; }
  count=$((count + 1))
done < "$work/tones.txt"
[ "$count" -gt 0 ] || { echo "no tones listed"; exit 1; }
# A disc in a folder: xorriso's image of a tree and the listed tracks from
# sox and oggenc.
#   make_disc <tree> <folder> <track list>
make_disc() {
  mkdir -p "$2" || { echo "cannot make $2"; exit 1; }
  xorriso -no_rc -outdev "$2/KRANX.ISO" -compliance deep_paths:long_paths -map "$1" / -commit \
    >/dev/null 2>&1 || { echo "xorriso failed on $1"; exit 1; }
  while read -r file rate channels effects; do
    # shellcheck disable=SC2086 # the effects are several of sox's words
    sox -r "$rate" -c "$channels" -n -b 16 "$2/$file.wav" $effects 2>/dev/null &&
      oggenc -Q -o "$2/$file" "$2/$file.wav" && rm -f "$2/$file.wav" ||
      { echo "the track $2/$file failed"; exit 1; }
  done < "$3"
}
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
echo "$count tones, the CD images and their tracks and the level pictures ($pictures) in $work"
