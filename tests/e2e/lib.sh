# What the end-to-end scripts share. Each script sets `failures=0` and, for the pane
# helpers, defines `tm` to run tmux on its own server.

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

screen_of() { tm capture-pane -p -t "$1"; }
wait_for() {  # PANE TEXT SECONDS: until the pane shows TEXT
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -le $deadline ]; do
    screen_of "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  echo "--- pane $1 after waiting for '$2':"; screen_of "$1"; return 1
}

# Each script ends only the processes it started, found by the PID they had at start:
# `$WORK/started PIDFILE COMMAND...` writes its own PID to PIDFILE and becomes COMMAND.
make_starter() {  # DIR
  printf '#!/bin/sh\necho $$ >"$1"\nshift\nexec "$@"\n' >"$1/started"
  chmod +x "$1/started"
}
pid_from() {  # PIDFILE [SECONDS]: the PID written there, once it is
  local deadline=$((SECONDS + ${2:-5}))
  while [ $SECONDS -le $deadline ]; do
    [ -s "$1" ] && { cat "$1"; return 0; }
    sleep 0.05
  done
  return 1
}
state_of() { sed 's/.*) //' /proc/"$1"/stat 2>/dev/null | cut -d' ' -f1; }  # PID: R, S, T...
# NAME SECONDS: "status=N", the first word of $WORK/NAME.status once the run that
# writes it has ended, or "status=none".
status_of() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -le $deadline ]; do
    [ -s "$WORK/$1.status" ] && { cut -d' ' -f1 "$WORK/$1.status"; return 0; }
    sleep 0.1
  done
  echo "status=none"
}
# For the scripts that read their pictures' colours with a `colours_of WHERE...` of
# their own, which prints a picture's pixel count per VGA colour ("colour N COUNT"):
# shows COUNTS COLOUR: whether the counts hold that colour.
shows() { grep -q "^colour $2 " <<<"$1"; }
# wait_for_colour WHERE... COLOUR SECONDS: until the picture shows that VGA colour;
# its last counts are left in `picture`.
wait_for_colour() {
  local colour=${*: -2:1} deadline=$((SECONDS + ${*: -1}))
  while [ $SECONDS -le "$deadline" ]; do
    picture=$(colours_of "${@:1:$#-2}")
    shows "$picture" "$colour" && return 0
    sleep 0.2
  done
  echo "--- colours of ${*:1:$#-2} after waiting for colour $colour:"; echo "$picture"; return 1
}
# running PID: whether the script's background job PID still runs, as the shell's own
# table of jobs has it. The shell reaps an ended job at once, waited for or not, and
# the suite starts processes fast enough for its number to be another's within
# seconds: a signal sent to it then would end some other test.
running() { [ -n "$1" ] && jobs -pr | grep -qx "$1"; }
# For the scripts that keep the children they start in `pids` (x_lib.sh, sway_lib.sh):
# forget PID: a child that has been waited for.
forget() {
  local kept=() p
  for p in "${pids[@]}"; do [ "$p" = "$1" ] || kept+=("$p"); done
  pids=("${kept[@]}")
}
# ended PID SECONDS: sets status to the child's status once it has ended, or "running".
ended() {
  local deadline=$((SECONDS + $2))
  status=running
  while running "$1"; do
    [ $SECONDS -ge "$deadline" ] && return
    sleep 0.1
  done
  wait "$1"
  status=$?
  forget "$1"
}
