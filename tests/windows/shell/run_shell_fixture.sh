#!/bin/sh
# Drives the shell fixture (the real Kranx64 shell with test programs in place
# of the game) under Wine on the virtual X display xvfb-run started, and checks
# what the Linux side sees: screenshots against pictures made by ImageMagick,
# keys and clicks sent with xdotool, the settings file, the exit codes, the
# intros played by the real video player before the game.
#   run_shell_fixture.sh <case> <wine64> <kranx_shell_fixture.exe> <kranx_shell_fixture_writer.exe> <work folder>
#                        <kranx_box_text.exe> <kranx_intro_fixture_writer.exe> <source folder>
# Cases: setup, picture, input, mouse_capture, menu_settings, start_options,
# read_only_folder, about_dark, exit_codes, start_up_errors, intros, first_run.
# Exit code 77: skipped.
set -u
case_name=$1 wine=$2 fixture=$3 writer=$4 work=$5 box_text=$6 intro_writer=$7 source=$8
game=$work/game
. "$(dirname "$0")/shell_driver.sh"
fail() {
  echo "FAIL ($case_name): $*"
  for log in "$work/$case_name"/*.log; do [ -f "$log" ] && { echo "--- $log"; cat "$log"; }; done
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}

# A fresh program folder holding the fixture as Kranx64.exe.
new_program_folder() {
  prog=$work/$case_name/$1
  rm -rf "$prog" && mkdir -p "$prog" && cp "$fixture" "$prog/Kranx64.exe" || fail "cannot make $prog"
}

# Starts the program of $prog from the case folder with the arguments given.
start() {
  (cd "$work/$case_name" && exec "$wine" "$prog/Kranx64.exe" "$@" >/dev/null 2>&1) &
  pid=$!
}

main_window() { find_window "^$title( –.*)?\$" "${1:-30}" || fail "no main window"; }

# Waits at most $1 seconds for the program to end; its exit code in $rc.
finish_within() {
  end=$(( $(now_ms) + $1 * 1000 ))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$(now_ms)" -lt "$end" ] || fail "still running after $1 s"
    sleep 0.1
  done
  wait "$pid"
  rc=$?
  pid=
}

# Gives the window the keyboard focus and types the xdotool key names.
keys() {
  window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --delay 60 "$@"
}

# Closes the main window with Alt+F4 and expects exit code 0 within $2 seconds.
close_and_expect_0() {
  keys "$1" alt+F4
  finish_within "$2"
  [ "$rc" -eq 0 ] || fail "exit code $rc after closing the window, expected 0"
}

# Pictures made by ImageMagick from the test picture: scaled to $1 x $2 (whole
# pixels, no smoothing) and placed at +$5+$6 on black of $3 x $4.
expected_picture() {
  out=$work/$case_name/expected-$1x$2-$3x$4.png
  [ -f "$work/reference.png" ] || eval "convert $(cat "$game/picture.txt") PNG24:$work/reference.png"
  convert -size "$3x$4" xc:black \( "$work/reference.png" -filter point -resize "$1x$2!" \) \
    -geometry "+$5+$6" -composite PNG24:"$out"
  echo "$out"
}

# Screenshots the window (or the root) until it differs from the expected
# picture in at most $3 pixels; up to $4 ms (5 seconds). Then $unseen_ms is
# when the last screenshot that did not show it was begun (the one before
# this call's first, which showed the picture the call before waited for):
# the picture came after it.
last_shot_ms=0
expect_screen() {
  window=$1 expected=$2 allowed=$3
  shot=$work/$case_name/shot.png
  end=$(( $(now_ms) + ${4:-5000} ))
  unseen_ms=$last_shot_ms
  while :; do
    last_shot_ms=$(now_ms)
    import -window "$window" PNG24:"$shot" 2>/dev/null
    differing=$(compare -metric AE "$shot" "$expected" null: 2>&1)
    case $differing in *[!0-9]*|'') differing=999999999 ;; esac
    [ "$differing" -le "$allowed" ] && return 0
    unseen_ms=$last_shot_ms
    [ "$(now_ms)" -lt "$end" ] || break
    sleep 0.2
  done
  cp "$shot" "$work/$case_name/failed-$(basename "$expected")"
  fail "screen differs from $(basename "$expected") in $differing pixels (allowed $allowed)"
}

setting() { sed -n "s/^$1=\\(.*\\)\\r\$/\\1/p" "$2"; }
expect_setting() {
  value=$(setting "$1" "$3")
  [ "$value" = "$2" ] || fail "$1 in $3 is '$value', expected '$2'"
}

local_app_data() {
  for folder in "$WINEPREFIX"/drive_c/users/*/AppData/Local; do echo "$folder"; return; done
}

# ---- the cases ---------------------------------------------------------------

