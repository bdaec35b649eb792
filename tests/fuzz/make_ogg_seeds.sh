#!/bin/sh
# Seeds for the CD audio fuzz target, made by the real tools: short tones and
# noise from sox, encoded by oggenc at several qualities, rates and channel
# counts. Each is written in the target's input form: a flags byte (0), the
# sector of the track to play from, then the file.
set -eu
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
# encode name sox-rate channels seconds synth-arguments -- oggenc-arguments
encode() {
  name=$1 rate=$2 channels=$3 seconds=$4
  shift 4
  synth=
  while [ "$1" != -- ]; do synth="$synth $1"; shift; done
  shift
  # shellcheck disable=SC2086
  sox -r "$rate" -c "$channels" -n -b 16 "$work/$name.wav" synth "$seconds" $synth vol 0.5 2>/dev/null
  oggenc -Q "$@" -o "$work/$name.ogg" "$work/$name.wav"
}
encode stereo 44100 2 0.3 sine 440 sine 1000 --
encode mono_noise 44100 1 0.25 whitenoise -- -q -1
encode tagged 22050 2 0.3 pinknoise sine 300 -- -q 8 -c "ARTIST=Someone" -c "TITLE=A tune" -c "COMMENT=seed"
encode low_rate 8000 1 0.5 square 200 -- -q 2
# seed name sector-byte-as-octal-escape
seed() {
  { printf '\000'; printf "$3"; cat "$work/$2.ogg"; } > "$out/$1"
}
seed stereo stereo '\000'
seed stereo_seek stereo '\014'
seed mono_noise mono_noise '\000'
seed tagged_seek tagged '\006'
seed low_rate low_rate '\020'
