# What the scripts that run the program on an X server share, sourced after lib.sh:
# the environment every run starts from, a work folder (WORK), and the programs the
# script starts, kept in `pids` and ended with it.

export LC_ALL=C.UTF-8
# SDL chooses X itself; sound goes nowhere.
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
WORK=$(mktemp -d)

# Only what the script started and still runs: once ended, a child's number may
# belong to somebody else's process.
pids=()
cleanup() {
  for p in "${pids[@]}"; do running "$p" && kill -KILL "$p" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
# window_of SECONDS [PID]: the id of the program's window (PID's, when given), once
# it is mapped. On a loaded machine a window may take seconds to appear.
window_of() {
  local deadline=$((SECONDS + $1)) id by_pid=()
  [ -n "${2:-}" ] && by_pid=(--pid "$2")
  while [ $SECONDS -le "$deadline" ]; do
    id=$(xdotool search --onlyvisible "${by_pid[@]}" --name '^dnasaver$' 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

[ -n "${DISPLAY:-}" ] || { echo "FAIL: no DISPLAY; run this under xvfb-run"; exit 1; }
# Under the sanitizers: the system's D-Bus library, which SDL uses, keeps a buffer
# to the end; only leaks through it are let pass, and not counted as output on stderr.
printf 'leak:libdbus-1.so\n' >"$WORK/lsan.supp"
export LSAN_OPTIONS="suppressions=$WORK/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