# The game folder: the test programs as LE files and a CD image made with
# genisoimage; a second folder without the CD image, a third whose CD image
# is 1 MB of random bytes, a fourth with QUIT.EXE as the game; the intros' folder, the drawing program as the game
# and a CD image made with xorriso holding the player's test image and the
# intros (LOGO2's sound a tone made by sox).
case_setup() {
  rm -rf "$work" && mkdir -p "$work/cd/FMV" "$work/nocd/BIN" "$work/badcd/BIN" || fail "cannot make $work"
  "$wine" "$writer" "$game" >/dev/null 2>&1 || fail "the fixture writer failed"
  echo "the shell fixture's CD" > "$work/cd/FMV/README.TXT"
  genisoimage -quiet -o "$game/KRANX.QDV" "$work/cd" || fail "genisoimage failed"
  cp "$game/BIN/KRNX.EXE" "$work/nocd/BIN/KRNX.EXE"
  # QUIT.EXE as the game (the fixture takes it for the game with KRANX_FIXTURE_GAME=QUIT.EXE).
  mkdir -p "$work/quitgame/BIN" && cp "$game/BIN/QUIT.EXE" "$work/quitgame/BIN/KRNX.EXE" \
    && cp "$game/KRANX.QDV" "$work/quitgame/KRANX.QDV" || fail "cannot make $work/quitgame"
  cp "$game/BIN/KRNX.EXE" "$work/badcd/BIN/KRNX.EXE"
  head -c 1048576 /dev/urandom > "$work/badcd/KRANX.QDV" || fail "cannot write the random CD image"
  # The tone as intro_tone_command in tests/player/intros/intro_movies.cpp makes it.
  sox -D -r 22050 -n -r 22050 -b 8 -e unsigned-integer -c 1 -t raw "$work/intro-tone.raw" synth 52920s sine 440 0 25 \
    vol 0.8 || fail "sox failed"
  "$wine" "$intro_writer" "$work/introgame" "$work/intro-tone.raw" >/dev/null 2>&1 || fail "the intro writer failed"
  xorriso -no_rc -outdev "$work/introgame/KRANX.ISO" -map "$work/introgame/disc" / -commit >/dev/null 2>&1 \
    || fail "xorriso failed"
  echo "game folder ready in $game"
}

# The picture in the window and full screen, with and without 4:3.
case_picture() {
  new_program_folder prog
  start --game-dir ../game --start 'C:\BIN\DRAW.EXE' --log draw.log
  w=$(main_window)
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$WIDTH" = 960 ] && [ "$HEIGHT" = 720 ] || fail "client area ${WIDTH}x$HEIGHT, expected 960x720"
  # Edges of the picture land on whole pixels; the 4:3 stretch may round an
  # edge row differently than ImageMagick, so a row of slack there.
  expect_screen "$w" "$(expected_picture 960 720 960 720 0 0)" 8000
  keys "$w" alt+a
  expect_screen "$w" "$(expected_picture 960 600 960 720 0 60)" 0
  keys "$w" alt+Return
  expect_screen root "$(expected_picture 1280 800 1280 1024 0 112)" 0
  keys "$w" alt+a
  expect_screen root "$(expected_picture 1280 960 1280 1024 0 32)" 10000
  keys "$w" alt+Return
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$WIDTH" = 960 ] && [ "$HEIGHT" = 720 ] || fail "back from full screen at ${WIDTH}x$HEIGHT"
  expect_screen "$w" "$(expected_picture 960 720 960 720 0 0)" 8000
  close_and_expect_0 "$w" 5
  expect_setting aspect43 1 "$prog/Kranx64.ini"
  echo "picture: window, letterbox and full screen as expected"
}

# Starts a recording program ($1, log $2) in a fresh program folder and waits
# until it is ready: $w the main window, $record what the guest has seen.
start_recorder() {
  new_program_folder prog
  start --game-dir ../game --start "C:\\BIN\\$1" --log "$2"
  w=$(main_window)
  record=$prog/Save/INPUT.TXT
  end=$(( $(now_ms) + 10000 ))
  until grep -q ready "$record" 2>/dev/null; do
    [ "$(now_ms)" -lt "$end" ] || fail "$1 did not start"
    sleep 0.1
  done
}

# Keys and clicks reach the guest's handlers in order.
case_input() {
  start_recorder INPUT.EXE input.log
  keys "$w" a b Return Up
  xdotool keydown Alt_L keydown x keyup x keyup Alt_L
  keys "$w" Num_Lock Num_Lock
  xdotool mousemove --window "$w" 480 360 click 1 click 3
  sleep 1
  close_and_expect_0 "$w" 5
  grep '^key' "$record" | tr '\n' ' ' > "$work/$case_name/keys.txt"
  expected='key 1e key 9e key 30 key b0 key 1c key 9c key e0 key 48 key e0 key c8 key 38 key 2d key ad key b8 key 45 key c5 key 45 key c5 '
  [ "$(cat "$work/$case_name/keys.txt")" = "$expected" ] || fail "keys: $(cat "$work/$case_name/keys.txt")"
  # The mouse: a move, then the left and the right button pressed and released
  # (with the moves the clicks bring left out).
  grep '^mouse' "$record" | awk '$2 != "01" || !moved { print $2, $3; if ($2 == "01") moved = 1 }' \
    | tr '\n' ' ' > "$work/$case_name/mouse.txt"
  [ "$(cat "$work/$case_name/mouse.txt")" = "01 0 02 1 04 0 08 2 10 0 " ] \
    || fail "mouse events: $(cat "$work/$case_name/mouse.txt")"
  # The pointer went to the middle of the picture (range 0-639 x 0-199).
  grep '^mouse 02' "$record" | awk '{ if ($4 < 300 || $4 > 340 || $5 < 90 || $5 > 110) exit 1 }' \
    || fail "click position: $(grep '^mouse 02' "$record")"
  echo "input: keys and clicks arrived in order"
}

