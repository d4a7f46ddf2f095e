#!/usr/bin/env bash
# What the program's full-screen window costs under a headless sway (Wayland, its
# pictures through SDL's renderer) beside the same on a virtual X server (X11, the
# window's own pixels): the program's CPU and the display server's, in % of a core,
# at the menu and in shows A and D, over a few rounds of 5 seconds each, on a
# 1280x720 output. FIGURES_ENV ("NAME=VALUE ...") is given to the program under sway
# (to try Mesa's settings, say); FIGURES_X11=no leaves the X server's part out.
#   wayland_figures.sh DNASAVER [ROUNDS]
set -u
DNASAVER=$(realpath "$1")
ROUNDS=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
tests="$here/../tests/e2e"
SECONDS_MEASURED=5

# cpu PID: the CPU seconds of all of its threads so far.
cpu() {
  local total=0 ns
  for task in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$task" 2>/dev/null || continue
    total=$((total + ns))
  done
  echo "$total"
}
# measure PROGRAM_PID SERVER_PID: "program% server%" over SECONDS_MEASURED.
measure() {
  local p0 s0 p1 s1
  p0=$(cpu "$1"); s0=$(cpu "$2")
  sleep "$SECONDS_MEASURED"
  p1=$(cpu "$1"); s1=$(cpu "$2")
  awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v t="$SECONDS_MEASURED" \
    'BEGIN { printf "%.1f %.1f\n", p / t / 1e7, s / t / 1e7 }'
}
# report NAME "P S"...: the median of each column over the rounds.
report() {
  local name=$1 p s
  shift
  p=$(printf '%s\n' "$@" | awk '{print $1}' | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  s=$(printf '%s\n' "$@" | awk '{print $2}' | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  printf "%-34s program %5s%%  display server %5s%%  (median of %d)\n" "$name" "$p" "$s" $#
}
# rounds SERVER_PID START_COMMAND...: the menu (which waits for a key) and shows A and
# D (started with --show), each measured once the intro is over.
rounds() {
  local server=$1 what pid
  shift
  for what in menu a d; do
    local figures=()
    for _ in $(seq "$ROUNDS"); do
      if [ "$what" = menu ]; then "$@" & else "$@" --show "$what" & fi
      pid=$!
      sleep 14
      figures+=("$(measure "$pid" "$server")")
      kill -TERM "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    done
    report "$LABEL, $([ $what = menu ] && echo "at the menu" || echo "show ${what^^}")" "${figures[@]}"
  done
}

if [ "${FIGURES_PART:-}" = x11 ]; then
  export SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  server=$(pgrep -n Xvfb)
  LABEL="X11 (Xvfb)"
  rounds "$server" "$DNASAVER" --fullscreen
  exit 0
fi

[ "${FIGURES_X11:-}" = no ] || FIGURES_PART=x11 xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" bash "$0" "$@"

failures=0
source "$tests/lib.sh"
source "$tests/sway_lib.sh"
cp "$DNASAVER" "$PROGRAM"
chmod 755 "$PROGRAM"
start_sway
sway_pid=${pids[0]}
server=$(pgrep -n -P "$sway_pid" sway || echo "$sway_pid")
LABEL="sway (headless, pixman)"
USER_VARIABLES=${FIGURES_ENV:-} rounds "$server" exec_as_user "$PROGRAM" --fullscreen
