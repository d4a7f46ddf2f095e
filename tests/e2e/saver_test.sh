#!/usr/bin/env bash
# dnasaver as a screensaver framework's hack, on a virtual X server. `x_helper frame`
# stands in for the framework: it makes a window, starts the program on it and, at a
# chosen moment, signals it or destroys the window, and times the end. Also the
# framework's option forms, window ids, what the program says with no display, the
# message box for a user started from a menu, and which threads take the signals.
# Usage (under xvfb-run): saver_test.sh PATH_TO_DNASAVER PATH_TO_X_HELPER [SETTINGS_XML]
set -u
DNASAVER=$(realpath "$1")
HELPER=$(realpath "$2")
failures=0
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/x_lib.sh"
# frame NAME SECONDS ACTION ARGUMENT...: the stand-in framework in the background.
frame() {
  local name=$1
  shift
  "$HELPER" frame "$1" "$2" "$DNASAVER" "${@:3}" >"$WORK/$name.out" 2>"$WORK/$name.err" &
  pids+=("$!")
  framed+=("$name")
}
# expect_end NAME STATUS: the run ended with STATUS within a second, nothing on stderr.
expect_end() {
  local line ms
  line=$(grep -E '^(status|running)' "$WORK/$1.out")
  ms=$(sed -n 's/.* after \([0-9.]*\) ms$/\1/p' <<<"$line")
  if [[ "$line" = "status $2 after "* ]] && [ "${ms%.*}" -lt 1000 ]; then
    pass "$1: status $2 after $ms ms"
  else
    fail "$1: expected status $2 within 1 s, got '$line'"
  fi
  [ -s "$WORK/$1.err" ] && fail "$1: stderr: $(head -c 600 "$WORK/$1.err")"
}
# colours_of XWD_ARGUMENTS...: the picture's pixel count per VGA colour.
colours_of() { xwd -silent "$@" >"$WORK/shot.xwd" 2>/dev/null && "$HELPER" colours "$WORK/shot.xwd"; }
# run_alone VARIABLE=VALUE... -- ARGUMENTS: the program with no terminal, to its end
# (ended after 10 s: "running").
run_alone() {
  local vars=()
  while [ "$1" != "--" ]; do vars+=("$1"); shift; done
  shift
  env "${vars[@]}" "$DNASAVER" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  pid=$!
  pids+=("$pid")
  ended "$pid" 10
  [ "$status" = running ] && { kill -KILL "$pid"; wait "$pid"; forget "$pid"; }
}

# ------------------------------------------------------------ the end, in every phase
# The moments: the start and the intro's fill, the five-second hold, then each show's
# opening (its entry lit for a second, then A to C type two lines for 5.5 s and all
# but D pause 2 s) and its loop.
framed=()
frame start-fill 0.02 TERM
frame hold 2.5 TERM
frame hold-INT 2.5 INT
frame hold-HUP 2.5 HUP
for show in A B C; do
  frame "$show-opening" 8 TERM --show "$show"
  frame "$show-loop" 15 TERM --show "$show"
done
frame C-tones-INT 15 INT --show C
frame C-tones-HUP 15 HUP --show C
frame D-opening 5.5 TERM --show D
frame D-loop 8 TERM --show D
for show in E F; do
  frame "$show-opening" 7 TERM --show "$show"
  frame "$show-loop" 10 TERM --show "$show"
done
# The window taken away: the show ends at once, as when its own window is closed,
# unless the framework's signal came first.
frame destroyed-in-hold 3 destroy
frame destroyed-in-A 15 destroy --show A
frame destroyed-in-F 10 destroy --show F
frame TERM-then-destroyed 3 TERM+destroy
wait
pids=()
for name in "${framed[@]}"; do
  case $name in
    *-INT) expect_end "$name" 130 ;;
    *-HUP) expect_end "$name" 129 ;;
    destroyed-*) expect_end "$name" 0 ;;
    *) expect_end "$name" 143 ;;
  esac
done