# A guest that reads relative motion: the window captures the mouse, Ctrl+F10
# releases it, a right click then does nothing and a left click takes it back,
# neither reaching the guest.
expect_title() {
  end=$(( $(now_ms) + 5000 ))
  until [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; do
    [ "$(now_ms)" -lt "$end" ] || fail "title '$(xdotool getwindowname "$1")', expected '$2'"
    sleep 0.1
  done
}

case_mouse_capture() {
  start_recorder RELATIVE.EXE capture.log
  xdotool windowfocus --sync "$w"
  expect_title "$w" "$title – Ctrl+F10 releases the mouse"
  xdotool mousemove_relative -- 40 -20
  sleep 0.5
  grep -q '^mouse 01' "$record" || fail "no relative motion reached the guest"
  keys "$w" ctrl+F10
  expect_title "$w" "$title – click the picture to play"
  before=$(grep -c '^mouse 0[2-9a-f]\|^mouse 1' "$record")
  xdotool mousemove --window "$w" 480 360 click 3
  sleep 0.3
  expect_title "$w" "$title – click the picture to play"
  xdotool click 1
  expect_title "$w" "$title – Ctrl+F10 releases the mouse"
  sleep 0.3
  [ "$(grep -c '^mouse 0[2-9a-f]\|^mouse 1' "$record")" = "$before" ] || fail "a click reached the guest while released"
  close_and_expect_0 "$w" 5
  echo "mouse capture: captured, released with Ctrl+F10, taken back with a left click"
}

# The system menu and the Alt keys switch, the settings file says so, and the
# next start reads it back.
case_menu_settings() {
  new_program_folder prog
  start --game-dir ../game --start 'C:\BIN\DRAW.EXE' --log menu.log
  w=$(main_window)
  expect_screen "$w" "$(expected_picture 960 720 960 720 0 0)" 8000
  keys "$w" alt+space
  sleep 0.5
  keys "$w" 4  # "&4:3 aspect correction"
  expect_screen "$w" "$(expected_picture 960 600 960 720 0 60)" 0
  expect_setting aspect43 0 "$prog/Kranx64.ini"
  keys "$w" alt+s
  sleep 0.3
  expect_setting crt 1 "$prog/Kranx64.ini"
  # The scanlines change every pixel of a tall picture: off again for the
  # full-screen comparison with the plainly stretched picture.
  keys "$w" alt+s
  sleep 0.3
  expect_setting crt 0 "$prog/Kranx64.ini"
  keys "$w" alt+space
  sleep 0.5
  keys "$w" f  # "&Full screen"
  expect_screen root "$(expected_picture 1280 800 1280 1024 0 112)" 0
  close_and_expect_0 "$w" 5
  [ -d "$prog/Save" ] || fail "no Save folder beside the program"

  start --game-dir ../game --start 'C:\BIN\DRAW.EXE' --log menu2.log
  w=$(main_window)
  expect_screen "$w" "$(expected_picture 960 600 960 720 0 60)" 0
  close_and_expect_0 "$w" 5
  echo "menu and settings: toggled, written and read back"
}

# The start options override the settings file for one run and leave it as it was.
case_start_options() {
  new_program_folder prog
  printf '[video]\r\ncrt=0\r\naspect43=0\r\n' > "$prog/Kranx64.ini"
  start --game-dir ../game --start 'C:\BIN\DRAW.EXE' --aspect 4:3 --fullscreen --log options.log
  w=$(main_window)
  expect_screen root "$(expected_picture 1280 960 1280 1024 0 32)" 10000
  close_and_expect_0 "$w" 5
  printf '[video]\r\ncrt=0\r\naspect43=1\r\n' > "$prog/Kranx64.ini"
  start --game-dir ../game --start 'C:\BIN\DRAW.EXE' --aspect Square --log options2.log
  w=$(main_window)
  expect_screen "$w" "$(expected_picture 960 600 960 720 0 60)" 0
  close_and_expect_0 "$w" 5
  [ "$(cat "$prog/Kranx64.ini")" = "$(printf '[video]\r\ncrt=0\r\naspect43=1\r')" ] \
    || fail "the options changed the settings file: $(cat "$prog/Kranx64.ini")"
  echo "start options: --aspect and --fullscreen for this run only"
}

# A program folder that cannot be written: settings and saves go to the local
# application-data folder.
case_read_only_folder() {
  new_program_folder prog
  local_folder=$(local_app_data)/Kranx64
  rm -rf "$local_folder"
  chmod 555 "$prog"
  immutable=
  if touch "$prog/probe" 2>/dev/null; then
    rm -f "$prog/probe"
    chattr +i "$prog" 2>/dev/null && immutable=1
    if touch "$prog/probe" 2>/dev/null; then
      rm -f "$prog/probe"
      [ -n "$immutable" ] && chattr -i "$prog"
      chmod 755 "$prog"
      echo "SKIP: cannot make a folder read-only here"
      exit 77
    fi
  fi
  start --game-dir ../game --start 'C:\BIN\DRAW.EXE' --log readonly.log
  w=$(main_window)
  keys "$w" alt+a
  sleep 0.5
  close_and_expect_0 "$w" 5
  [ -n "$immutable" ] && chattr -i "$prog"
  chmod 755 "$prog"
  [ ! -e "$prog/Kranx64.ini" ] && [ ! -e "$prog/Save" ] || fail "wrote into the read-only program folder"
  [ -f "$local_folder/Kranx64.ini" ] || fail "no settings file in $local_folder"
  expect_setting aspect43 0 "$local_folder/Kranx64.ini"
  rm -rf "$local_folder"
  echo "read-only program folder: settings and saves under the local application data"
}

pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }

