#!/usr/bin/env bash
# How soon the user's input ends `dnasaver --saver`, on X11 (a virtual X server,
# xdotool) and under a headless sway (the tests' pointer helper, wtype): from the
# moment the input is sent to the moment the program has ended, in milliseconds, over
# a few rounds per input. The target is 100 ms at most.
#   saver_end_figures.sh DNASAVER POINTER_HELPER [ROUNDS]
set -u
DNASAVER=$(realpath "$1")
POINTER=$(realpath "$2")
ROUNDS=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
tests="$here/../tests/e2e"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# end_of PID T0: the milliseconds from T0 until PID has ended (polled every 2 ms, a
# child of this shell), or "missed" after 5 s, when it is killed.
end_of() {
  local t
  while kill -0 "$1" 2>/dev/null; do
    t=$(now_ms)
    if [ $((t - $2)) -gt 5000 ]; then
      kill -KILL "$1"
      wait "$1" 2>/dev/null
      echo missed
      return
    fi
    sleep 0.002
  done
  echo $(($(now_ms) - $2))
  wait "$1" 2>/dev/null
}
# figures NAME MS...: the median and the largest.
figures() {
  local name=$1
  shift
  printf '%s\n' "$@" | grep -v missed | sort -n | awk -v name="$name" -v missed="$(printf '%s\n' "$@" | grep -c missed)" \
    '{v[NR] = $1} END {
    printf "%-44s median %4d ms, largest %4d ms over %d rounds", name, v[int((NR + 1) / 2)], v[NR], NR
    if (missed > 0) printf ", %d more not ended within 5 s", missed
    printf "\n" }'
}

if [ "${SAVER_FIGURES_PART:-}" = x11 ]; then
  export SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER XSCREENSAVER_WINDOW
  # With no window manager SDL waits 100 ms for one to answer as the full-screen
  # window goes: a desktop has one, and openbox stands in for it.
  manager=none
  if [ "${SAVER_FIGURES_MANAGER:-}" = openbox ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    manager=openbox
    sleep 1
  fi
  for input in "key space" "mousemove_relative 50 0" "click 1"; do
    times=()
    for _ in $(seq "$ROUNDS"); do
      xdotool mousemove 300 300
      "$DNASAVER" --saver </dev/null >/dev/null 2>&1 &
      pid=$!
      until xdotool search --onlyvisible --pid "$pid" --name '^dnasaver$' >/dev/null 2>&1; do sleep 0.1; done
      sleep 1  # the intro under way
      # A pixel's motion first, as a mouse moved sends a stream of them: the first
      # motion a window gets only tells it where the pointer is (a window manager that
      # moves the window on showing it leaves the one SDL made of its appearing behind).
      xdotool mousemove_relative 1 0
      sleep 0.3
      t0=$(now_ms)
      # shellcheck disable=SC2086
      xdotool $input &
      sent=$!
      times+=("$(end_of "$pid" "$t0")")
      wait "$sent"
    done
    figures "X11 ($manager), xdotool $input" "${times[@]}"
  done
  exit 0
fi

if [ "${SAVER_FIGURES_PART:-}" != sway ]; then
  for manager in none openbox; do
    command -v "$manager" >/dev/null || [ $manager = none ] || continue
    SAVER_FIGURES_PART=x11 SAVER_FIGURES_MANAGER=$manager \
      xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" bash "$0" "$@"
  done
  SAVER_FIGURES_PART=sway bash "$0" "$@"
  exit 0
fi

failures=0
source "$tests/lib.sh"
source "$tests/sway_lib.sh"
cp "$DNASAVER" "$PROGRAM"
chmod 755 "$PROGRAM"
start_sway
start_pointer "$POINTER" || { echo "no pointer: $(cat "$WORK/pointer.err")"; exit 1; }
for input in "key" "move 50 0" "click"; do
  times=()
  for _ in $(seq "$ROUNDS"); do
    exec_as_user "$PROGRAM" --saver </dev/null >/dev/null 2>&1 &
    pid=$!
    wait_for_windows 2 15 "$pid"
    sleep 1
    pointer move 1 0
    sleep 0.3
    if [ "$input" = key ]; then
      # wtype pauses 100 ms before the key, without which keys were seen not to arrive.
      exec_as_user wtype -s 100 -k space &
      t0=$(($(now_ms) + 100))
    else
      t0=$(now_ms)
      echo "$input" >&7
    fi
    times+=("$(end_of "$pid" "$t0")")
  done
  figures "sway, $([ "$input" = key ] && echo "wtype key" || echo "pointer $input")" "${times[@]}"
done
