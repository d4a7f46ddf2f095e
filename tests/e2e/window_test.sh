#!/usr/bin/env bash
# End-to-end checks of dnasaver's window on a virtual X server: xdotool finds the
# window and types, xwd reads its picture, x_helper counts the picture's VGA colours,
# makes a window to hand over and closes windows as a window manager would.
# Usage (under xvfb-run): window_test.sh own|handed-over|saver PATH_TO_DNASAVER PATH_TO_X_HELPER
set -u
PART=$1
DNASAVER=$(realpath "$2")
HELPER=$(realpath "$3")
failures=0
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/x_lib.sh"

# start [VARIABLE=VALUE ...] -- ARGUMENTS: the program in the background, no terminal; sets pid.
start() {
  local vars=()
  while [ "$1" != "--" ]; do vars+=("$1"); shift; done
  shift
  env "${vars[@]}" "$DNASAVER" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  pid=$!
  pids+=("$pid")
}
# colours_of WINDOW: the picture's pixel count per VGA colour ("colour N COUNT").
colours_of() { xwd -silent -id "$1" >"$WORK/shot.xwd" 2>/dev/null && "$HELPER" colours "$WORK/shot.xwd"; }
size_of() { xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'; }

if [ "$PART" = own ]; then
  # Full screen is the window manager's to give: a small one runs when it is installed.
  if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=("$!")
    sleep 1
  fi
  # ------------------------------------------------------------ intro, menu, a show, Escape
  start -- --window
  if wid=$(window_of 10); then
    pass "the window opened"
    [ "$(size_of "$wid")" = 720x540 ] && pass "720x540 at first: the 4:3 shape" || fail "size $(size_of "$wid")"
    # The menu entry's icon: 128x128, DNA in blue, red and light green among grey letters
    # (as ARGB: 0xFF0000AA, 0xFFAA0000, 0xFF55FF55, 0xFFAAAAAA).
    icon=$(xprop -id "$wid" -notype -f _NET_WM_ICON 32c _NET_WM_ICON 2>&1)
    icon_colours=0
    for argb in 4278190250 4289331200 4283826005 4289374890; do
      grep -q ", $argb," <<<"$icon" && icon_colours=$((icon_colours + 1))
    done
    [[ "$icon" == "_NET_WM_ICON = 128, 128, "* && $icon_colours = 4 ]] && pass "the window has the icon" \
      || fail "window icon: ${icon:0:120}"
    # The intro: the letters in grey, D in blue, N in red, A and the title in light green.
    if wait_for_colour "$wid" 10 5 && shows "$picture" 1 && shows "$picture" 4 && shows "$picture" 7; then
      pass "the intro is shown"
    else
      fail "no intro"
    fi
    grep -q '^other' <<<"$picture" && fail "colours outside the VGA palette: $picture" || pass "only VGA colours"
    xdotool windowfocus --sync "$wid"
    xdotool key space  # cuts the hold short
    sleep 1
    picture=$(colours_of "$wid")
    if shows "$picture" 3 && ! shows "$picture" 10 && ! shows "$picture" 4; then
      pass "a key cut the hold short: the menu, in cyan"
    else
      fail "no menu: $picture"
    fi
    xdotool key f
    wait_for_colour "$wid" 11 2 && pass "the menu took f: its entry lit" || fail "f not taken"
    sleep 1
    xdotool key Escape
    ended "$pid" 5
    [ "$status" = 0 ] && pass "Escape ended it with status 0" || fail "after Escape: $status"
    [ -z "$(xdotool search --name '^dnasaver$' 2>/dev/null)" ] && pass "the window went with it" || fail "window left"
  else
    fail "no window within 10 s: $(cat "$WORK/err")"
  fi

  # ------------------------------------------------------------ Alt+Enter, Ctrl+C
  start -- --window
  if wid=$(window_of 10) && wait_for_colour "$wid" 10 5; then
    xdotool windowfocus --sync "$wid"
    xdotool key alt+Return
    sleep 1
    size=$(size_of "$wid")
    if command -v openbox >/dev/null; then
      [ "$size" = 1024x768 ] && pass "Alt+Enter: full screen" || fail "Alt+Enter: size $size"
    else
      echo "skipped: no window manager (openbox) to make the window full screen"
    fi
    # Enter would have cut the five-second hold short; Alt+Enter is the window's own.
    picture=$(colours_of "$wid")
    shows "$picture" 10 && pass "Alt+Enter did not reach the show" || fail "Alt+Enter reached the show: $picture"
    xdotool key alt+Return
    sleep 1
    if command -v openbox >/dev/null; then
      [ "$(size_of "$wid")" = 720x540 ] && pass "Alt+Enter again: back in the window" || fail "back: $(size_of "$wid")"
    fi
    xdotool key ctrl+c
    ended "$pid" 5
    [ "$status" = 130 ] && pass "Ctrl+C in the window: status 130" || fail "Ctrl+C: $status"
  else
    fail "second window: $(cat "$WORK/err")"
  fi

  # ------------------------------------------------------------ closing the window
  start -- --show b --window
  if wid=$(window_of 10); then
    sleep 0.5
    "$HELPER" close "$wid"
    ended "$pid" 5
    [ "$status" = 0 ] && pass "closing the window: status 0" || fail "close: $status"
  else
    fail "third window: $(cat "$WORK/err")"
  fi

  # ------------------------------------------------------------ no terminal, but a display
  start -- 
  if wid=$(window_of 10); then
    pass "no terminal but a display: the window opens"
    kill -TERM "$pid"
    ended "$pid" 5
    [ "$status" = 143 ] && pass "SIGTERM: status 143" || fail "SIGTERM: $status"
  else
    fail "no window without a terminal: $(cat "$WORK/err")"
  fi
  start DISPLAY=:99999 -- 
  ended "$pid" 10
  if [ "$status" = 1 ] && grep -q 'must be a terminal' "$WORK/err"; then
    pass "a display that cannot be opened: the terminal's message, status 1"
  else
    fail "unopenable display: status $status, '$(cat "$WORK/err")'"
  fi
fi

if [ "$PART" = saver ]; then
  # --saver: its own full-screen window on the one screen SDL sees on Xvfb, which the
  # user's input ends with status 0. No window manager: the window is where SDL puts it.
  for option in --root --window --fullscreen "--window-id 0x400001"; do
    # shellcheck disable=SC2086
    start -- --saver $option
    ended "$pid" 10
    [ "$status" = 2 ] && grep -q 'not with' "$WORK/err" && pass "--saver $option: a usage error" \
      || fail "--saver $option: status $status: $(cat "$WORK/err")"
  done
  # saver_window ARGUMENTS...: starts it and waits for its window and its intro.
  saver_window() {
    start -- --saver "$@"
    wid=$(window_of 15 "$pid") && wait_for_colour "$wid" 10 10
  }
  xdotool mousemove 500 400
  if saver_window; then
    [ "$(size_of "$wid")" = 1024x768 ] && pass "the saver's window covers the screen" \
      || fail "saver window size $(size_of "$wid")"
    # Show F starts by itself once the intro's hold is over; nothing ended it meanwhile,
    # though the window appeared under the pointer.
    if wait_for_colour "$wid" 11 15; then pass "the saver ran show F by itself"; else fail "no show F"; fi
    xdotool mousemove_relative 1 0
    sleep 1
    kill -0 "$pid" 2>/dev/null && pass "a pointer motion of one pixel does not end it" || fail "ended by one pixel"
    moved=$(date +%s%N)
    xdotool mousemove_relative 50 0
    ended "$pid" 10
    [ "$status" = 0 ] && pass "a motion of 50 pixels ends it, status 0 ($((($(date +%s%N) - moved) / 1000000)) ms)" \
      || fail "after 50 pixels: $status"
  else
    fail "no saver window: $(cat "$WORK/err")"
  fi
  if saver_window --show b; then
    xdotool key space
    ended "$pid" 10
    [ "$status" = 0 ] && pass "a key ends it, status 0" || fail "after a key: $status"
  else
    fail "second saver window: $(cat "$WORK/err")"
  fi
  if saver_window; then
    xdotool click 1
    ended "$pid" 10
    [ "$status" = 0 ] && pass "a button ends it, status 0" || fail "after a button: $status"
  else
    fail "third saver window: $(cat "$WORK/err")"
  fi
  # The focus passing to another program's window ends it, once it had the focus.
  "$HELPER" hold 200 200 >"$WORK/holder" &
  holder=$!
  pids+=("$holder")
  for _ in $(seq 50); do [ -s "$WORK/holder" ] && break; sleep 0.1; done
  if saver_window; then
    xdotool windowfocus --sync "$wid"
    sleep 0.5
    kill -0 "$pid" 2>/dev/null && pass "gaining the focus does not end it" || fail "ended by its focus"
    xdotool windowfocus "$(cat "$WORK/holder")"
    ended "$pid" 10
    [ "$status" = 0 ] && pass "the focus lost to another window ends it, status 0" || fail "focus lost: $status"
  else
    fail "fourth saver window: $(cat "$WORK/err")"
  fi
  kill "$holder" 2>/dev/null
  for signal in TERM INT HUP; do
    if saver_window; then
      kill -"$signal" "$pid"
      ended "$pid" 10
      want=$((128 + $(kill -l "$signal")))
      [ "$status" = "$want" ] && pass "SIG$signal ends it: status $want" || fail "SIG$signal: $status"
    else
      fail "saver window for SIG$signal: $(cat "$WORK/err")"
    fi
  done
fi

if [ "$PART" = handed-over ]; then
  # A screensaver framework's window, which holds the button presses itself.
  "$HELPER" hold 640 480 >"$WORK/holder" &
  holder=$!
  pids+=("$holder")
  for _ in $(seq 50); do [ -s "$WORK/holder" ] && break; sleep 0.1; done
  id=$(cat "$WORK/holder")
  [ -n "$id" ] || { echo "FAIL: the helper made no window"; exit 1; }

  for how in variable option; do
    if [ $how = variable ]; then start "XSCREENSAVER_WINDOW=$id" --; else start -- --window-id "$id" --show F; fi
    if wait_for_colour "$id" 10 5; then
      pass "$how: the intro drawn in the handed-over window"
    else
      fail "$how: nothing drawn: $(cat "$WORK/err")"
    fi
    picture=$(colours_of "$id")
    grep -q "^size 640x480" <<<"$picture" && ! grep -q '^other' <<<"$picture" \
      && pass "$how: the whole window in VGA colours" || fail "$how: $picture"
    # No keys are read there: Escape neither ends it nor cuts the hold short.
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key Escape
    sleep 0.5
    kill -0 "$pid" 2>/dev/null && pass "$how: still running after Escape" || fail "$how: ended by a key"
    # Show F, chosen without a key: its menu entry is lit once the hold is over.
    wait_for_colour "$id" 11 10 && pass "$how: show F started by itself" || fail "$how: show F did not start"
    # The framework's window shrinks to a pixel, then grows: the picture follows it. A
    # picture left at the old size would leave the window its own white background.
    xdotool windowsize "$id" 1 1
    sleep 0.3
    xdotool windowsize "$id" 1000 700
    sleep 0.7
    picture=$(colours_of "$id")
    white=$(awk '/^colour 15 / {print $3}' <<<"$picture")
    black=$(awk '/^colour 0 / {print $3}' <<<"$picture")
    if grep -q "^size 1000x700" <<<"$picture" && [ "${white:-0}" -lt 100000 ] && [ "${black:-0}" -ge 46200 ]; then
      pass "$how: the picture follows the window from 1x1 to 1000x700, bars and all"
    else
      fail "$how: after the resize: $picture"
    fi
    xdotool windowsize "$id" 640 480
    sleep 0.3
    kill -TERM "$pid"
    ended "$pid" 5
    [ "$status" = 143 ] && pass "$how: SIGTERM ended it with status 143" || fail "$how: SIGTERM gave $status"
    grep -qi 'error' "$WORK/err" && fail "$how: errors on stderr: $(cat "$WORK/err")" || pass "$how: nothing on stderr"
    kill -0 "$holder" 2>/dev/null && pass "$how: the framework's window is still there" || fail "$how: helper gone"
  done
fi

echo "$failures failure(s)"
exit $((failures > 0))