# The About box opens from the system menu, pauses the guest, closes with
# Escape, and follows the app theme.
about_box_run() {
  start --game-dir ../game --start 'C:\BIN\ANIMATE.EXE' --log "about-$1.log"
  w=$(main_window)
  sleep 0.5
  keys "$w" alt+space
  sleep 0.5
  keys "$w" Up Return  # the last item, "&About Kranx Medley 64bit…" (Wine has an "&About Wine" of its own)
  box=$(find_window '^About Kranx Medley 64bit v1.0.0$' 10) || fail "no About box"
  sleep 0.5
  import -window "$box" PNG24:"$work/$case_name/about-$1.png"
  background=$(pixel "$work/$case_name/about-$1.png" 3 3)
  # While the box is open the guest stands still.
  import -window "$w" PNG24:"$work/$case_name/paused-a.png"
  sleep 0.4
  import -window "$w" PNG24:"$work/$case_name/paused-b.png"
  [ "$(compare -metric AE "$work/$case_name/paused-a.png" "$work/$case_name/paused-b.png" null: 2>&1)" = 0 ] \
    || fail "the guest ran on while the About box was open"
  keys "$box" Escape
  # (Without a window manager Wine takes a moment to withdraw a window.)
  end=$(( $(now_ms) + 5000 ))
  while [ -n "$(xdotool search --onlyvisible --name '^About Kranx Medley 64bit' 2>/dev/null)" ]; do
    [ "$(now_ms)" -lt "$end" ] || fail "Escape left the About box open"
    sleep 0.1
  done
  # And runs again once it is closed.
  end=$(( $(now_ms) + 3000 ))
  while :; do
    import -window "$w" PNG24:"$work/$case_name/running.png"
    [ "$(compare -metric AE "$work/$case_name/paused-b.png" "$work/$case_name/running.png" null: 2>&1)" != 0 ] && break
    [ "$(now_ms)" -lt "$end" ] || fail "the guest did not resume after the About box"
    sleep 0.1
  done
  close_and_expect_0 "$w" 5
}

case_about_dark() {
  personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
  new_program_folder prog
  "$wine" reg delete "$personalize" /v AppsUseLightTheme /f >/dev/null 2>&1
  about_box_run light
  light=$background
  "$wine" reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d 0 /f >/dev/null 2>&1 \
    || fail "wine reg add failed"
  about_box_run dark
  dark=$background
  "$wine" reg delete "$personalize" /v AppsUseLightTheme /f >/dev/null 2>&1
  [ "$dark" = "srgb(32,32,32)" ] || fail "dark About box background is $dark"
  [ "$light" != "$dark" ] || fail "light About box background is $light too"
  echo "About box: paused the guest, closed with Escape, light $light and dark $dark"
}

# Box text of a small window of the shell's title: dismissed with Return.
dismiss_box() {
  box=$(find_window "$1" 20) || fail "no box '$1'"
  sleep 0.3
  keys "$box" Return
}

# Waits up to $1 seconds for a box of the shell's title whose text holds $2
# (a fixed string).
expect_box_text() {
  end=$(( $(now_ms) + $1 * 1000 ))
  until "$wine" "$box_text" "$title" 2>/dev/null | tr -d '\r' > "$work/$case_name/box.txt" \
      && grep -qF -- "$2" "$work/$case_name/box.txt"; do
    [ "$(now_ms)" -lt "$end" ] || fail "no box with '$2' (last box text: '$(cat "$work/$case_name/box.txt")')"
    sleep 0.2
  done
}

# The fatal box: a visible window of the shell's title smaller than the main
# window; dismissed with Return.
dismiss_fatal_box() {
  box=
  end=$(( $(now_ms) + $1 * 1000 ))
  while [ -z "$box" ]; do
    for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
      [ "$WIDTH" -lt 900 ] && box=$id
    done
    [ -n "$box" ] || { [ "$(now_ms)" -lt "$end" ] || fail "no fatal box"; sleep 0.2; }
  done
  sleep 0.3
  keys "$box" Return
}

