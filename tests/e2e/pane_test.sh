#!/usr/bin/env bash
# The pane, cell for cell, against the screen model: a helper draws pictures through
# the terminal console and reads its own pane back after every frame (pane_frames).
# At 80 columns full rows run on into the next, the screen's last row included as the
# picture's; on a wider terminal whose entry has no back-colour erase the margin is
# painted, and must show as spaces on black; TERM=linux has eight colours and bold.
# With `xterm`, the same in xterm on the X server in DISPLAY (under xvfb-run), which
# prints its screen with every cell's attributes for the helper to read.
# Usage: pane_test.sh PATH_TO_PANE_FRAMES [xterm]
set -u
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW COLORTERM
HELPER=$(realpath "$1")
MODE=${2:-tmux}
SOCKET="dnasaver-pane-$$"
WORK=$(mktemp -d)
failures=0
trap 'tmux -L "$SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
tm() { tmux -L "$SOCKET" "$@" 2>>"$WORK/tmux.log"; }
source "$(dirname "$0")/lib.sh"

# NAME STATUS WHAT: the helper's verdict
verdict() {
  if [ "$2" = status=0 ]; then
    pass "$3: $(cat "$WORK/$1.err")"
  else
    fail "$3 ($2)"; cat "$WORK/$1.err"
  fi
}

# NAME COLUMNS ROWS ENVIRONMENT WHAT
check() {
  local name=$1 columns=$2 rows=$3 environment=$4 what=$5
  local run="env $environment $HELPER 30 $columns$rows 2>$WORK/$name.err; echo status=\$? >$WORK/$name.status"
  if [ "$MODE" = xterm ]; then
    # xterm prints the screen to the file, each time the helper asks (CSI i).
    env DISPLAY="$DISPLAY" xterm -geometry "${columns}x$rows" \
      -xrm "XTerm*printerCommand: cat >>$WORK/$name.printed" -xrm 'XTerm*printAttributes: 2' \
      -e sh -c "PANE_FRAMES_PRINTED=$WORK/$name.printed $run" &
    local xterm=$!
    verdict "$name" "$(status_of "$name" 60)" "xterm: $what"
    kill "$xterm" 2>/dev/null
    wait "$xterm" 2>/dev/null
  else
    tm new-session -d -s "$name" -x "$columns" -y "$rows" "unset DISPLAY; $run; sleep 600"
    verdict "$name" "$(status_of "$name" 60)" "$what"
  fi
}

if [ "$MODE" = xterm ]; then
  [ -n "${DISPLAY:-}" ] || { echo "FAIL: no DISPLAY; run this under xvfb-run"; exit 1; }
  check full 80 25 TERM=xterm-256color "80x25, rows running on to the screen's last"
  check bottom 80 24 TERM=xterm-256color "80x24, the picture's 24 rows on the screen's last"
  check narrow 80 25 "TERM=xterm-256color LC_ALL=C" "80x25 outside UTF-8: the line-drawing set at the rows' ends"
  check wide 101 30 TERM=screen-256color "101x30 as GNU screen's TERM, without back-colour erase: the margin painted"
else
  tm -f /dev/null new-session -d -s idle -x 80 -y 25 "sleep 600"
  tm set -g status off
  tm set -g default-terminal tmux-256color
  infocmp -1 tmux-256color | grep -qE '^\s(bce),' && fail "tmux-256color has bce: the margin case needs an entry without it"
  check full 80 25 TERM=tmux-256color "tmux-256color 80x25, rows running on to the screen's last"
  check bottom 80 24 TERM=tmux-256color "tmux-256color 80x24, the picture's 24 rows on the screen's last"
  check tall 80 31 TERM=tmux-256color "tmux-256color 80x31, margin rows above and below"
  check wide 101 30 TERM=tmux-256color "tmux-256color 101x30, no back-colour erase: the margin painted"
  check linux 80 25 TERM=linux "TERM=linux 80x25, eight colours and bold"
  check linux-wide 97 27 TERM=linux "TERM=linux 97x27, back-colour erase"
  check narrow 80 25 "TERM=tmux-256color LC_ALL=C" "tmux-256color 80x25 outside UTF-8: the line-drawing set at the rows' ends"
  check linux-narrow 80 24 "TERM=linux LC_ALL=C" "TERM=linux 80x24 outside UTF-8"
fi

[ $failures -gt 0 ] && [ -s "$WORK/tmux.log" ] && { echo "--- tmux said:"; cat "$WORK/tmux.log"; }
echo "$failures failure(s)"
[ $failures -eq 0 ]
