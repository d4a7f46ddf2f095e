#!/usr/bin/env bash
# dnasaver as tmux's lock command, end to end. tmux locks only attached clients, so a
# client of an inner tmux server runs inside a pane of an outer one: the outer pane is
# the user's terminal, read with capture-pane and typed into with send-keys.
# Usage: lock_test.sh PATH_TO_DNASAVER
set -u
# No window may open in place of the terminal these tests expect.
unset DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW
DNASAVER=$(realpath "$1")
OUTER="dnasaver-lock-outer-$$"
INNER="dnasaver-lock-inner-$$"
WORK=$(mktemp -d)
failures=0
trap 'tmux -L "$INNER" kill-server 2>/dev/null; tmux -L "$OUTER" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8 TERM=xterm-256color
unset TMUX

source "$(dirname "$0")/lib.sh"
make_starter "$WORK"
outer() { tmux -L "$OUTER" "$@"; }
screen_of() { outer capture-pane -p -t user; }
wait_for() {  # TEXT SECONDS
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -le $deadline ]; do
    screen_of | grep -qF -- "$1" && return 0
    sleep 0.2
  done
  echo "--- the user's terminal after waiting for '$1':"; screen_of; return 1
}

# A bad value for --show is a usage error, before any terminal is needed.
for args in "--show g" "--show" "--show ab" "--show a b" "--show 1"; do
  # shellcheck disable=SC2086
  out=$("$DNASAVER" $args </dev/null 2>"$WORK/err"); code=$?
  if [ $code -eq 2 ] && [ -z "$out" ] && grep -q '^dnasaver: --show takes one letter from A to F' "$WORK/err"; then
    pass "'$args': usage error, status 2"
  else
    fail "'$args': status $code, stdout '$out', stderr '$(cat "$WORK/err")'"
  fi
done

# The inner server: the recipe of the manual, with the lock command's status and PID kept.
cat >"$WORK/inner.conf" <<CONF
set -g lock-command '$WORK/started $WORK/lock.pid $DNASAVER --show F; echo "status=\$?" > $WORK/lock.status'
set -g lock-after-time 3
set -sg escape-time 0
set -g status off
CONF
tmux -L "$INNER" -f "$WORK/inner.conf" new-session -d -s work -x 80 -y 25 "bash --norc --noprofile"

# The user's terminal, attached to the inner server.
outer -f /dev/null new-session -d -s user -x 80 -y 25 "bash --norc --noprofile"
outer set -g status off
outer set -sg escape-time 0
outer send-keys -t user "export LC_ALL=C.UTF-8 TERM=tmux-256color; tmux -L $INNER attach -t work" Enter
tmux -L "$INNER" send-keys -t work "PS1='$ '; clear; echo inner shell ready" Enter
if wait_for "inner shell ready" 10; then pass "the client is attached"; else fail "no client"; exit 1; fi

# Idle for lock-after-time: the show comes up in the user's terminal.
wait_for "THE HELIXOMARVENTIS!" 15 && pass "idle: the intro comes up" || fail "no intro after lock-after-time"
wait_for "QUENTARBLOOMS" 20 && pass "then show F, without a menu key" || fail "show F never came"
screen_of | grep -q "inner shell ready" && fail "the session shows through the show" \
  || pass "the session is hidden"

# Nothing could continue a stopped lock screen (tmux waits for its lock command, and
# the program runs with Ctrl+Z ignored): Ctrl+Z is ignored.
if pid=$(pid_from "$WORK/lock.pid"); then
  outer send-keys -t user C-z
  stopped=0
  for _ in $(seq 15); do [ "$(state_of "$pid")" = T ] && stopped=1; sleep 0.1; done
  if [ $stopped = 1 ]; then
    fail "Ctrl+Z stopped the lock screen"
    kill -CONT "$pid"
  else
    screen_of | grep -qF "QUENTARBLOOMS" && pass "Ctrl+Z is ignored in the lock screen" \
      || { fail "the lock screen after Ctrl+Z"; screen_of; }
  fi
else
  fail "no PID for the lock command"
fi

# Escape ends the show, and tmux gives the session straight back: nothing is locked.
outer send-keys -t user Escape
wait_for "inner shell ready" 10 && pass "Escape gives the session back" || fail "session not back after Escape"
for _ in $(seq 50); do [ -s "$WORK/lock.status" ] && break; sleep 0.1; done
[ "$(cat "$WORK/lock.status" 2>/dev/null)" = "status=0" ] && pass "the lock command ended with status 0" \
  || fail "lock command: '$(cat "$WORK/lock.status" 2>/dev/null)'"

# lock-client locks at once, and Escape during the intro ends the show at its first key check.
rm -f "$WORK/lock.status" "$WORK/lock.pid"
tmux -L "$INNER" lock-client
wait_for "THE HELIXOMARVENTIS!" 10 && pass "lock-client starts the show" || fail "lock-client"
outer send-keys -t user Escape
wait_for "inner shell ready" 15 && pass "Escape typed in the intro ends it once show F starts" \
  || fail "Escape during the intro"
for _ in $(seq 50); do [ -s "$WORK/lock.status" ] && break; sleep 0.1; done
[ "$(cat "$WORK/lock.status" 2>/dev/null)" = "status=0" ] && pass "status 0 again" \
  || fail "second lock: '$(cat "$WORK/lock.status" 2>/dev/null)'"

echo "$failures failure(s)"
exit $((failures > 0))