case_exit_codes() {
  new_program_folder prog
  start --game-dir ../game --start 'C:\BIN\ENDS.EXE' --log ends.log
  finish_within 20
  [ "$rc" -eq 0 ] || fail "exit code $rc after the program ended, expected 0"

  # A guest that ends as soon as it sees the quit flag: the process ends at once.
  start --game-dir ../game --start 'C:\BIN\FOREVER.EXE' --log forever.log
  w=$(main_window)
  xdotool windowfocus --sync "$w" 2>/dev/null
  t0=$(now_ms)
  xdotool key alt+F4
  finish_within 3
  closed=$(( $(now_ms) - t0 ))
  [ "$rc" -eq 0 ] || fail "exit code $rc after closing the window, expected 0"
  [ "$closed" -le 500 ] || fail "FOREVER.EXE ended $closed ms after Alt+F4, expected at most 500"
  echo "closed FOREVER.EXE in $closed ms"

  start --game-dir ../game --start 'C:\BIN\STUCK.EXE' --log stuck.log
  w=$(main_window)
  sleep 0.5
  t0=$(now_ms)
  close_and_expect_0 "$w" 12
  echo "closed STUCK.EXE in $(( $(now_ms) - t0 )) ms"

  start --game-dir ../game --start 'C:\BIN\FATAL.EXE' --log fatal.log
  dismiss_fatal_box 20
  finish_within 10
  [ "$rc" -eq 3 ] || fail "exit code $rc after a fatal error, expected 3"
  grep -q 'divide error' "$work/$case_name/fatal.log" || fail "no divide error in the log"

  # A fatal error after the window is gone still shows its box and ends with 3.
  start --game-dir ../game --start 'C:\BIN\LATE.EXE' --log late.log
  w=$(main_window)
  keys "$w" alt+F4
  dismiss_fatal_box 15
  finish_within 10
  [ "$rc" -eq 3 ] || fail "exit code $rc after a fatal error behind the closed window, expected 3"
  grep -q 'divide error' "$work/$case_name/late.log" || fail "the late fatal error is not in the log"

  # The game's own quit returns from main with the count of its closing line
  # ("0"): no box, and the process ends with 0.
  export KRANX_FIXTURE_GAME=QUIT.EXE
  start --game-dir ../quitgame --no-intro --log quit.log
  finish_within 20
  [ "$rc" -eq 0 ] || fail "exit code $rc after the game's own quit, expected 0"
  grep -q 'KRNX.EXE exited with 2' "$work/$case_name/quit.log" || fail "the game did not end through its main"
  # The game run as the start command ends its own quit the same way.
  start --game-dir ../quitgame --start 'C:\BIN\KRNX.EXE' --log quit-game-start.log
  finish_within 20
  unset KRANX_FIXTURE_GAME
  [ "$rc" -eq 0 ] || fail "exit code $rc after the game's own quit under --start, expected 0"
  grep -q 'KRNX.EXE exited with 2' "$work/$case_name/quit-game-start.log" || fail "the game did not end through its main"
  # Another program run as a start command ends with its status, its line in the box.
  start --game-dir ../game --start 'C:\BIN\QUIT.EXE' --log quit-start.log
  expect_box_text 20 '0'
  [ "$(cat "$work/$case_name/box.txt")" = 0 ] || fail "the box says '$(cat "$work/$case_name/box.txt")', expected '0'"
  dismiss_fatal_box 10
  finish_within 10
  [ "$rc" -eq 2 ] || fail "exit code $rc after QUIT.EXE as a start command, expected its status 2"

  # A start command ends with its program's status: the video player on a film
  # the CD does not hold says so in the box (and the log), then 1.
  start --game-dir ../introgame --start 'D:\FMV\ZUZI.EXE /modex D:\FMV\X.AVI' --log film.log
  expect_box_text 20 'cannot play the movie'
  dismiss_fatal_box 10
  finish_within 10
  [ "$rc" -eq 1 ] || fail "exit code $rc after the player refused the film, expected its status 1"
  grep -q 'ZUZI.EXE exited with 1' "$work/$case_name/film.log" || fail "the player did not end with 1"
  grep -qx 'cannot play the movie' "$work/$case_name/film.log" || fail "the box's text is not in film.log"

  # A game that gives up from inside after printing: its lines in the box (and
  # the log), then its status.
  start --game-dir ../game --start 'C:\BIN\NOMOUSE.EXE' --log nomouse.log
  expect_box_text 20 'no mouse driver found'
  grep -qF 'Kranx Medley' "$work/$case_name/box.txt" || fail "the box lacks the game's first line: $(cat "$work/$case_name/box.txt")"
  dismiss_fatal_box 10
  finish_within 10
  [ "$rc" -eq 2 ] || fail "exit code $rc after the game gave up, expected its status 2"
  [ "$(grep -c '^no mouse driver found' "$work/$case_name/nomouse.log")" -ge 2 ] \
    || fail "the box's text is not in the log"
  echo "exit codes: 0 at the end, 0 after closing (running and stuck), 3 after a fatal error," \
    "0 after the game's own quit (2 with its line as a start command), 2 with its box after it gave up," \
    "1 with its box from the player on a missing film"
}

