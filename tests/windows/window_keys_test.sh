#!/usr/bin/env bash
# dnasaver.scr /w under Wine on this X server (xvfb-run's, no window manager): Alt+Enter
# takes the window to the whole screen and back to where it was, and Ctrl+C ends it
# as Ctrl+C ends a console program (STATUS_CONTROL_C_EXIT, whose low byte, 58, is
# what Wine gives as the status), as the Linux window's Ctrl+C ends it like a signal.
#   window_keys_test.sh DNASAVER_SCR WINE_PREFIX
set -uo pipefail
scr="$1" prefix="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
read -r screen_w screen_h < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
# The window's size and place as X has them: WIDTHxHEIGHT+X+Y.
geometry() { xwininfo -id "$window" 2>/dev/null | awk '/-geometry/ { print $2 }'; }
# Waits up to 10 s for the geometry to be (or, with "!", to leave) `want`.
wait_geometry() {
  for _ in $(seq 1 100); do
    now=$(geometry)
    if [ "$1" = "!" ]; then [ "$now" != "$2" ] && return 0; else [ "$now" = "$1" ] && return 0; fi
    sleep 0.1
  done
  return 1
}

bash "$here/wine.sh" "$prefix" "$scr" /w > "$work/log" 2>&1 &
pid=$!
window=
for _ in $(seq 1 900); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"dnasaver\":" && !/ 1x1\+/ { print $1; exit }')
  [ -n "$window" ] && break
  running "$pid" || break
  sleep 0.2
done
if [ -z "$window" ]; then
  fail "/w opened no window: $(cat "$work/log")"
  exit 1
fi
sleep 2  # its intro under way
xdotool windowfocus "$window"
sleep 0.5
before=$(geometry)
pass "/w opened its window, $before"
xdotool key alt+Return
if wait_geometry "${screen_w}x${screen_h}+0+0"; then pass "Alt+Enter: the whole screen"; else fail "Alt+Enter: $(geometry)"; fi
sleep 0.5
xdotool key alt+Return
if wait_geometry "$before"; then pass "Alt+Enter again: back to $before"; else fail "Alt+Enter again: $(geometry), not $before"; fi
running "$pid" && pass "still running after Alt+Enter" || fail "Alt+Enter ended it"

xdotool key ctrl+c
ended=
for _ in $(seq 1 100); do
  running "$pid" || { ended=yes; break; }
  sleep 0.1
done
if [ -n "$ended" ]; then
  wait "$pid"
  status=$?
  pid=
  [ $status -eq 58 ] && pass "Ctrl+C ended it, status 58" || fail "Ctrl+C ended it with status $status"
else
  fail "Ctrl+C did not end it"
fi

verdict