# ------------------------------------------------------------ a window that is not there
for how in option variable; do
  if [ $how = option ]; then run_alone -- --window-id 0x1234567; else run_alone XSCREENSAVER_WINDOW=0x1234567 --; fi
  if [ "$status" = 1 ] && [ "$(wc -l <"$WORK/err")" = 1 ] && grep -q 'no window 0x1234567' "$WORK/err"; then
    pass "$how: no such window: one line, status 1"
  else
    fail "$how: no such window: status $status, stderr '$(cat "$WORK/err")'"
  fi
done

# ------------------------------------------------------------ window ids
for id in abc 0x -1 0x100000000 0x20000000 010 00 0 ' 12' '12 ' +12 0x-1 12abc 0x12g; do
  run_alone "XSCREENSAVER_WINDOW=$id" --
  if [ "$status" = 2 ] && grep -q 'XSCREENSAVER_WINDOW' "$WORK/err"; then
    pass "XSCREENSAVER_WINDOW='$id': said so, status 2"
  else
    fail "XSCREENSAVER_WINDOW='$id': status $status, stderr '$(head -1 "$WORK/err")'"
  fi
  run_alone -- --window-id "$id"
  [ "$status" = 2 ] && pass "--window-id '$id': status 2" || fail "--window-id '$id': status $status"
done
# The largest id X has is read as one (and names no window here).
run_alone -- --window-id 0x1FFFFFFF
[ "$status" = 1 ] && grep -q 'no window 0x1fffffff' "$WORK/err" && pass "0x1FFFFFFF is an id" \
  || fail "0x1FFFFFFF: status $status, '$(cat "$WORK/err")'"
# Empty, the variable counts as unset: the window of its own opens.
XSCREENSAVER_WINDOW= "$DNASAVER" --show F </dev/null >/dev/null 2>"$WORK/err" &
pid=$!
pids+=("$pid")
found=$(window_of 30 "$pid")
[ -n "$found" ] && pass "an empty XSCREENSAVER_WINDOW counts as unset" || fail "empty XSCREENSAVER_WINDOW: no window of its own"
kill -TERM "$pid"
ended "$pid" 5

# ------------------------------------------------------------ the framework's option forms
framed=()
frame root-variable 9 TERM -root
frame long-root 3 TERM --root --show E
frame single-dash-id 3 TERM -window-id %w
frame equals-id 3 TERM --window-id=%w --show=c
frame decimal-id 3 TERM --window-id %d --show d
# Show F starts by itself in the framework's window, with -root too.
until_=$((SECONDS + 30))
while [ $SECONDS -lt $until_ ]; do grep -q '^window' "$WORK/root-variable.out" && break; sleep 0.1; done
id=$(awk '/^window/ {print $2}' "$WORK/root-variable.out")
wait_for_colour -id "$id" 11 8 && pass "-root: show F lit in XSCREENSAVER_WINDOW's window" \
  || fail "-root: no show F in the framework's window"
wait
pids=()
for name in "${framed[@]}"; do expect_end "$name" 143; done
# The options every program of the framework takes: -fps writes the frame rate over
# the picture's bottom-left corner, 10 pixels in (the 640 by 480 window's picture is
# the window), in bright white. Alone, so that its window is the one on top.
framed=()
frame standard-options 5 TERM -root -install -mono -visual default -no-fps -fps
until_=$((SECONDS + 30))
while [ $SECONDS -lt $until_ ]; do grep -q '^window' "$WORK/standard-options.out" && break; sleep 0.1; done
id=$(awk '/^window/ {print $2}' "$WORK/standard-options.out")
white=0
until_=$((SECONDS + 5))
while [ -n "$id" ] && [ $SECONDS -lt $until_ ]; do
  xwd -silent -id "$id" >"$WORK/fps.xwd" 2>/dev/null &&
    white=$("$HELPER" colours "$WORK/fps.xwd" 10 454 72 16 | awk '/^colour 15 / {print $3}')
  [ "${white:-0}" -ge 50 ] && break
  sleep 0.2
done
[ "${white:-0}" -ge 50 ] && pass "-fps: the frame rate in the window's bottom-left corner ($white white pixels)" \
  || fail "-fps: ${white:-no} white pixels in the bottom-left corner"
