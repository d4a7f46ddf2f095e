#!/usr/bin/env bash
# dnasaver.scr /s under Wine on an X server of two screens of different sizes
# (Xinerama, which Wine takes for two monitors, both at 0,0): one window per
# monitor, each of its monitor's size, and each showing the intro as the model has
# it at that size. The windows overlap, so each is raised before its shot.
#   monitors_test.sh DNASAVER_SCR INTRO_MODEL WINE_PREFIX
set -uo pipefail
scr="$1" model="$2" prefix="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
sizes="800x600 1024x768"

xdotool mousemove 300 300
started_at=$(date +%s)
bash "$here/wine.sh" "$prefix" "$scr" /s > "$work/log" 2>&1 &
pid=$!
# The windows are opened one after the other: once the first is there, the other
# has 2 s, not the whole wait for Wine's start (up to 180 s on a loaded machine).
declare -A window
first_seen=
for i in $(seq 1 900); do
  for size in $sizes; do
    window[$size]=$(saver_window "$size+0+0")
    [ -n "${window[$size]}" ] && [ -z "$first_seen" ] && first_seen=$i
  done
  [ -n "${window[800x600]}" ] && [ -n "${window[1024x768]}" ] && break
  [ -n "$first_seen" ] && [ $((i - first_seen)) -ge 10 ] && break
  running "$pid" || break
  sleep 0.2
done
count=$(xwininfo -root -tree 2>/dev/null | grep -c '"dnasaver": ("dnasaver.scr"')
for size in $sizes; do
  if [ -n "${window[$size]}" ]; then pass "a window of $size at 0,0"; else fail "no window of $size: $(cat "$work/log")"; fi
done
[ "$count" -eq 2 ] && pass "two windows in all" || fail "$count windows"

# Each window's intro, compared with the model once its title is there.
declare -A verdict
for _ in $(seq 1 300); do
  for size in $sizes; do
    [ -n "${window[$size]}" ] && [ -z "${verdict[$size]:-}" ] || continue
    xdotool windowraise "${window[$size]}"
    sleep 0.2
    xwd -silent -id "${window[$size]}" > "$work/shot.xwd" 2>/dev/null || continue
    said=$("$model" "$work/shot.xwd" "$started_at" "$(date +%s)")
    case $? in
      0) verdict[$size]="PASS $said" ;;
      3) ;;
      *) verdict[$size]="FAIL $said" ;;
    esac
  done
  [ -n "${verdict[800x600]:-}" ] && [ -n "${verdict[1024x768]:-}" ] && break
  running "$pid" || break
done
for size in $sizes; do
  case ${verdict[$size]:-} in
    PASS*) pass "the $size window's intro is the model's: ${verdict[$size]#PASS }" ;;
    *) fail "the $size window's intro: ${verdict[$size]:-none seen}" ;;
  esac
done
running "$pid" && pass "still running after the raises" || fail "it ended before a key"

xdotool key a
ended=
for _ in $(seq 1 600); do
  running "$pid" || { ended=yes; break; }
  sleep 0.1
done
[ -n "$ended" ] && pass "a key ended it" || fail "a key did not end it"
left=$(xwininfo -root -tree 2>/dev/null | grep -c '"dnasaver": ("dnasaver.scr"')
[ "$left" -eq 0 ] && pass "no window left" || fail "$left windows left"
pid=

verdict
