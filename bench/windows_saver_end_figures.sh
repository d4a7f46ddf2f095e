#!/usr/bin/env bash
# How soon the user's input ends dnasaver.scr /s under Wine on a virtual X server:
# from the moment xdotool sends a key, a click or a 50-pixel pointer motion to the
# moment the saver's window is off the screen (unmapped), and to the moment its
# process has ended, in milliseconds, over a few rounds per input; without a window
# manager and with openbox. The target is 100 ms at most. Wine takes a full-screen
# window for one a window manager looks after, and waits up to 2 s for one to
# confirm it gone before the window is destroyed: with none, that wait is all there.
#   windows_saver_end_figures.sh DNASAVER_SCR WINE_PREFIX [ROUNDS]
set -u
SCR=$(realpath "$1")
PREFIX=$(realpath -m "$2")
ROUNDS=${3:-7}

if [ "${WINDOWS_FIGURES_MANAGER:-}" = "" ]; then
  for manager in none openbox; do
    command -v "$manager" >/dev/null || [ $manager = none ] || continue
    WINDOWS_FIGURES_MANAGER=$manager \
      xvfb-run -a -n 240 -s "-screen 0 1024x768x24 -nolisten tcp -noreset" bash "$0" "$@"
  done
  exit 0
fi
manager=$WINDOWS_FIGURES_MANAGER
if [ "$manager" = openbox ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  sleep 1
fi
export WINEPREFIX="$PREFIX" WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null; [ "$manager" = openbox ] && kill %1 2>/dev/null' EXIT
[ -d "$PREFIX" ] || wineboot --init >/dev/null 2>&1

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# figures NAME MS...: the least, the median and the most; "missed" counts apart.
figures() {
  local name=$1
  shift
  printf '%s\n' "$@" | grep -v missed | sort -n | awk -v name="$name" -v missed="$(printf '%s\n' "$@" | grep -c missed)" \
    '{v[NR] = $1} END {
    if (NR == 0) { printf "%-56s none ended\n", name; exit }
    printf "%-56s min %4d ms, median %4d ms, max %4d ms over %d rounds", name, v[1], v[int((NR + 1) / 2)], v[NR], NR
    if (missed > 0) printf ", %d more not ended within 5 s", missed
    printf "\n" }'
}

read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
for input in "key a" "click 1" "mousemove_relative 50 0"; do
  gone=() ended=()
  for _ in $(seq "$ROUNDS"); do
    xdotool mousemove 300 300
    wine "$SCR" /s >/dev/null 2>&1 &
    pid=$!
    window=
    for _ in $(seq 1 1200); do
      window=$(xwininfo -root -tree 2>/dev/null | awk -v size="${screen_w}x${screen_h}+0+0" \
        '$2 == "\"dnasaver\":" && index($0, size) { print $1; exit }')
      [ -n "$window" ] && break
      sleep 0.1
    done
    if [ -z "$window" ]; then
      echo "no window of the saver's after 120 s" >&2
      exit 1
    fi
    sleep 2  # the intro under way
    # A pixel's motion first: the first motion a window gets only tells it where the
    # pointer is.
    xdotool mousemove_relative 1 0
    sleep 0.3
    t0=$(now_ms)
    # shellcheck disable=SC2086
    xdotool $input
    window_gone=missed process_ended=missed
    while :; do
      t=$(($(now_ms) - t0))
      [ "$t" -gt 5000 ] && break
      if [ "$window_gone" = missed ] && ! xwininfo -id "$window" 2>/dev/null | grep -q IsViewable; then
        window_gone=$t
      fi
      if ! kill -0 "$pid" 2>/dev/null; then
        process_ended=$t
        [ "$window_gone" = missed ] && window_gone=$t
        break
      fi
      sleep 0.002
    done
    if [ "$process_ended" = missed ]; then kill "$pid" 2>/dev/null; fi
    wait "$pid" 2>/dev/null
    gone+=("$window_gone") ended+=("$process_ended")
  done
  figures "$manager, xdotool $input: off the screen" "${gone[@]}"
  figures "$manager, xdotool $input: process ended" "${ended[@]}"
done
