#!/usr/bin/env bash
# End-to-end checks of dnasaver's window under a real Wayland compositor with no X
# server: a headless sway with two outputs, run as an unprivileged user. grim takes
# the screenshots, picture_helper compares them with the model, wtype types.
# Usage: wayland_test.sh window|saver|xwayland PATH_TO_DNASAVER PATH_TO_PICTURE_HELPER [PATH_TO_POINTER_HELPER]
set -u
PART=$1
DNASAVER=$(realpath "$2")
HELPER=$(realpath "$3")
POINTER_HELPER=${4:+$(realpath "$4")}
failures=0
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sway_lib.sh"
cp "$DNASAVER" "$PROGRAM"
chmod 755 "$PROGRAM"
if [ "$PART" = xwayland ]; then
  command -v Xwayland >/dev/null || { echo "skipped: no Xwayland"; exit 77; }
  XWAYLAND=force
fi
start_sway
# The saver's part only: the compositor draws the pointer's cursor into the screenshots
# of a window that does not hide it.
[ "$PART" = saver ] || POINTER_HELPER=
if [ -n "$POINTER_HELPER" ] && ! start_pointer "$POINTER_HELPER"; then
  fail "the pointer helper made no pointer: $(cat "$WORK/pointer.err")"
  POINTER_HELPER=
fi

# start ARGUMENTS...: the program as the compositor's user, no terminal; sets pid and
# started (when it was started, for the model's seed).
start() {
  started=$(date +%s.%N)
  exec_as_user "$PROGRAM" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  pid=$!
  pids+=("$pid")
}
# ends_by_sigterm NAME: SIGTERM ends the program started last, with status 143.
ends_by_sigterm() {
  kill -TERM "$pid"
  ended "$pid" 10
  [ "$status" = 143 ] && pass "$1: SIGTERM: status 143" || fail "$1: SIGTERM: $status"
}
# colours_of OUTPUT: the output's pixel count per VGA colour.
colours_of() { shot "$1" "$WORK/shot.ppm" && "$HELPER" colours "$WORK/shot.ppm"; }
# wait_for_show OUTPUT SECONDS: until the output shows a colour beside the menu's
# cyan on black: a show has started.
wait_for_show() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -le "$deadline" ]; do
    picture=$(colours_of "$1")
    grep -v '^size' <<<"$picture" | grep -qv '^colour [03] ' && return 0
    sleep 0.2
  done
  return 1
}
# wait_for_picture OUTPUT SECONDS: until the output shows a VGA colour but black (the
# compositor's own background is none of them).
wait_for_picture() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -le "$deadline" ]; do
    picture=$(colours_of "$1")
    grep '^colour ' <<<"$picture" | grep -qv '^colour 0 ' && return 0
    sleep 0.2
  done
  return 1
}
# wait_for_intro OUTPUT NAME SECONDS: until a screenshot of the output is the model's
# intro, kept as $WORK/NAME.ppm (and a PNG of it beside, when convert is there).
# The program's clock, and so its seed, started before its first picture was seen:
# only the ticks from its start to then are tried, which keeps each try short.
wait_for_intro() {
  local deadline=$((SECONDS + $3)) seen
  verdict="nothing drawn"
  wait_for_picture "$1" "$3" || return 1
  seen=$(date +%s.%N)
  while [ $SECONDS -le "$deadline" ]; do
    if shot "$1" "$WORK/$2.ppm"; then
      verdict=$("$HELPER" intro "$WORK/$2.ppm" "$started" "$seen") && return 0
    fi
    sleep 0.1
  done
  return 1
}
# status_of_file FILE SECONDS: the file's first line once it has one.
status_of_file() {
  local deadline=$((SECONDS + $2))
  until [ -s "$1" ]; do
    [ $SECONDS -ge "$deadline" ] && return 1
    sleep 0.1
  done
  head -1 "$1"
}
# keep NAME: the screenshot, where SCREENSHOTS names a folder to keep them in.
keep() {
  [ -n "${SCREENSHOTS:-}" ] || return 0
  mkdir -p "$SCREENSHOTS" && cp "$WORK/$1.ppm" "$SCREENSHOTS/$1.ppm"
}

