#!/bin/sh
# Runs the product on the whole-match test copy under Wine on the virtual X
# display xvfb-run started, as a user with that copy would: the program built
# with the copy's digests (taken by scripts/digests-of-copy.sh, the step of
# run.sh --digests-from-copy) started with --game-dir on the copy. Checked
# from the Linux side with screenshots: LOGO2's last screen, page 1 of the
# game's menu, then the demonstration round page 1 starts when left alone;
# Alt+F4 then ends the program with exit code 0 and no box.
#   run_product.sh <wine64> <kranx_shell_product.exe> <test copy> <work folder> <intros folder> <source folder>
# The intros folder is the one the shell fixture's setup makes (LOGO2.png,
# the intro's last screen at 320 x 200).
set -u
wine=$1 product=$2 copy=$3 work=$4 intros=$5 source=$6
. "$(dirname "$0")/shell_driver.sh"
fail() {
  echo "FAIL: $*"
  [ -f "$work/product.log" ] && { echo "--- $work/product.log"; cat "$work/product.log"; }
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}

# The screen of the window without the 4:3 stretch: the 320 x 200 picture
# scaled by 3 and letterboxed in 960 x 720. shot() grabs it, picture() gives
# it back at 320 x 200 (one pixel of each 3 x 3 block) as raw RGB.
shot=$work/shot.png
shot() { import -window "$1" PNG24:"$shot" 2>/dev/null; }
picture() { convert "$shot" -crop 960x600+0+60 +repage -sample 320x200 -depth 8 "rgb:$work/shot.rgb" 2>/dev/null; }

# Whether the rows $2 to $2 + $3 - 1 of the picture on the screen show the
# 320-wide picture file $1 of the copy pixel for pixel, whatever the
# palette: at least 900 of every 1000 pixels in the colour the most of that
# byte's pixels have, at least 64 colours, and every row lit (32 pixels or
# more not black). Titles, items and the pointer drawn over it are the rest.
follows() {
  perl -e '
    my ($file, $first, $rows, $screen) = @ARGV;
    local $/;
    open my $f, "<", $file or exit 2; binmode $f; my $picture = <$f>;
    open my $s, "<", $screen or exit 2; binmode $s; my $rgb = <$s>;
    exit 1 if length($picture) < 320 * $rows || length($rgb) != 3 * 320 * 200;
    my (%seen, $lit_rows);
    for my $y (0 .. $rows - 1) {
      my $lit = 0;
      for my $x (0 .. 319) {
        my $colour = substr($rgb, 3 * (($first + $y) * 320 + $x), 3);
        $seen{substr($picture, $y * 320 + $x, 1)}{$colour}++;
        $lit++ if $colour ne "\0\0\0";
      }
      $lit_rows++ if $lit >= 32;
    }
    my ($agreeing, %colours) = (0);
    for my $counts (values %seen) {
      my ($most) = sort { $counts->{$b} <=> $counts->{$a} } keys %$counts;
      $agreeing += $counts->{$most};
      $colours{$most} = 1;
    }
    exit(1000 * $agreeing >= 900 * 320 * $rows && keys(%colours) >= 64 && $lit_rows == $rows ? 0 : 1);
  ' "$copy/$1" "$2" "$3" "$work/shot.rgb"
}

# The copy names its data files after the guest address of their name: the
# menu background (320 x 168, the top of every menu page) and the panel
# picture (rows 168 to 199 of the play screen).
menu_background=F0388.DAT
panel_picture=F0331.DAT
page_1_shown() { follows "$menu_background" 0 168; }
playfield_shown() { follows "$panel_picture" 168 32 && ! follows "$menu_background" 0 168; }

# Screenshots the window until the check $2 holds; fails after $3 ms naming
# what it waited for ($4), the last screenshot kept.
wait_for_screen() {
  window=$1 check=$2 ms=$3 what=$4
  end=$(( $(now_ms) + ms ))
  while :; do
    shot "$window" && picture && $check && return 0
    [ "$(now_ms)" -lt "$end" ] || break
    sleep 0.1
  done
  cp "$shot" "$work/failed-$check.png" 2>/dev/null
  fail "no $what on the screen within $ms ms"
}

# Whether a box is up: a visible window of the shell's title smaller than
# the main window.
box_up() {
  for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    [ "$WIDTH" -lt 900 ] && return 0
  done
  return 1
}

# LOGO2's last screen, letterboxed as the window shows it.
logo_shown() { [ "$(compare -metric AE "$shot" "$work/expected-LOGO2.png" null: 2>&1)" = 0 ]; }

rm -rf "$work" && mkdir -p "$work/prog" "$work/save" || fail "cannot make $work"
[ -f "$copy/BIN/KRNX.EXE" ] || fail "no test copy in $copy"
[ -f "$intros/LOGO2.png" ] || fail "no LOGO2.png in $intros"
convert -size 960x720 xc:black \( "$intros/LOGO2.png" -filter point -resize '960x600!' \) -geometry +0+60 \
  -composite PNG24:"$work/expected-LOGO2.png" || fail "cannot make LOGO2's expected screen"
cp "$product" "$work/prog/Kranx64.exe" || fail "cannot copy the program"

# The program as built with the copy's digests.
digests=$("$source/scripts/digests-of-copy.sh" "$copy") || fail "the digests step failed on the copy"
for line in $digests; do export "$line"; done

# The run changes no file of the copy (the save folder is the test's own).
copy_files() { (cd "$copy" && find . -type f | LC_ALL=C sort | xargs sha1sum); }
copy_before=$(copy_files)

started=$(now_ms)
(cd "$work" && exec "$wine" "$work/prog/Kranx64.exe" --game-dir "$copy" --user-dir "$work/save" --aspect Square \
  --log "$work/product.log" >/dev/null 2>&1) &
pid=$!
w=$(find_window "^$title( –.*)?\$" 30) || fail "no main window"

wait_for_screen "$w" logo_shown 20000 "last screen of LOGO2"
wait_for_screen "$w" page_1_shown 20000 "page 1 of the menu"
# Left alone, page 1 gives way to a demonstration game after the copy's
# demo_idle_seconds (2): the match film, then the round's playfield.
wait_for_screen "$w" playfield_shown 30000 "playfield of a demonstration round"
playfield=$(( $(now_ms) - started ))
cp "$shot" "$work/playfield.png"

xdotool windowfocus --sync "$w" 2>/dev/null
xdotool key alt+F4
end=$(( $(now_ms) + 10000 ))
while kill -0 "$pid" 2>/dev/null; do
  box_up && fail "a box came up after Alt+F4"
  [ "$(now_ms)" -lt "$end" ] || fail "still running 10 s after Alt+F4"
  sleep 0.1
done
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "exit code $rc after Alt+F4, expected 0"
for line in 'D:\FMV\ZUZI.EXE exited with 0' 'run C:\BIN\KRNX.EXE' 'C:\BIN\KRNX.EXE exited with 0'; do
  grep -qF "$line" "$work/product.log" || fail "no '$line' in the log"
done
[ "$(copy_files)" = "$copy_before" ] || fail "the run changed files of the copy"
echo "product on the test copy: LOGO2, page 1, the demonstration round's playfield after $playfield ms," \
  "then exit 0 after Alt+F4"
