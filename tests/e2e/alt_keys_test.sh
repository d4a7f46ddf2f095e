#!/usr/bin/env bash
# Alt keys and terminal strings end to end, in tmux: each starts with the Escape byte,
# and none of them may end a show as Escape does. Show A runs while they are typed;
# after each the stream must still move, and a lone Escape must still end it.
# Usage: alt_keys_test.sh PATH_TO_DNASAVER
set -u
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# No window may open in place of the terminal these tests expect.
unset DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW
DNASAVER=$(realpath "$1")
SOCKET="dnasaver-alt-$$"
WORK=$(mktemp -d)
failures=0
trap 'tmux -L "$SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT

tm() { tmux -L "$SOCKET" "$@" 2>>"$WORK/tmux.log"; }
source "$(dirname "$0")/lib.sh"
make_starter "$WORK"

tm -f /dev/null new-session -d -s show -x 80 -y 25 "bash --norc --noprofile"
tm set -g escape-time 0
tm set -g default-terminal tmux-256color
tm set -g status off
sleep 0.3
tm send-keys -t show "PS1='$ '; cd $WORK; clear" Enter

stream_moves() {  # whether rows 1 to 23 hold base letters only and change
  local first second
  first=$(screen_of show | sed -n 1,23p); sleep 0.3; second=$(screen_of show | sed -n 1,23p)
  [ "$first" != "$second" ] && [ -n "$second" ] && [ -z "$(echo "$second" | tr -d 'ACGT\n')" ]
}
start_show() {  # until show A's stream runs
  rm -f "$WORK/show.status"
  tm send-keys -t show "clear; $WORK/started $WORK/show.pid $DNASAVER --show A; echo \"status=\$?\" > $WORK/show.status" Enter
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -le $deadline ]; do
    stream_moves && return 0
    sleep 0.2
  done
  return 1
}

# What each sends: tmux's key names, or bytes in hex (-H).
sent=(
  "Alt+1|M-1" "Alt+.|M-." "Alt+Space|M-Space" "Alt+/|M-/" "Alt+Enter|M-Enter" "Alt+Tab|M-Tab"
  "OSC title ending in BEL|-H 1b 5d 30 3b 74 07"
  "DCS answer ending in ST|-H 1b 50 31 24 72 1b 5c"
  "Alt+], the start of an OSC string|M-]"
  "Alt+Shift+P, the start of a DCS string|M-P"
)
if start_show; then
  for entry in "${sent[@]}"; do
    name=${entry%%|*}
    # shellcheck disable=SC2086  # the keys are words of their own
    tm send-keys -t show ${entry#*|}
    sleep 0.2
    if [ -s "$WORK/show.status" ]; then
      fail "$name ended the show ($(cut -d' ' -f1 "$WORK/show.status"))"
      start_show || { fail "show A did not start again"; screen_of show; break; }
    elif stream_moves; then
      pass "$name: the show runs on"
    else
      fail "$name: the stream stood still"; screen_of show
    fi
  done
  tm send-keys -t show Escape
  [ "$(status_of show 2)" = status=0 ] && pass "then Escape ends it with status 0" \
    || fail "Escape after them: $(status_of show 0)"
else
  fail "show A never ran"; screen_of show
fi

[ $failures -gt 0 ] && [ -s "$WORK/tmux.log" ] && { echo "--- tmux said:"; cat "$WORK/tmux.log"; }
echo "$failures failure(s)"
[ $failures -eq 0 ]
