#!/usr/bin/env bash
# The SHA-1 digests of a copy of the game, as the build settings of a
# Kranx64.exe that runs that copy: BIN\KRNX.EXE in the game folder and
# FMV\ZUZI.EXE on the folder's CD image (KRANX.QDV, .ISO, .BIN or .IMG, the
# first found; plain 2048-byte or raw 2352-byte sectors), every name found
# without regard to case, as the program finds them. Prints
#   KRANX_KRNX_SHA1=<40 lower-case hexadecimal digits>
#   KRANX_ZUZI_SHA1=<40 lower-case hexadecimal digits>
# A folder that does not hold the game gets the program's own words on
# standard error and exit code 1; a CD image that cannot be read, that holds no
# FMV\ZUZI.EXE or whose FMV\ZUZI.EXE cannot be read gets a line naming the
# image and the file, and exit code 1. scripts/run.sh --digests-from-copy runs it.
#   scripts/digests-of-copy.sh <game folder>
set -euo pipefail
folder=${1:-}

fail() {
  echo "$1" >&2
  exit 1
}
not_the_game() {
  fail "BIN\\KRNX.EXE and the CD image KRANX.QDV were not both found in the game folder \"$folder\"."
}

# The entry of folder $1 named $2 without regard to case; fails when there is none.
find_name() {
  local entry base
  for entry in "$1"/*; do
    [ -e "$entry" ] || continue
    base=${entry##*/}
    if [ "${base^^}" = "${2^^}" ]; then
      echo "$entry"
      return 0
    fi
  done
  return 1
}

[ -n "$folder" ] && [ -d "$folder" ] || not_the_game
bin=$(find_name "$folder" BIN) && krnx=$(find_name "$bin" KRNX.EXE) && [ -f "$krnx" ] || not_the_game
image=
for name in KRANX.QDV KRANX.ISO KRANX.BIN KRANX.IMG; do
  if found=$(find_name "$folder" "$name") && [ -f "$found" ]; then
    image=$found
    break
  fi
done
[ -n "$image" ] || not_the_game
unreadable="The CD image $image cannot be read: it is not a CD image or it is damaged."

# A raw image (the sync pattern first) becomes a plain one in a temporary file:
# the 2048 user bytes from byte 16 of each 2352-byte sector.
plain=$image
if [ "$(head -c 12 "$image" | od -An -tx1 | tr -d ' \n')" = 00ffffffffffffffffffff00 ]; then
  plain=$(mktemp "${TMPDIR:-/tmp}/kranx-cd.XXXXXX")
  trap 'rm -f "$plain"' EXIT
  perl -e 'binmode STDIN; binmode STDOUT; $/ = \2352;
           while (my $sector = <STDIN>) { print substr($sector, 16, 2048) if length($sector) == 2352 }' \
    < "$image" > "$plain" || fail "$unreadable"
fi

# The CD's own (ISO 9660) names, as the program reads them: the version after
# ";" and trailing dots dropped, upper case.
listing=$(isoinfo -i "$plain" -f 2>/dev/null) || fail "$unreadable"
zuzi=
while IFS= read -r entry; do
  name=${entry%%;*}
  while [ "${name%.}" != "$name" ]; do name=${name%.}; done
  if [ "${name^^}" = /FMV/ZUZI.EXE ]; then
    zuzi=$entry
    break
  fi
done <<< "$listing"
[ -n "$zuzi" ] || fail "The CD image $image holds no FMV\\ZUZI.EXE."

krnx_digest=$(sha1sum < "$krnx" | cut -c1-40)
# (An image cut short after its directory lists the file but cannot give its bytes.)
zuzi_digest=$(isoinfo -i "$plain" -x "$zuzi" 2>/dev/null | sha1sum | cut -c1-40) \
  || fail "FMV\\ZUZI.EXE cannot be read from the CD image $image: the image is cut short or damaged."
echo "KRANX_KRNX_SHA1=$krnx_digest"
echo "KRANX_ZUZI_SHA1=$zuzi_digest"