if [ "$PART" = window ]; then
  for scale in ${SCALES:-1 2}; do
    sway_msg output HEADLESS-1 scale "$scale" >/dev/null
    sway_msg focus output HEADLESS-1 >/dev/null
    start --window
    if wait_for_windows 1 15 "$pid"; then
      pass "scale $scale: the window opened on Wayland: $(windows_of_program)"
    else
      fail "scale $scale: no window within 15 s: $(cat "$WORK/err")"
      continue
    fi
    if wait_for_intro HEADLESS-1 "intro-scale-$scale" 15; then
      pass "scale $scale: the intro's picture is the model's, pixel for pixel: $verdict"
    else
      fail "scale $scale: the picture is not the model's intro: $verdict; stderr: $(cat "$WORK/err")"
    fi
    keep "intro-scale-$scale"
    if [ "$scale" = 1 ]; then
      key -k space  # cuts the hold short
      if wait_for_colour HEADLESS-1 3 5 && ! shows "$picture" 10; then
        pass "a key reached the show: the menu, in cyan"
      else
        fail "no menu after a key"
      fi
      key d
      if wait_for_show HEADLESS-1 5; then
        pass "the menu took d: the show's colours took the menu's place"
      else
        fail "d not taken: still the menu: $picture"
      fi
    fi
    ends_by_sigterm "scale $scale"
    grep -q . "$WORK/err" && fail "scale $scale: stderr: $(cat "$WORK/err")"
  done
  sway_msg output HEADLESS-1 scale 1 >/dev/null

  # --fullscreen: the same picture over the whole output.
  start --fullscreen
  if wait_for_windows 1 15 "$pid" && wait_for_intro HEADLESS-1 fullscreen 15; then
    pass "--fullscreen: the intro's picture is the model's: $verdict"
  else
    fail "--fullscreen: $verdict; stderr: $(cat "$WORK/err")"
  fi
  ends_by_sigterm --fullscreen

  # No GL to be had (no EGL vendor library): the window cannot be drawn, and says why.
  USER_VARIABLES=__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent start --window
  ended "$pid" 20
  if [ "$status" = 1 ] && grep -Eq '^dnasaver: cannot (open a window|draw in the window): [^ ]' "$WORK/err"; then
    pass "no GL: status 1 and a reason: $(cat "$WORK/err")"
  else
    fail "no GL: status $status, stderr '$(cat "$WORK/err")'"
  fi
fi

