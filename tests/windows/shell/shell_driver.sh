# What the drivers of the shell end to end share (sourced, with $wine set):
# the window title, no wine server left from another display (which would
# give this one's windows the other display's desktop: every run starts and
# ends with none running), the clock in milliseconds and the search for the
# main window.
title='Kranx Medley 64bit'
pid=
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo true)
stop_wineserver() { "$wineserver" -k >/dev/null 2>&1; "$wineserver" -w >/dev/null 2>&1; }
stop_wineserver
trap stop_wineserver EXIT
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# The id of the X window whose name matches, the largest when there are several
# (the main window rather than a box of the same title); waits up to $2 seconds.
find_window() {
  pattern=$1 seconds=${2:-30}
  end=$(( $(now_ms) + seconds * 1000 ))
  while [ "$(now_ms)" -lt "$end" ]; do
    best= best_area=0
    for id in $(xdotool search --name "$pattern" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
      area=$(( WIDTH * HEIGHT ))
      [ "$area" -gt "$best_area" ] && best=$id best_area=$area
    done
    [ -n "$best" ] && { echo "$best"; return 0; }
    sleep 0.2
  done
  return 1
}
