#!/usr/bin/env bash
# Ctrl+Z end to end, in tmux. In an interactive shell the program stops every time,
# in the intro, at the menu and in every show, leaving the terminal as the shell had
# it; `fg` brings it back, redrawn. Where no shell could continue it (the program
# run as a pane's own process, its process group orphaned) Ctrl+Z is ignored.
# Usage: stop_test.sh PATH_TO_DNASAVER
set -u
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# No window may open in place of the terminal these tests expect.
unset DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW
DNASAVER=$(realpath "$1")
SOCKET="dnasaver-stop-$$"
STUCK="dnasaver-stop-stuck-$$"  # a server of its own, to be stopped
WORK=$(mktemp -d)
failures=0
cleanup() {
  # A program left stopped is continued, so that it sees the hang-up and ends.
  for f in "$WORK"/*.pid; do
    [ -s "$f" ] || continue
    p=$(cat "$f")
    [ "$(readlink /proc/"$p"/exe 2>/dev/null)" = "$DNASAVER" ] && kill -CONT "$p"
  done
  server=$(tmux -L "$STUCK" display -p '#{pid}' 2>/dev/null) && kill -CONT "$server"
  tmux -L "$STUCK" kill-server 2>/dev/null
  tmux -L "$SOCKET" kill-server 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

SERVER=$SOCKET
tm() { tmux -L "$SERVER" "$@" 2>>"$WORK/tmux.log"; }
source "$(dirname "$0")/lib.sh"
make_starter "$WORK"
new_pane() {  # NAME: an interactive shell, with job control
  tm new-session -d -s "$1" -x 80 -y 25 "bash --norc --noprofile"
  sleep 0.3
  tm send-keys -t "$1" "PS1='$ '; cd $WORK; clear" Enter
}
run_in() {  # NAME ARGUMENTS...: the program as the shell's foreground job, its PID in NAME.pid
  local name=$1; shift
  tm send-keys -t "$name" "$WORK/started $WORK/$name.pid $DNASAVER $*; echo \"status=\$?\" > $WORK/$name.status" Enter
}
wait_state() {  # PID STATE SECONDS: until the process is in STATE (T: stopped; !T: not stopped)
  local deadline=$((SECONDS + $3)) state
  while [ $SECONDS -le $deadline ]; do
    state=$(state_of "$1")
    case $2 in
      '!T') [ -n "$state" ] && [ "$state" != T ] && return 0 ;;
      *) [ "$state" = "$2" ] && return 0 ;;
    esac
    sleep 0.05
  done
  return 1
}
gone_from_screen() {  # PANE TEXT SECONDS: until the pane no longer shows TEXT
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -le $deadline ]; do
    screen_of "$1" | grep -qF -- "$2" || return 0
    sleep 0.1
  done
  return 1
}
# PANE OLD SECONDS: rows 1 to 23 of the pane once they are the letter stream and no
# longer OLD; status 1 if that does not come (the last such rows seen are printed).
stream_of() {
  local deadline=$((SECONDS + $3)) rows seen=$2
  while [ $SECONDS -le $deadline ]; do
    rows=$(screen_of "$1" | sed -n 1,23p)
    if [ "$(echo "$rows" | grep -cxE '[ACGT]{80}')" -eq 23 ]; then
      [ "$rows" != "$2" ] && { echo "$rows"; return 0; }
      seen=$rows
    fi
    sleep 0.05
  done
  echo "$seen"
  return 1
}
# While the program is stopped the shell has its terminal: line editing, echo and a
# visible cursor.
given_back() {  # PANE WHAT
  rm -f "$WORK/$1.stty"
  tm send-keys -t "$1" "stty -a | tr ' ' '\n' | grep -xE -- '-?(echo|icanon)' | tr '\n' ' ' > $WORK/$1.new; mv $WORK/$1.new $WORK/$1.stty" Enter
  for _ in $(seq 50); do [ -e "$WORK/$1.stty" ] && break; sleep 0.1; done
  if [ "$(cat "$WORK/$1.stty" 2>/dev/null)" = "icanon echo " ] &&
     [ "$(tm display -p -t "$1" '#{cursor_flag}')" = 1 ]; then
    pass "$2: the shell's modes and a visible cursor"
  else
    fail "$2: stty '$(cat "$WORK/$1.stty" 2>/dev/null)', cursor $(tm display -p -t "$1" '#{cursor_flag}')"
  fi
}
# A stop ends the shell's command line there (with status 148): `fg` writes the
# status the program then ends with.
continue_in() { tm send-keys -t "$1" "fg; echo \"status=\$?\" > $WORK/$1.status" Enter; }  # PANE
# One Ctrl+Z and `fg`: whether the program stopped, gave the shell its prompt, and
# came back redrawn over the shell's lines.
stop_and_continue() {  # PANE PID
  tm send-keys -t "$1" C-z
  wait_state "$2" T 3 || { echo "not stopped: state $(state_of "$2")"; return 1; }
  wait_for "$1" "Stopped" 3 >/dev/null || { echo "the shell did not report the stop"; return 1; }
  continue_in "$1"
  wait_state "$2" '!T' 3 || { echo "still stopped after fg"; return 1; }
  gone_from_screen "$1" "Stopped" 3 || { echo "not redrawn after fg"; screen_of "$1"; return 1; }
}

for SERVER in "$STUCK" "$SOCKET"; do
  tm -f /dev/null new-session -d -s idle -x 80 -y 25 "sleep 600"
  tm set -g escape-time 0
  tm set -g default-terminal tmux-256color
  tm set -g status off
done
SERVER=$STUCK
new_pane stuck
run_in stuck --show A
SERVER=$SOCKET

new_pane intro
for show in A B C D E F; do new_pane "show-$show"; done
run_in intro
for show in A B C D E F; do
  if [ $show = C ]; then
    tm send-keys -t show-C "export SDL_AUDIODRIVER=dummy" Enter
  fi
  run_in "show-$show" --show $show
done

# ---------------------------------------------------------------- the intro and the menu
if wait_for intro "THE HELIXOMARVENTIS!" 5 >/dev/null; then
  pid=$(pid_from "$WORK/intro.pid")
  tm send-keys -t intro C-z
  if wait_state "$pid" T 3 && wait_for intro "Stopped" 3 >/dev/null; then
    pass "Ctrl+Z in the intro stops the program"
    given_back intro "stopped in the intro"
    continue_in intro
    if wait_state "$pid" '!T' 3 && wait_for intro "THE HELIXOMARVENTIS!" 3 >/dev/null &&
       gone_from_screen intro "Stopped" 3; then
      pass "fg: the intro comes back, redrawn"
    else
      fail "fg: the intro not back"; screen_of intro
    fi
    [ "$(tm display -p -t intro '#{cursor_flag}')" = 0 ] && pass "fg: the cursor hidden again" || fail "fg: the cursor shows"
  else
    fail "Ctrl+Z in the intro: state $(state_of "$pid")"; screen_of intro
  fi
  if wait_for intro "F. Quentarbloom" 8 >/dev/null; then
    # A second stop in the same run: the program's own handler is back after the first.
    tm send-keys -t intro C-z
    if wait_state "$pid" T 3 && wait_for intro "Stopped" 3 >/dev/null; then
      given_back intro "stopped again, at the menu"
      continue_in intro
      wait_state "$pid" '!T' 3 && gone_from_screen intro "Stopped" 3 && pass "Ctrl+Z at the menu, and fg" \
        || { fail "fg at the menu"; screen_of intro; }
      [ "$(tm display -p -t intro '#{cursor_flag}')" = 0 ] || fail "fg at the menu: the cursor shows"
    else
      fail "the second Ctrl+Z, at the menu: state $(state_of "$pid")"; screen_of intro
    fi
    tm send-keys -t intro Escape z
    sleep 0.3
    screen_of intro | grep -qF "A. Version 1 (fast)" && pass "the menu still takes keys after fg" \
      || { fail "the menu after fg"; screen_of intro; }
  else
    fail "no menu after the intro"
  fi
else
  fail "no intro"
fi

# ---------------------------------------------------------------- show A, twenty times
# The stream's frames come many times a second: a Ctrl+Z that lands while one is being
# drawn must stop the program too.
pid=$(pid_from "$WORK/show-A.pid")
if wait_for show-A "Loading data..." 10 >/dev/null && sleep 4; then
  stopped=0
  for try in $(seq 20); do
    if why=$(stop_and_continue show-A "$pid"); then
      stopped=$((stopped + 1))
    else
      echo "try $try: $why"
      # A lost Ctrl+Z left `fg` with the show, as keys; a stop that came late is ended.
      [ "$(state_of "$pid")" = T ] && { continue_in show-A; wait_state "$pid" '!T' 3; }
    fi
    sleep "0.$((RANDOM % 4))"
  done
  [ $stopped -eq 20 ] && pass "show A: Ctrl+Z stopped it 20 times of 20" || fail "show A: Ctrl+Z stopped it $stopped times of 20"
  # The pane shows the stream once tmux has taken the whole first frame after fg, and
  # a different stream picture once another has come: each waited for, as a loaded
  # machine may take its time over either.
  if first=$(stream_of show-A "" 5) && second=$(stream_of show-A "$first" 5); then
    pass "show A: the stream runs on after fg"
  else
    fail "show A: no stream after fg (state $(state_of "$pid"), waiting in $(cat /proc/"$pid"/wchan 2>/dev/null))"
    printf -- '--- the last stream picture seen:\n%s\n--- now:\n' "$first"; screen_of show-A
  fi
  rm -f "$WORK/show-A.status"
  tm send-keys -t show-A Escape
  [ "$(status_of show-A 3)" = status=0 ] && pass "show A: Escape still ends it with status 0" \
    || fail "show A: $(status_of show-A 0)"
else
  fail "show A never started"
fi

# ---------------------------------------------------------------- shows B to F
# They started with show A; by now they are well past their openings.
for show in B C D E F; do
  pid=$(pid_from "$WORK/show-$show.pid")
  ok=0
  for try in 1 2 3; do
    if why=$(stop_and_continue "show-$show" "$pid"); then ok=$((ok + 1)); else echo "show $show, try $try: $why"; fi
    sleep 0.2
  done
  [ $ok -eq 3 ] && pass "show $show: Ctrl+Z stopped it 3 times of 3" || fail "show $show: Ctrl+Z stopped it $ok times of 3"
  rm -f "$WORK/show-$show.status"
  tm send-keys -t "show-$show" Escape
  [ "$(status_of "show-$show" 4)" = status=0 ] || fail "show $show: $(status_of "show-$show" 0) after Escape"
done

# ---------------------------------------------------------------- no shell to continue it
# The program in the terminal's foreground, in a process group of its own whose
# parent has gone: the group is orphaned, and a stopped program there would stay
# stopped (a pane's own process would not do: tmux continues it).
cat >"$WORK/orphan.pl" <<'EOF'
use POSIX qw(setpgid tcsetpgrp);
my $pid_file = shift;
my $middle = fork() // die;
if ($middle == 0) {
  my $child = fork() // die;
  exit 0 if $child;  # the parent goes: the child's group is orphaned
  sleep 1;
  setpgid(0, 0) or die "setpgid: $!";
  $SIG{TTOU} = 'IGNORE';
  tcsetpgrp(0, $$) or die "tcsetpgrp: $!";
  $SIG{TTOU} = 'DEFAULT';
  open my $out, '>', $pid_file or die;
  print $out "$$\n";
  close $out;
  exec @ARGV or die;
}
waitpid($middle, 0);
sleep 600;
EOF
tm new-session -d -s orphan -x 80 -y 25 "exec perl $WORK/orphan.pl $WORK/orphan.pid $DNASAVER --show A"
pid=$(pid_from "$WORK/orphan.pid" 5)
if [ -n "$pid" ] && wait_for orphan "Loading data..." 10 >/dev/null; then
  echo "orphaned: parent $(sed 's/.*) //' /proc/"$pid"/stat | cut -d' ' -f2), group $(sed 's/.*) //' /proc/"$pid"/stat | cut -d' ' -f3)"
  # What reaches the pane from just before Ctrl+Z on: no give-back (the cursor shown)
  # and no redraw (a whole frame starts with a clear), only the stream's own frames.
  for _ in $(seq 100); do screen_of orphan | grep -qE '^[ACGT]{80}$' && break; sleep 0.2; done
  tm pipe-pane -t orphan -O "cat > $WORK/orphan.out"
  sleep 0.5
  tm send-keys -t orphan C-z
  if wait_state "$pid" T 2; then
    fail "orphaned: Ctrl+Z stopped a program that no shell could continue"
    kill -CONT "$pid"
  else
    pass "orphaned: Ctrl+Z ignored"
  fi
  tm pipe-pane -t orphan
  show_cursor=$(tput -T tmux-256color cnorm) clear=$(tput -T tmux-256color clear)
  if [ ! -s "$WORK/orphan.out" ]; then
    fail "orphaned: nothing of the stream recorded"
  elif grep -qF -- "$show_cursor" "$WORK/orphan.out" || grep -qF -- "$clear" "$WORK/orphan.out"; then
    fail "orphaned: Ctrl+Z gave the terminal back or redrew it"
  else
    pass "orphaned: nothing given back or redrawn ($(wc -c <"$WORK/orphan.out") bytes of frames)"
  fi
  tm send-keys -t orphan Escape
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { fail "orphaned: Escape did not end it"; kill "$pid"; } || pass "orphaned: Escape still ends it"
else
  fail "orphaned: the show did not start"; screen_of orphan
fi

# ---------------------------------------------------------------- while the terminal takes no output
# tmux stops reading, so that the show waits in a write of a frame; Ctrl+Z comes
# then, as the terminal sends it: SIGTSTP to the foreground process group.
SERVER=$STUCK
pid=$(pid_from "$WORK/stuck.pid")
for _ in $(seq 100); do screen_of stuck | grep -qE '^[ACGT]{80}$' && break; sleep 0.2; done
if [ -n "$pid" ] && screen_of stuck | grep -qE '^[ACGT]{80}$'; then
  group=$(sed 's/.*) //' /proc/"$pid"/stat | cut -d' ' -f3)
  server=$(tm display -p '#{pid}')
  kill -STOP "$server"
  sleep 1.5
  echo "output stopped: the program waits in $(cat /proc/"$pid"/wchan 2>/dev/null)"
  kill -TSTP -- "-$group"
  sleep 0.3
  kill -CONT "$server"
  if wait_state "$pid" T 5; then
    pass "Ctrl+Z while a frame waits for the terminal stops the program"
    sleep 0.5
    continue_in stuck
    wait_state "$pid" '!T' 3 && gone_from_screen stuck "Stopped" 3 && pass "and fg brings it back, redrawn" \
      || { fail "fg after the stop while output was stuck"; screen_of stuck; }
  else
    fail "Ctrl+Z while a frame waits for the terminal was lost: state $(state_of "$pid")"
  fi
  rm -f "$WORK/stuck.status"
  tm send-keys -t stuck Escape
  [ "$(status_of stuck 4)" = status=0 ] || fail "stuck output: $(status_of stuck 0) after Escape"
else
  fail "stuck output: show A never ran its stream"; screen_of stuck
fi
SERVER=$SOCKET

[ $failures -gt 0 ] && [ -s "$WORK/tmux.log" ] && { echo "--- tmux said:"; cat "$WORK/tmux.log"; }
echo "$failures failure(s)"
[ $failures -eq 0 ]
