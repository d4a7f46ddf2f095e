#!/usr/bin/env bash
# The colours dnasaver sends, as tmux records them (capture-pane -e): 24-bit colour
# where COLORTERM says the terminal takes it (but not under GNU screen, which drops
# it), the entry's own colours otherwise, eight colours with bold for the bright half,
# and nothing sent blinking that shows nothing. Each program is ended by its own PID.
# Usage: colour_test.sh PATH_TO_DNASAVER
set -u
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW COLORTERM
DNASAVER=$(realpath "$1")
SOCKET="dnasaver-colour-$$"
WORK=$(mktemp -d)
failures=0
trap 'tmux -L "$SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT

tm() { tmux -L "$SOCKET" "$@" 2>>"$WORK/tmux.log"; }
source "$(dirname "$0")/lib.sh"
colours_of() { tm capture-pane -e -p -t "$1"; }

tm -f /dev/null new-session -d -s idle -x 80 -y 25 "sleep 600"
tm set -g escape-time 0
tm set -g status off
tm set -g default-terminal tmux-256color
# The program in a session of its own, started through env, so that the pane's
# process is the program itself.
start() {  # NAME [env's arguments]
  local name=$1; shift
  tm new-session -d -s "$name" -x 80 -y 25 "env $* $DNASAVER; sleep 600"
}
stop() {  # NAME: Escape, then the pane's program ended by its PID if still there
  local pid
  pid=$(tm display -p -t "$1" '#{pane_pid}')
  tm send-keys -t "$1" Escape
  sleep 0.3
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
}

# ---------------------------------------------------------------- COLORTERM
for pane in true bit24 screen-in-tmux; do
  case $pane in
    true) start true COLORTERM=truecolor TERM=tmux-256color ;;
    bit24) start bit24 COLORTERM=24bit TERM=xterm-256color ;;
    screen-in-tmux) start screen-in-tmux COLORTERM=truecolor TERM=screen-256color ;;
  esac
  if wait_for "$pane" "THE HELIXOMARVENTIS!" 5 >/dev/null &&
     colours_of "$pane" | sed -n 4p | grep -qF $'\e[38;2;0;170;0mTHE HELIXOMARVENTIS!' &&
     colours_of "$pane" | sed -n 8p | grep -qF $'\e[38;2;85;255;85mA' &&
     colours_of "$pane" | grep -qF $'\e[48;2;0;0;0m' && ! colours_of "$pane" | grep -qF $'\e[38;5;'; then
    pass "$pane: 24-bit VGA colours, black exact"
  else
    fail "$pane: 24-bit colours"; colours_of "$pane" | sed -n 1,8p | cat -v
  fi
  stop "$pane"
done
start screen -u TMUX COLORTERM=truecolor TERM=screen-256color
if wait_for screen "THE HELIXOMARVENTIS!" 5 >/dev/null &&
   colours_of screen | sed -n 4p | grep -qF $'\e[38;5;34mTHE HELIXOMARVENTIS!' && ! colours_of screen | grep -qF $'\e[38;2;'; then
  pass "GNU screen's TERM outside tmux: the 256-colour set, whatever COLORTERM says"
else
  fail "GNU screen's TERM outside tmux"; colours_of screen | sed -n 1,8p | cat -v
fi
stop screen

# ---------------------------------------------------------------- eight colours
start eight TERM=screen
if wait_for eight "THE HELIXOMARVENTIS!" 5 >/dev/null && colours_of eight | sed -n 8p | grep -qF $'\e[1m\e[32mA'; then
  pass "eight colours: the bright half in bold"
else
  fail "eight colours"; colours_of eight | sed -n 1,8p | cat -v
fi
# Show D writes one word in 17 in blinking black on black, which shows nothing: no
# cell is ever sent blinking.
tm send-keys -t eight Up
wait_for eight "F. Quentarbloom" 3 >/dev/null && tm send-keys -t eight d
if wait_for eight "Deoxyrilonucleicacid" 8 >/dev/null; then
  blinking=0
  for _ in $(seq 30); do
    colours_of eight | grep -qE $'\e\\[([0-9;]*;)?5(;[0-9;]*)?m' && blinking=$((blinking + 1))
    sleep 0.1
  done
  [ "$blinking" -eq 0 ] && pass "mode D: no cell sent blinking in 30 captures" \
    || { fail "blinking cells in $blinking of 30 captures"; colours_of eight | cat -v; }
else
  fail "eight colours: mode D never came"
fi
stop eight

[ $failures -gt 0 ] && [ -s "$WORK/tmux.log" ] && { echo "--- tmux said:"; cat "$WORK/tmux.log"; }
echo "$failures failure(s)"
[ $failures -eq 0 ]
