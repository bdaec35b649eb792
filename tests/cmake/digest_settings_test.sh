#!/bin/sh
# A malformed digest setting fails its configure with a clear message and is
# not kept in the cache: the next configure works again.
#   digest_settings_test.sh <cmake> <source folder> <work folder>
set -u
cmake=$1 source=$2 work=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1
if "$cmake" -S "$source" -B "$work" -G Ninja -DKRANX_TESTS=OFF -DKRANX_KRNX_SHA1=ABC123 >"$work/first.txt" 2>&1; then
  fail "a malformed digest was accepted"
fi
grep -q 'KRANX_KRNX_SHA1 must be 40 lower-case hexadecimal digits (got "ABC123"' "$work/first.txt" \
  || fail "no message for the malformed digest: $(cat "$work/first.txt")"
grep -qx 'KRANX_KRNX_SHA1:STRING=none' "$work/CMakeCache.txt" || fail "the malformed digest stayed in the cache"
"$cmake" -S "$source" -B "$work" >"$work/second.txt" 2>&1 || fail "the next configure failed: $(cat "$work/second.txt")"
digest=0123456789abcdef0123456789abcdef01234567
"$cmake" -S "$source" -B "$work" -DKRANX_ZUZI_SHA1=$digest >"$work/third.txt" 2>&1 || fail "a good digest was refused"
grep -qx "KRANX_ZUZI_SHA1:STRING=$digest" "$work/CMakeCache.txt" || fail "the good digest was not kept"
rm -rf "$work"
echo "digest settings: malformed value refused and reset, good value kept"