wait
pids=()
for name in "${framed[@]}"; do expect_end "$name" 143; done
# --root with no framework: the root window itself, which a window of the program's
# own on top of it would pass for in a picture of the screen. No window manager runs
# here: the top-level windows are the root's children.
"$HELPER" toplevels | sort >"$WORK/toplevels-before"
"$DNASAVER" --root </dev/null >/dev/null 2>"$WORK/err" &
pid=$!
pids+=("$pid")
wait_for_colour -root 10 8 && pass "--root alone: the intro on the root window" || fail "--root alone: nothing on the root window"
"$HELPER" toplevels | sort >"$WORK/toplevels"
new=$(comm -13 "$WORK/toplevels-before" "$WORK/toplevels" | tr '\n' ' ')
[ -z "$new" ] && pass "--root alone: no window of its own" || fail "--root alone: new top-level windows (id pid): $new"
# The root's pixels change as the show goes on: show F's next box comes within 10 s.
xwd -silent -root >"$WORK/root-first.xwd"
changed=no
until_=$((SECONDS + 10))
while [ $SECONDS -lt $until_ ]; do
  sleep 0.5
  xwd -silent -root >"$WORK/root-now.xwd"
  cmp -s "$WORK/root-first.xwd" "$WORK/root-now.xwd" || { changed=yes; break; }
done
[ $changed = yes ] && pass "--root alone: the root window's pixels change" || fail "--root alone: the root window stays as it was"
kill -TERM "$pid"
ended "$pid" 5
[ "$status" = 143 ] && pass "--root alone: SIGTERM, 143" || fail "--root alone: $status, '$(cat "$WORK/err")'"
# -display names the display, as DISPLAY does.
env -u DISPLAY "$DNASAVER" --root -display "$DISPLAY" </dev/null >/dev/null 2>"$WORK/err" &
pid=$!
pids+=("$pid")
wait_for_colour -root 10 8 && pass "-display $DISPLAY, no DISPLAY: on that display's root window" \
  || fail "-display: nothing on the root window, '$(cat "$WORK/err")'"
kill -TERM "$pid"
ended "$pid" 5
[ "$status" = 143 ] && pass "-display: SIGTERM, 143" || fail "-display: $status, '$(cat "$WORK/err")'"
# -window is --window: a window of its own.
"$DNASAVER" -window --show F </dev/null >/dev/null 2>"$WORK/err" &
pid=$!
pids+=("$pid")
found=$(window_of 30 "$pid")
[ -n "$found" ] && pass "-window: a window of its own" || fail "-window: no window, '$(cat "$WORK/err")'"
kill -TERM "$pid"
ended "$pid" 5
for wrong in -roots --root=1 -show --show= --show=G -window-id= --window-id=010 -display -visual -fps=1 --windows; do
  run_alone -- "$wrong"
  [ "$status" = 2 ] && pass "'$wrong': status 2" || fail "'$wrong': status $status"
done
help=$("$DNASAVER" --help)
for option in --root -root -window -window-id --show=X --window-id=ID -fps -no-fps -mono -install -visual -display; do
  grep -q -- "$option" <<<"$help" && pass "--help lists $option" || fail "--help leaves out $option"
done

# ------------------------------------------------------------ no display
check_alone() {  # LABEL TEXT: status 1 and stderr exactly one line with TEXT
  if [ "$status" = 1 ] && [ "$(wc -l <"$WORK/err")" = 1 ] && grep -qF -- "$2" "$WORK/err"; then
    pass "$1: '$(cat "$WORK/err")'"
  else
    fail "$1: status $status, stderr '$(cat "$WORK/err")'"
  fi
}
run_alone -u DISPLAY -u WAYLAND_DISPLAY -- --window
check_alone "no display" "neither DISPLAY nor WAYLAND_DISPLAY is set"
run_alone -u DISPLAY WAYLAND_DISPLAY= -- --window
check_alone "an empty WAYLAND_DISPLAY" "WAYLAND_DISPLAY is empty"
run_alone -u WAYLAND_DISPLAY DISPLAY= -- --window
check_alone "an empty DISPLAY" "DISPLAY is empty"
run_alone -u DISPLAY WAYLAND_DISPLAY=no-such-socket -- --window
check_alone "a bogus WAYLAND_DISPLAY: only the program's line" "dnasaver: cannot open the display no-such-socket"

