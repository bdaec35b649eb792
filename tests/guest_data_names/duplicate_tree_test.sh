#!/bin/sh
# guest_data_names fails on a tree where two headers name one address, and
# says which address and headers.
#   duplicate_tree_test.sh <guest_data_names> <tree>
set -u
out=$("$1" "$2" game)
rc=$?
[ "$rc" -eq 1 ] || { echo "FAIL: exit code $rc, expected 1: $out"; exit 1; }
echo "$out" | grep -q '^0x6335e4 is named in more than one header:' || { echo "FAIL: no report of 0x6335e4: $out"; exit 1; }
echo "$out" | grep -q 'game/main/movie_table.h:5 movie_words::game_clock' || { echo "FAIL: header not named: $out"; exit 1; }
echo "$out"
