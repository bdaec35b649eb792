#!/bin/sh
# Runs the fatal probe under Wine and checks what the Linux side sees:
# wine64's exit code 3, the log lines and the text of the fatal box.
#   run_fatal_probe.sh <xvfb-run> <wine64> <probe.exe> <work folder>
set -u
xvfb_run=$1 wine=$2 probe=$3 work=$4
mkdir -p "$work" && cd "$work" || exit 1
rm -f fatal.log box.txt
"$xvfb_run" -a "$wine" "$probe" fatal.log box.txt >/dev/null 2>&1
rc=$?
fail() { echo "FAIL: $*"; exit 1; }
[ "$rc" -eq 3 ] || fail "exit code $rc, expected 3"
grep -qx 'divide error (eax=00000010 edx=00000020)' fatal.log || fail "no divide error line in the log"
grep -qx '  eax=00000010 ebx=0000000b ecx=00000000 edx=00000020 esi=00000000 edi=00000000 ebp=00000000 esp=00007ff0' fatal.log \
  || fail "no register line in the log"
[ "$(cat box.txt)" = 'divide error (eax=00000010 edx=00000020)' ] || fail "box text was '$(cat box.txt 2>/dev/null)'"
echo "fatal probe: exit code 3, log and box as expected"