# ------------------------------------------------------------ the message box
# Started from a menu, with no terminal: a failure once SDL has loaded shows in a box.
SDL_VIDEODRIVER=no-such-driver "$DNASAVER" --window </dev/null >/dev/null 2>"$WORK/err" &
pid=$!
pids+=("$pid")
box=
# Generous: on a loaded machine a window may take seconds to appear.
until_=$((SECONDS + 30))
while [ $SECONDS -lt $until_ ]; do
  box=$("$HELPER" named dnasaver | head -1)
  [ -n "$box" ] && break
  sleep 0.1
done
if [ -n "$box" ]; then
  pass "the failure shows in a message box"
  "$HELPER" close "$box"
  ended "$pid" 5
  [ "$status" = 1 ] && pass "closing the box: status 1" || fail "after the box: $status"
else
  fail "no message box"
  kill -KILL "$pid"
  ended "$pid" 5
fi
grep -q 'dnasaver: cannot open the display' "$WORK/err" && pass "the reason on stderr too" || fail "stderr: '$(cat "$WORK/err")'"

# ------------------------------------------------------------ the threads and the signals
# Only the main thread takes the ending signals: SDL's threads (video, audio, the
# tones' own) and the program's own block them.
blocked() {  # PID: "ok", or the threads that would take SIGINT, SIGHUP or SIGTERM
  local task mask bad=""
  for task in /proc/"$1"/task/*; do
    [ "${task##*/}" = "$1" ] && continue
    mask=$(awk '/^SigBlk:/ {print $2}' "$task/status" 2>/dev/null) || continue
    [ -n "$mask" ] || continue
    # SIGHUP, SIGINT and SIGTERM are bits 0, 1 and 14.
    (((0x$mask & 0x4003) == 0x4003)) || bad+=" $(cat "$task/comm" 2>/dev/null)=$mask"
  done
  echo "${bad:-ok}"
}
"$DNASAVER" --window --show C </dev/null >/dev/null 2>"$WORK/err" &
pid=$!
pids+=("$pid")
framed=()
frame threads 16 TERM --show C
until_=$((SECONDS + 30))
while [ $SECONDS -lt $until_ ]; do grep -q '^window' "$WORK/threads.out" && break; sleep 0.1; done
framed_pid=$(awk '/^window/ {print $4}' "$WORK/threads.out")
sleep 14  # show C's tones are playing
for which in own framed; do
  [ $which = own ] && p=$pid || p=$framed_pid
  threads=$(ls /proc/"$p"/task 2>/dev/null | wc -l)
  result=$(blocked "$p")
  [ "$result" = ok ] && pass "$which window, $threads threads: only the main one takes the ending signals" \
    || fail "$which window: threads that take them:$result"
done
kill -TERM "$pid"
ended "$pid" 5
[ "$status" = 143 ] && pass "own window in show C: SIGTERM, 143" || fail "own window in show C: $status"
wait
expect_end threads 143

# ------------------------------------------------------------ the settings file's command lines
# The framework starts the program with the settings file's command, plus the chosen
# option's arg-set (none for the default).
if [ -n "${3:-}" ]; then
  framed=()
  command=$(sed -n 's/.*<command arg="\([^"]*\)".*/\1/p' "$3")
  [ -n "$command" ] || fail "the settings file has no command"
  mapfile -t sets < <(sed -n 's/.*arg-set="\([^"]*\)".*/\1/p' "$3")
  [ "${#sets[@]}" -eq 5 ] || fail "the settings file offers ${#sets[@]} shows besides the default, not 5"
  # shellcheck disable=SC2086
  frame "settings-default" 3 TERM $command
  for set in "${sets[@]}"; do
    # shellcheck disable=SC2086
    frame "settings-${set#--}" 3 TERM $command $set
  done
  wait
  pids=()
  for name in "${framed[@]}"; do expect_end "$name" 143; done
fi

echo "$failures failure(s)"
exit $((failures > 0))