# Start-up troubles: the folder picker, a folder without the CD image, a log
# file that cannot be made.
case_start_up_errors() {
  new_program_folder prog
  # No game folder anywhere (a misspelt option is no game folder): the folder
  # picker; cancelled, the program ends with 1. The log names each argument
  # it ignored and why it ended.
  start --gamedir ../game --start 'C:\BIN\ENDS.EXE' --log picker.log
  picker=$(find_window '^Choose the Kranx Medley folder' 30) || fail "no folder picker"
  sleep 0.5
  keys "$picker" Escape
  finish_within 10
  [ "$rc" -eq 1 ] || fail "exit code $rc after cancelling the picker, expected 1"
  printf '%s\n' 'ignored the argument "--gamedir": it is not an option of this program' \
    'ignored the argument "../game": it is not an option of this program' \
    'no game folder was found or chosen: the program ends' > "$work/$case_name/picker.expected"
  tr -d '\r' < "$work/$case_name/picker.log" | cmp -s - "$work/$case_name/picker.expected" \
    || fail "the log after the cancelled picker: $(cat "$work/$case_name/picker.log")"

  # A game folder without the CD image, and an empty one: the error box names
  # the folder it looked in (and the log holds its text), then 1.
  mkdir -p "$work/empty"
  for folder in ../nocd ../empty; do
    log=$(basename "$folder").log
    start --game-dir "$folder" --log "$log"
    words="BIN\\KRNX.EXE and the CD image KRANX.QDV were not both found in the game folder \"$folder\"."
    expect_box_text 20 "$words"
    dismiss_box "^$title\$"
    finish_within 10
    [ "$rc" -eq 1 ] || fail "exit code $rc for the folder $folder, expected 1"
    grep -qxF "$words" "$work/$case_name/$log" || fail "the box's text is not in $log: $(cat "$work/$case_name/$log")"
  done

  # A CD image that cannot be read: the box names it (and the log), then 1.
  start --game-dir ../badcd --start 'C:\BIN\ENDS.EXE' --log badcd.log
  expect_box_text 20 'The CD image ../badcd/KRANX.QDV cannot be read'
  dismiss_fatal_box 10
  finish_within 10
  [ "$rc" -eq 1 ] || fail "exit code $rc for an unreadable CD image, expected 1"
  grep -q '^The CD image ../badcd/KRANX.QDV cannot be read' "$work/$case_name/badcd.log" \
    || fail "the box's text is not in badcd.log"

  # A start command that names no program: the box names the command, then 1.
  start --game-dir ../game --start 'C:\BIN\NOPE.EXE' --log nope.log
  expect_box_text 20 'The start command "C:\BIN\NOPE.EXE" names no program'
  dismiss_fatal_box 10
  finish_within 10
  [ "$rc" -eq 1 ] || fail "exit code $rc for a start command without a program, expected 1"

  # A log file that cannot be created: a warning, and the program runs on.
  start --game-dir ../game --start 'C:\BIN\ENDS.EXE' --log 'no such folder/x.log'
  dismiss_box "^$title\$"
  finish_within 20
  [ "$rc" -eq 0 ] || fail "exit code $rc after the log warning, expected 0"
  echo "start-up errors: 1 after the picker, the missing and the unreadable CD image and an unknown start command," \
    "0 after the log warning"
}

# An intro's last screen as the window shows it without the 4:3 stretch:
# scaled by 3 and letterboxed in 960 x 720.
expected_intro() {
  out=$work/$case_name/expected-$1.png
  convert -size 960x720 xc:black \( "$work/introgame/$1.png" -filter point -resize '960x600!' \) -geometry +0+60 \
    -composite PNG24:"$out"
  echo "$out"
}

# Sets $held to how long intro $1 holds its last picture, in ms (the intro
# writer's holds.txt).
intro_hold() {
  held=$(tr -d '\r' < "$work/introgame/holds.txt" | sed -n "s/^$1 \([0-9][0-9]*\)\$/\1/p")
  [ -n "$held" ] || fail "no hold of $1 in $work/introgame/holds.txt"
  held=$(( held * 1000 ))
}

# The programs the log says were run and how each ended, one line each.
runs_in_log() { tr -d '\r' < "$1" | grep '^run \| exited with '; }

# Screenshots the window until it differs from the picture; fails after $3 ms.
expect_screen_change() {
  window=$1 picture=$2
  shot=$work/$case_name/shot.png
  end=$(( $(now_ms) + $3 ))
  while :; do
    import -window "$window" PNG24:"$shot" 2>/dev/null
    differing=$(compare -metric AE "$shot" "$picture" null: 2>&1)
    case $differing in *[!0-9]*|'') differing=0 ;; esac
    [ "$differing" -gt 0 ] && return 0
    [ "$(now_ms)" -lt "$end" ] || fail "the screen still shows $(basename "$picture") after $3 ms"
    sleep 0.05
  done
}