if [ "$PART" = xwayland ]; then
  # A Wayland desktop with XWayland: DISPLAY and WAYLAND_DISPLAY both set. The window
  # opens through XWayland unless SDL_VIDEODRIVER says wayland; the picture is the
  # model's either way.
  x_display=$(sed -n 's/^DISPLAY=//p' "$RUN/environment")
  [ -n "$x_display" ] || fail "sway named no X display for XWayland"
  for driver in "" wayland; do
    USER_VARIABLES="DISPLAY=$x_display${driver:+ SDL_VIDEODRIVER=$driver}" start --window
    name=${driver:-default}
    expected=$([ "$driver" = wayland ] && echo xdg_shell || echo xwayland)
    if wait_for_windows 1 15 "$pid"; then
      shell=$(sway_msg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]):
        print(node.get("shell"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$pid")
      [ "$shell" = "$expected" ] && pass "$name driver: the window is $shell's" \
        || fail "$name driver: the window is ${shell:-nobody}'s, not $expected's"
      if wait_for_intro HEADLESS-1 "xwayland-$name" 15; then
        pass "$name driver: the intro's picture is the model's: $verdict"
      else
        fail "$name driver: not the model's intro: $verdict; stderr: $(cat "$WORK/err")"
      fi
      keep "xwayland-$name"
    else
      fail "$name driver: no window within 15 s: $(cat "$WORK/err")"
    fi
    ends_by_sigterm "$name driver"
  done
fi

if [ "$PART" = saver ]; then
  # --saver: a window on each of the two outputs, both with the picture; show F
  # starts by itself; a key ends it with status 0; so does SIGTERM, with 143.
  start --saver
  if wait_for_windows 2 15 "$pid"; then
    windows=$(windows_of_program | grep "pid $pid")
    outputs=$(awk '{print $1}' <<<"$windows" | sort -u | tr '\n' ' ')
    [ "$outputs" = "HEADLESS-1 HEADLESS-2 " ] && pass "one window on each output: $(tr '\n' ';' <<<"$windows")" \
      || fail "windows: $windows"
    for output in HEADLESS-1 HEADLESS-2; do
      if wait_for_intro "$output" "saver-$output" 15; then
        pass "$output: the intro's picture is the model's: $verdict"
      else
        fail "$output: not the model's intro: $verdict"
      fi
      keep "saver-$output"
    done
    for output in HEADLESS-1 HEADLESS-2; do
      wait_for_colour "$output" 11 15 && pass "$output: show F started by itself" || fail "$output: no show F"
    done
    kill -0 "$pid" 2>/dev/null && pass "nothing ended it meanwhile" || fail "it ended by itself"
    # An output added while it runs gets its window, with the picture. (Sway 1.7 cannot
    # take a headless output away again, so a display removed is not tried here.)
    sway_msg create_output >/dev/null
    placed=false
    wait_for_windows 3 15 "$pid" && windows_of_program | grep -q "^HEADLESS-3 .* pid $pid$" \
      && placed=true
    # Sway 1.7 with a pointer on its seat was seen, about one run in three, never to
    # draw a headless output made while it runs: the window is on it, full screen, its
    # frames committed and called back, and the output shows only the compositor's
    # background until its configuration is applied again, which tells the program's
    # windows nothing (no configure; the pointer leaves and enters where it was).
    if $placed && ! wait_for_picture HEADLESS-3 3; then
      sway_msg output HEADLESS-3 enable >/dev/null
      echo "note: sway drew the new output once its configuration was applied again"
    fi
    if $placed && wait_for_picture HEADLESS-3 10; then
      pass "an output added gets a window with the picture: $(grep -c . <<<"$(windows_of_program)") windows"
    else
      fail "no window on the added output: $(windows_of_program); $picture"
    fi
    kill -0 "$pid" 2>/dev/null && pass "nor did the new output end it" || fail "the new output ended it"
    if [ -n "$POINTER_HELPER" ]; then
      # The pointer's first motion in the window only tells where it is; one more pixel
      # is a desk knocked; fifty are the user.
      pointer move 1 0 && pointer move 1 0
      sleep 1
      kill -0 "$pid" 2>/dev/null && pass "pointer motions of one pixel do not end it" \
        || fail "ended by a pixel's motion: status $(wait "$pid"; echo $?)"
      moved=$(date +%s%N)
      pointer move 50 0
      ended "$pid" 10
      [ "$status" = 0 ] && pass "a motion of 50 pixels ends it: status 0 ($((($(date +%s%N) - moved) / 1000000)) ms)" \
        || fail "after 50 pixels: $status"
      start --saver
      if wait_for_windows 2 15 "$pid" && wait_for_colour HEADLESS-1 10 15; then
        pointer click
        ended "$pid" 10
        [ "$status" = 0 ] && pass "a button ends it: status 0" || fail "after a button: $status"
      else
        fail "no saver for the button: $(cat "$WORK/err")"
      fi
      start --saver
      wait_for_windows 2 15 "$pid" && wait_for_colour HEADLESS-1 10 15 || fail "no saver for the key"
    else
      echo "skipped: no pointer helper, so no pointer motion here (the window tests' X11 part has it)"
    fi
    keyed=$(date +%s%N)
    key -k space
    ended "$pid" 10
    [ "$status" = 0 ] && pass "a key ends it: status 0 ($((($(date +%s%N) - keyed) / 1000000)) ms after wtype began)" \
      || fail "after a key: $status; stderr: $(cat "$WORK/err")"
  else
    fail "not two windows within 15 s: $(windows_of_program); stderr: $(cat "$WORK/err")"
  fi
  # The focus moving between its own windows does not end it; passing to another
  # program's window does. The headless seat has no keyboard, and so no focus, of its
  # own: a wtype that types nothing and waits is the seat's keyboard meanwhile. (No
  # other wtype before it in this run: each gives the focused window a focus gain and
  # loss.)
  start --saver
  saver=$pid
  if wait_for_windows 2 15 "$saver" && wait_for_picture HEADLESS-2 15; then
    exec_as_user wtype -s 60000 '' &
    keyboard=$!
    pids+=("$keyboard")
    sleep 1
    kill -0 "$saver" 2>/dev/null && pass "a keyboard coming, and the focus with it, does not end it" \
      || fail "ended by the keyboard's coming: status $(wait "$saver"; echo $?)"
    sway_msg focus output HEADLESS-2 >/dev/null
    sleep 1
    kill -0 "$saver" 2>/dev/null && pass "the focus moving to its window on the other output does not end it" \
      || fail "ended by the focus moving to its own window: status $(wait "$saver"; echo $?)"
    start --window
    other=$pid
    if wait_for_windows 1 15 "$other"; then
      sway_msg "[pid=$other] focus" >/dev/null
      ended "$saver" 10
      [ "$status" = 0 ] && pass "the focus passing to another program's window ends it: status 0" \
        || fail "after the focus went to another window: $status"
    else
      fail "the other program's window did not open: $(cat "$WORK/err")"
    fi
    kill -TERM "$other" "$keyboard" 2>/dev/null
    ended "$other" 10
    ended "$keyboard" 10
  else
    fail "no windows for the focus: $(cat "$WORK/err")"
  fi
  start --saver --show b
  if wait_for_windows 2 15 "$pid"; then
    kill -TERM "$pid"
    ended "$pid" 10
    [ "$status" = 143 ] && pass "SIGTERM ends it: status 143" || fail "SIGTERM: $status"
  else
    fail "no windows for SIGTERM: $(cat "$WORK/err")"
  fi

  # The README's recipe with timeouts of one and three seconds: swayidle starts the
  # saver; while it runs the desktop is still idle, and the second timeout (the lock's)
  # comes all the same; a key ends it. Once idle again swayidle would start it again:
  # the script runs it once.
  if command -v swayidle >/dev/null; then
    cat >"$WORK/idle-saver" <<SCRIPT
#!/bin/sh
[ -e "$RUN/idle-started" ] && exit 0
echo \$\$ >"$RUN/idle-started"
exec "$PROGRAM" --saver 2>"$RUN/idle.err"
SCRIPT
    cat >"$WORK/idle-status" <<SCRIPT
#!/bin/sh
"$WORK/idle-saver"; echo "status \$?" >>"$RUN/idle.status"
SCRIPT
    chmod 755 "$WORK/idle-saver" "$WORK/idle-status"
    exec_as_user swayidle -w timeout 1 "$WORK/idle-status &" timeout 3 "echo >$RUN/locked" \
      >"$WORK/swayidle.log" 2>&1 &
    pids+=("$!")
    if idle_pid=$(pid_from "$RUN/idle-started" 15) && wait_for_windows 2 15 "$idle_pid"; then
      pass "swayidle started the saver after a second without input"
      if status_of_file "$RUN/locked" 15 >/dev/null && kill -0 "$idle_pid" 2>/dev/null; then
        pass "the saver keeps the desktop idle: the lock's timeout came while it ran"
      else
        fail "no second timeout while the saver ran: it holds the desktop awake"
      fi
      key -k space
      if [ "$(status_of_file "$RUN/idle.status" 10)" = "status 0" ]; then
        pass "a key ended the saver swayidle started: status 0"
      else
        fail "after a key: $(cat "$RUN/idle.status" 2>/dev/null); $(cat "$RUN/idle.err" 2>/dev/null)"
      fi
    else
      fail "swayidle started no saver: $(cat "$WORK/swayidle.log")"
    fi
  else
    echo "skipped: no swayidle"
  fi
fi

echo "$failures failure(s)"
exit $((failures > 0))
