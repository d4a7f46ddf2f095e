#!/usr/bin/env bash
# The terminal takes frames between the show's waits, as a display scanning video
# memory would: the intro's fill, which has no wait, shows on the way. On a machine
# as fast as this one the fill is over within a frame or two, so a library makes it
# slow (every reading of the clock takes a while) and tmux reads the screen meanwhile.
# Usage: frames_test.sh PATH_TO_DNASAVER PATH_TO_SLOW_CLOCK_LIBRARY
set -u
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# No window may open in place of the terminal these tests expect.
unset DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW
DNASAVER=$(realpath "$1")
SLOW_CLOCK=$(realpath "$2")
SOCKET="dnasaver-frames-$$"
WORK=$(mktemp -d)
failures=0
trap 'tmux -L "$SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
tm() { tmux -L "$SOCKET" "$@" 2>>"$WORK/tmux.log"; }
source "$(dirname "$0")/lib.sh"

tm -f /dev/null new-session -d -s idle -x 80 -y 25 "sleep 600"
tm set -g default-terminal tmux-256color
tm set -g status off
preload="LD_PRELOAD=$SLOW_CLOCK"
ldd "$DNASAVER" | grep -q libasan && preload="$preload ASAN_OPTIONS=verify_asan_link_order=0"
# 20 ms a reading: the fill then takes most of a second.
tm new-session -d -s intro -x 80 -y 25 "env $preload SLOW_CLOCK_US=20000 $DNASAVER"
# How many base letters rows 1 to 24 hold, in each capture until the title is up.
counts=()
deadline=$((SECONDS + 20))
while [ $SECONDS -le $deadline ]; do
  screen=$(screen_of intro)
  if echo "$screen" | grep -qF "THE HELIXOMARVENTIS!"; then
    titled=1
    break
  fi
  counts+=("$(echo "$screen" | sed -n 1,24p | tr -cd 'ACGT' | wc -c)")
  sleep 0.05
done
echo "letters in the captures before the title: ${counts[*]}"
partial=0
for n in "${counts[@]}"; do [ "$n" -gt 0 ] && [ "$n" -lt 1800 ] && partial=$((partial + 1)); done
if [ "${titled:-0}" = 1 ] && [ $partial -ge 2 ]; then
  pass "the intro's fill shows on the way, in $partial captures"
else
  fail "the intro's fill never showed on the way (title up: ${titled:-0})"; screen_of intro
fi

[ $failures -gt 0 ] && [ -s "$WORK/tmux.log" ] && { echo "--- tmux said:"; cat "$WORK/tmux.log"; }
echo "$failures failure(s)"
[ $failures -eq 0 ]
