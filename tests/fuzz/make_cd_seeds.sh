#!/bin/sh
# CD seeds for the CD image fuzz target, made by the real tools: small discs
# from genisoimage and xorriso, each written as a flags byte (0 plain
# 2048-byte sectors, 1 raw 2352-byte sectors) and the image from sector 16 on.
set -eu
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/disc
mkdir -p "$tree/FMV" "$tree/DATA" "$tree/A/B/C/D/E/F/G/H"
printf 'read me\r\n' > "$tree/README.TXT"
printf 'no extension' > "$tree/NOEXT"
head -c 3000 /dev/zero | tr '\0' 'a' > "$tree/FMV/LOGO1.AVI"
printf 'logo2' > "$tree/FMV/LOGO2.AVI"
: > "$tree/DATA/EMPTY.DAT"
printf 'eight levels down' > "$tree/A/B/C/D/E/F/G/H/EIGHT.TXT"
TZ=UTC genisoimage -quiet -D -no-pad -o "$work/genisoimage.iso" "$tree" 2>/dev/null
TZ=UTC xorriso -no_rc -outdev "$work/xorriso.iso" -padding 0 -compliance deep_paths:long_paths:no_force_dots:omit_version \
  -map "$tree" / -commit >/dev/null 2>&1
mkdir -p "$out"
for image in genisoimage xorriso; do
  { printf '\000'; tail -c +32769 "$work/$image.iso"; } > "$out/$image"
done
{ printf '\001'; tail -c +32769 "$work/genisoimage.iso"; } > "$out/genisoimage_raw"
