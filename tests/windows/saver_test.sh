#!/usr/bin/env bash
# dnasaver.scr /s under Wine on this X server (xvfb-run's): its window covers the
# screen, its intro is the model's pixel for pixel after the 4:3 scaling, and a key,
# a click and a 50-pixel pointer motion each end it while a 1-pixel motion does not.
# Then /c: show D chosen with the keys and OK is kept in the registry, and /s then
# runs show D: its names in many colours, never show F's box (shot_marks tells them
# apart, and is seen to find F's box in the first run).
#   saver_test.sh DNASAVER_SCR INTRO_MODEL SHOT_MARKS WINE_PREFIX SHOTS_DIR
set -uo pipefail
scr="$1" model="$2" marks="$3" prefix="$4" shots="$5"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
mkdir -p "$shots"
read -r screen_w screen_h < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')

# Starts the saver with the pointer at a known place; waits (up to 180 s: Wine on a
# loaded machine is slow to start) for its window of the screen's size.
start() {
  xdotool mousemove 400 300
  started_at=$(date +%s)
  bash "$here/wine.sh" "$prefix" "$scr" /s > "$work/log" 2>&1 &
  pid=$!
  window=
  for _ in $(seq 1 900); do
    window=$(saver_window "${screen_w}x${screen_h}+0+0")
    [ -n "$window" ] && return 0
    running "$pid" || break
    sleep 0.2
  done
  return 1
}
# Waits until the window shows the intro's title, whatever the rest of the picture.
wait_for_intro() {
  for _ in $(seq 1 600); do
    xwd -silent -id "$window" > "$work/shot.xwd" 2>/dev/null &&
      { "$model" "$work/shot.xwd" "$started_at" "$(date +%s)" > /dev/null; [ $? -ne 3 ]; } && return 0
    sleep 0.2
  done
  return 1
}
# Shots of the window every 0.5 s for `seconds`, each one's marks a line of $work/marks.
take_marks() {
  : > "$work/marks"
  for i in $(seq 1 $(($1 * 2))); do
    xwd -silent -id "$window" > "$work/marks.xwd" 2>/dev/null && "$marks" "$work/marks.xwd" >> "$work/marks"
    [ "$i" -eq 1 ] && cp "$work/marks.xwd" "$work/first-marks.xwd"
    sleep 0.5
  done
}
# The longest line in cells of the shots taken, and the most colours in one.
longest_line() { sed -n 's/.*longest line \([0-9]*\).*/\1/p' "$work/marks" | sort -n | tail -1; }
most_colours() { sed -n 's/^colours \([0-9]*\):.*/\1/p' "$work/marks" | sort -n | tail -1; }

# Whether the saver ends within `seconds`.
ends_within() {
  local seconds=$1
  for _ in $(seq 1 $((seconds * 10))); do
    running "$pid" || { wait "$pid"; status=$?; pid=; return 0; }
    sleep 0.1
  done
  return 1
}

# ------------------------------------------------------------ the intro, and the motions
if start; then
  pass "/s opened a window of the screen's size (${screen_w}x${screen_h}), $window"
  # The intro stays 5 s on the program's clock once complete: shots are taken until
  # one holds the title, and that one is compared with the model.
  compared=
  for _ in $(seq 1 600); do
    xwd -silent -id "$window" > "$work/shot.xwd" 2>/dev/null || { sleep 0.2; continue; }
    verdict=$("$model" "$work/shot.xwd" "$started_at" "$(date +%s)")
    code=$?
    [ $code -eq 3 ] && { sleep 0.1; continue; }
    compared=yes
    cp "$work/shot.xwd" "$shots/saver-intro.xwd"
    if [ $code -eq 0 ]; then pass "the intro is the model's: $verdict"; else fail "the intro: $verdict"; fi
    break
  done
  [ -n "$compared" ] || fail "no intro was seen"
  sleep 6  # into show F: its boxes over 10 s, one every 2 s (a black one now and then)
  take_marks 10
  cp "$work/first-marks.xwd" "$shots/saver-show.xwd"
  line=$(longest_line)
  if [ "${line:-0}" -ge 10 ]; then pass "show F's box seen: a line of $line cells"; else fail "no box of show F seen: $(cat "$work/marks")"; fi
  xdotool mousemove 401 300
  if ends_within 2; then fail "a 1-pixel motion ended it"; else pass "a 1-pixel motion did not end it"; fi
  xdotool mousemove 451 300
  if ends_within 60; then pass "a 50-pixel motion ended it (status $status)"; else fail "a 50-pixel motion did not end it"; fi
else
  fail "/s opened no window: $(cat "$work/log")"
fi
stop

# ------------------------------------------------------------ a key, a click
for how in key click; do
  if ! start; then
    fail "$how: /s opened no window"
    stop
    continue
  fi
  wait_for_intro
  case $how in
    key) xdotool key a ;;
    click) xdotool click 1 ;;
  esac
  if ends_within 60; then pass "a $how ended it (status $status)"; else fail "a $how did not end it"; fi
  stop
done

# ------------------------------------------------------------ the settings dialog
wine_reg() { bash "$here/wine.sh" "$prefix" reg "$@" 2>/dev/null | tr -d '\r'; }
wine_reg delete 'HKCU\Software\dnasaver' /f > /dev/null
bash "$here/wine.sh" "$prefix" "$scr" /c > "$work/log" 2>&1 &
pid=$!
dialog=
for _ in $(seq 1 900); do
  dialog=$(xwininfo -root -tree 2>/dev/null | awk '/"dnasaver settings":/ { print $1; exit }')
  [ -n "$dialog" ] && break
  sleep 0.2
done
if [ -n "$dialog" ]; then
  pass "/c opened the settings dialog"
  sleep 1  # its controls filled in
  xwd -silent -id "$dialog" > "$shots/settings.xwd" 2>/dev/null
  # The list starts at the default, F: two up is D; Enter is OK. No window manager
  # gives the dialog the focus: the test does.
  xdotool windowfocus "$dialog"
  sleep 0.5
  xdotool key Up Up
  sleep 0.5
  xdotool key Return
  if ends_within 60; then pass "OK closed it (status $status)"; else fail "OK did not close it"; fi
  kept=$(wine_reg query 'HKCU\Software\dnasaver' /v Show)
  if echo "$kept" | grep -Eq 'Show +REG_SZ +D'; then pass "show D kept in the registry"; else fail "the registry holds: $kept"; fi
else
  fail "/c opened no dialog: $(cat "$work/log")"
fi
stop

# ------------------------------------------------------------ /s runs what /c kept
if start && wait_for_intro; then
  # The 5 s hold and the menu's second, then show D for 8 s.
  sleep 7
  take_marks 8
  cp "$work/first-marks.xwd" "$shots/saver-show-d.xwd"
  line=$(longest_line) colours=$(most_colours)
  if [ "${line:-99}" -le 1 ] && [ "${colours:-0}" -ge 3 ]; then
    pass "show D ran: up to $colours colours, no line over a cell"
  else
    fail "not show D: $(cat "$work/marks")"
  fi
else
  fail "/s after /c showed no intro: $(cat "$work/log")"
fi
stop
wine_reg delete 'HKCU\Software\dnasaver' /f > /dev/null

verdict
