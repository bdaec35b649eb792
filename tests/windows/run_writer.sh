# Sourced by the scripts that make files before the Windows-side run, with
# wine, writer and work set: runs the writer (under Wine, without a display)
# on a fresh work folder. Its wineserver must be gone before the next test's
# Wine starts, or that one would attach to this display-less session and
# could show no box.
#   run_writer <the writer's folder argument, inside $work>
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo true)
stop_wineserver() { "$wineserver" -k >/dev/null 2>&1; "$wineserver" -w >/dev/null 2>&1; }
stop_wineserver
trap stop_wineserver EXIT
run_writer() {
  rm -rf "$work" && mkdir -p "$1" || { echo "cannot make $work"; exit 1; }
  "$wine" "$writer" "$1" >/dev/null 2>&1 || { echo "the writer $writer failed"; exit 1; }
}
