#!/bin/sh
# The test copy for the Windows side (tests/game/whole_match/test_copy.h),
# laid out as the native kranx_test_copy_writer makes it, in <work>/copy; and
# in <work>/made what the tools make before the run, which the copy writer
# and the whole-match scene read under Wine (KRANX_TEST_COPY names it,
# KRANX_SOUND_TONES its tones/). The writer (under Wine) lists the banks'
# tones, the CD's tracks and the intros' tone command; sox makes the tones,
# then the writer writes the CD's tree with the films over the intros' tone;
# xorriso makes the image of it and sox and oggenc the tracks; the writer
# then writes the copy, whose two digests it prints are checked against
# sha1sum's of BIN/KRNX.EXE and of FMV/ZUZI.EXE on the image.
#   make_test_copy.sh <wine64> <kranx_test_copy_writer.exe> <work folder>
set -u
wine=$1 writer=$2 work=$3
. "$(dirname "$0")/run_writer.sh"
made=$work/made copy=$work/copy
run_writer "$made" --lists "$made"
make_tones "$made/tones.txt" "$made/tones"
sh -c "$(tr -d '\r' < "$made/tone_command.txt")" 2>/dev/null || { echo "sox failed on the intros' tone"; exit 1; }
"$wine" "$writer" --disc-tree "$copy/disc-tree" "$made/tone.raw" >/dev/null 2>&1 ||
  { echo "the writer failed on the CD's tree"; exit 1; }
make_disc "$copy/disc-tree" "$made" "$made/tracks.txt"
KRANX_TEST_COPY=Z:$made KRANX_SOUND_TONES=Z:$made/tones "$wine" "$writer" "$copy" > "$work/writer.txt" 2>&1 ||
  { cat "$work/writer.txt"; echo "the writer failed on the copy"; exit 1; }
sha1() { sha1sum "$1" | cut -d ' ' -f 1; }
xorriso -no_rc -osirrox on -indev "$copy/KRANX.ISO" -extract /FMV/ZUZI.EXE "$work/ZUZI.EXE" >/dev/null 2>&1 ||
  { echo "no FMV/ZUZI.EXE on $copy/KRANX.ISO"; exit 1; }
digests="BIN/KRNX.EXE $(sha1 "$copy/BIN/KRNX.EXE"), FMV/ZUZI.EXE on KRANX.ISO $(sha1 "$work/ZUZI.EXE")"
rm -f "$work/ZUZI.EXE"
tr -d '\r' < "$work/writer.txt" | grep -qF "$digests" ||
  { cat "$work/writer.txt"; echo "the writer's digests are not sha1sum's: $digests"; exit 1; }
echo "the test copy is in $copy: $digests"