# The start-up without a start command: the four intros, each seen on its last
# picture, Escape during the second's held picture ending it at once and
# starting the third, then the game (the drawing program).
case_intros() {
  new_program_folder prog
  start --game-dir ../introgame --aspect Square --log intros.log
  w=$(main_window)
  expect_screen "$w" "$(expected_intro LOGO2)" 0 15000
  second=$(expected_intro LOGO1)
  intro_hold LOGO1
  expect_screen "$w" "$second" 0 10000
  # LOGO1's picture came after $unseen_ms; unstopped, it stays on the screen
  # for its hold from then on. Escape must end it 2 s before the hold could:
  # a picture still there by then has not been ended by Escape.
  seen=$(( $(now_ms) - unseen_ms ))
  stopped_by=$(( unseen_ms + held - 2000 ))
  keys "$w" Escape
  pressed=$(now_ms)
  [ "$pressed" -lt "$stopped_by" ] \
    || fail "Escape went $(( pressed - unseen_ms )) ms after LOGO1's picture could first show, too late to tell"
  expect_screen_change "$w" "$second" $(( stopped_by - pressed ))
  left=$(( $(now_ms) - pressed ))
  spare=$(( stopped_by - $(now_ms) ))
  expect_screen "$w" "$(expected_intro CINADD)" 0 10000
  third=$(( $(now_ms) - pressed ))
  expect_screen "$w" "$(expected_intro ARMUP)" 0 10000
  expect_screen "$w" "$(expected_picture 960 600 960 720 0 60)" 0 10000
  close_and_expect_0 "$w" 5
  # Escape stopped LOGO1's player (status 2) and no other.
  printf '%s\n' 'run D:\FMV\ZUZI.EXE  /modex D:\FMV\LOGO2.AVI' 'D:\FMV\ZUZI.EXE exited with 0' \
    'run D:\FMV\ZUZI.EXE  /modex D:\FMV\LOGO1.AVI' 'D:\FMV\ZUZI.EXE exited with 2' \
    'run D:\FMV\ZUZI.EXE  /modex D:\FMV\CINADD.AVI' 'D:\FMV\ZUZI.EXE exited with 0' \
    'run D:\FMV\ZUZI.EXE  /modex D:\FMV\ARMUP.AVI' 'D:\FMV\ZUZI.EXE exited with 0' \
    'run C:\BIN\KRNX.EXE ' 'C:\BIN\KRNX.EXE exited with 0' > "$work/$case_name/runs.expected"
  runs_in_log "$work/$case_name/intros.log" | cmp -s - "$work/$case_name/runs.expected" \
    || fail "the runs in intros.log: $(runs_in_log "$work/$case_name/intros.log")"
  echo "intros: LOGO2, LOGO1 seen within $seen ms of its picture, left $left ms after Escape ($spare ms before" \
    "its hold could end), CINADD $third ms after, ARMUP, then the game"
}

# The first run with a user's copy: a copy of the intros' folder with the
# names in other cases and the CD image as raw 2352-byte sectors stands for
# it. The program holding no digests says so and what to do; the digests
# step of scripts/run.sh --digests-from-copy takes them from the copy (and
# names what it cannot read on a copy whose CD image fails it); with
# them the intros and the game run; run.sh gives a folder without the game
# the program's own words.
# The digests step of run.sh on folder $1 ends with 1, its only words $2.
expect_digests_refused() {
  said=$("$source/scripts/digests-of-copy.sh" "$1" 2>&1)
  step_rc=$?
  [ "$step_rc" -eq 1 ] && [ "$said" = "$2" ] \
    || fail "the digests step on $1 ended with $step_rc saying '$said', expected 1 and '$2'"
}

case_first_run() {
  new_program_folder prog
  copy=$work/$case_name/copy
  mkdir -p "$copy/bin" && cp "$work/introgame/BIN/KRNX.EXE" "$copy/bin/krnx.exe" || fail "cannot make the copy"
  perl -e 'binmode STDIN; binmode STDOUT; $/ = \2048;
           while (my $s = <STDIN>) { print "\0" . ("\xff" x 10) . "\0" . pack("C4", 0, 2, 0, 1) . $s . ("\0" x 288) }' \
    < "$work/introgame/KRANX.ISO" > "$copy/Kranx.Bin" || fail "cannot write the raw CD image"
  krnx=$(sha1sum < "$copy/bin/krnx.exe" | cut -c1-40)
  zuzi=$(sha1sum < "$work/introgame/disc/FMV/ZUZI.EXE" | cut -c1-40)
  digests=$("$source/scripts/digests-of-copy.sh" "$copy") || fail "the digests step failed on the copy"
  [ "$digests" = "$(printf 'KRANX_KRNX_SHA1=%s\nKRANX_ZUZI_SHA1=%s' "$krnx" "$zuzi")" ] \
    || fail "the digests step gave '$digests', expected KRNX.EXE $krnx and ZUZI.EXE $zuzi"

  # Copies whose CD image cannot give FMV\ZUZI.EXE, one cut short after its
  # directory and one made without it: the step names the file, prints no
  # digests and ends with 1.
  broken=$work/$case_name/broken
  mkdir -p "$broken/cut/BIN" "$broken/noplayer/BIN" || fail "cannot make $broken"
  cp "$copy/bin/krnx.exe" "$broken/cut/BIN/KRNX.EXE" && cp "$copy/bin/krnx.exe" "$broken/noplayer/BIN/KRNX.EXE" \
    || fail "cannot copy KRNX.EXE"
  sector=$(isoinfo -i "$work/introgame/KRANX.ISO" -l | sed -n 's/.*\[ *\([0-9]*\) [0-9]*\] *ZUZI\.EXE;1 *$/\1/p')
  [ -n "$sector" ] || fail "no ZUZI.EXE in the listing of the intros' CD image"
  head -c $(( sector * 2048 )) "$work/introgame/KRANX.ISO" > "$broken/cut/KRANX.ISO"
  xorriso -no_rc -outdev "$broken/noplayer/KRANX.ISO" -map "$work/cd" / -commit >/dev/null 2>&1 \
    || fail "xorriso failed"
  expect_digests_refused "$broken/cut" \
    "FMV\\ZUZI.EXE cannot be read from the CD image $broken/cut/KRANX.ISO: the image is cut short or damaged."
  expect_digests_refused "$broken/noplayer" "The CD image $broken/noplayer/KRANX.ISO holds no FMV\\ZUZI.EXE."

  # A build without digests: the first program it meets, the first intro's
  # player, stops with the box that says what to do; the log says it too.
  export KRANX_KRNX_SHA1=none KRANX_ZUZI_SHA1=none
  start --game-dir copy --log none.log
  unset KRANX_KRNX_SHA1 KRANX_ZUZI_SHA1
  expect_box_text 20 'This build of Kranx Medley 64bit holds no digest of ZUZI.EXE'
  for words in "(SHA-1 $zuzi)" 'If it is your own copy of the game' './scripts/run.sh --game-dir <game folder> --digests-from-copy'; do
    grep -qF -- "$words" "$work/$case_name/box.txt" || fail "the box lacks '$words': $(cat "$work/$case_name/box.txt")"
  done
  grep -q 'expected none' "$work/$case_name/box.txt" && fail "the box still says 'expected none'"
  dismiss_fatal_box 10
  finish_within 10
  [ "$rc" -eq 3 ] || fail "exit code $rc without digests, expected 3"
  grep -qxF "$(cat "$work/$case_name/box.txt")" "$work/$case_name/none.log" || fail "the box's text is not in none.log"

  # Built with the digests the step took: the intros play, their holds about
  # 25 s in all, then the game.
  holds=0
  for intro in LOGO2 LOGO1 CINADD ARMUP; do intro_hold "$intro" && holds=$(( holds + held )); done
  for line in $digests; do export "$line"; done
  start --game-dir copy --aspect Square --log digests.log
  unset KRANX_KRNX_SHA1 KRANX_ZUZI_SHA1
  w=$(main_window)
  expect_screen "$w" "$(expected_intro LOGO2)" 0 15000
  expect_screen "$w" "$(expected_picture 960 600 960 720 0 60)" 0 $(( holds + 35000 ))
  close_and_expect_0 "$w" 5
  for program in 'D:\FMV\ZUZI.EXE exited with 0' 'run C:\BIN\KRNX.EXE'; do
    grep -qF "$program" "$work/$case_name/digests.log" || fail "no '$program' in digests.log"
  done

  run_out=$work/$case_name/run.out
  # run.sh: the option wants the copy's folder; a folder without the game gets
  # the words of the program's own box for it, exit 1, and nothing is built.
  "$source/scripts/run.sh" --digests-from-copy > "$run_out" 2>&1 && fail "run.sh without --game-dir went on"
  grep -q -- '--digests-from-copy takes the digests of the copy that --game-dir names' "$run_out" \
    || fail "run.sh without --game-dir: $(cat "$run_out")"
  start --game-dir "$work/nocd"
  expect_box_text 20 'were not both found in the game folder'
  dismiss_box "^$title\$"
  finish_within 10
  # (Its own save folder: without one, run.sh would take the user's and move
  # the saves of the source tree's build folder there.)
  "$source/scripts/run.sh" --game-dir "$work/nocd" --user-dir "$work/$case_name/save" --digests-from-copy \
    > "$run_out" 2>&1
  run_rc=$?
  [ "$run_rc" -eq 1 ] || fail "run.sh on a folder without the game ended with $run_rc, expected 1: $(cat "$run_out")"
  [ "$(tail -n 1 "$run_out")" = "$(head -n 1 "$work/$case_name/box.txt")" ] \
    || fail "run.sh said '$(tail -n 1 "$run_out")', the program's box '$(head -n 1 "$work/$case_name/box.txt")'"
  echo "first run: the box without digests, KRNX.EXE $krnx and ZUZI.EXE $zuzi taken from the copy," \
    "the intros and the game with them; run.sh with the box's words for a folder without the game"
}

case "$case_name" in
  setup) case_setup ;;
  picture) case_picture ;;
  input) case_input ;;
  menu_settings) case_menu_settings ;;
  start_options) case_start_options ;;
  mouse_capture) case_mouse_capture ;;
  read_only_folder) case_read_only_folder ;;
  about_dark) case_about_dark ;;
  exit_codes) case_exit_codes ;;
  start_up_errors) case_start_up_errors ;;
  intros) case_intros ;;
  first_run) case_first_run ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
