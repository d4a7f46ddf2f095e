#!/usr/bin/env bash
# End-to-end checks of dnasaver in a hostile or broken environment: a terminal that
# takes no output, every signal that ends a process, closed standard streams, huge
# window sizes, output that cannot be written, odd TERM values and locales.
# tmux runs the program; perl (always there on Debian) reports how it ended.
# Usage: hardening_test.sh PATH_TO_DNASAVER PATH_TO_CHATTY_LIBRARY
set -u
# The environment the checks rely on, whatever the caller's.
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TERM=xterm-256color
unset LINES COLUMNS TMUX
# No window may open in place of the terminal these tests expect.
unset DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW
WORK=$(mktemp -d)
DNASAVER=$(realpath "$1")
CHATTY=$(realpath "$2")  # keeps writing numbered lines on stderr
SOCKET="dnasaver-harden-$$"
failures=0
readers=()
cleanup() {
  for s in "$SOCKET" "$SOCKET-stopped"; do
    pid=$(tmux -L "$s" display -p '#{pid}' 2>/dev/null) && kill -CONT "$pid" 2>/dev/null
    tmux -L "$s" kill-server 2>/dev/null
  done
  for r in "${readers[@]}"; do kill -CONT "$r" 2>/dev/null; kill "$r" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
# Under AddressSanitizer the program needs terabytes of address space and dumps no core.
sanitized=0
ldd "$DNASAVER" | grep -q libasan && sanitized=1
chatty="LD_PRELOAD=$CHATTY"
[ $sanitized = 1 ] && chatty="$chatty ASAN_OPTIONS=verify_asan_link_order=0"

SERVER=$SOCKET
tm() { tmux -L "$SERVER" "$@" 2>>"$WORK/tmux.log"; }
source "$(dirname "$0")/lib.sh"
make_starter "$WORK"
start_server() {  # SOCKET
  SERVER=$1
  tm -f /dev/null new-session -d -s idle -x 80 -y 25 "sleep 900"
  tm set -g escape-time 0
  tm set -g default-terminal tmux-256color
  tm set -g status off
}
new_pane() {  # NAME COLUMNS ROWS: a session of its own, so that it has its own size
  tm new-session -d -s "$1" -x "$2" -y "$3" "bash --norc --noprofile"
  sleep 0.3
  tm send-keys -t "$1" "PS1='$ '; cd $WORK; ulimit -c unlimited; clear" Enter
}
# How a program ended, written to a file: "status=N core=0|1" (N is 128 + the signal
# for a death by signal), from the wait status itself; the program's PID goes to
# the file's name with .pid added. Like system, it ignores Ctrl+C and Ctrl+\ while
# it waits.
cat >"$WORK/report" <<'EOF'
my $file = shift;
my $pid = fork() // die "fork: $!";
if ($pid == 0) { exec { $ARGV[0] } @ARGV or exit 127; }
local $SIG{INT} = 'IGNORE';
local $SIG{QUIT} = 'IGNORE';
open my $p, '>', "$file.pid.new" or die;
print $p "$pid\n";
close $p;
rename "$file.pid.new", "$file.pid";
waitpid($pid, 0);
my $s = $?;
open my $out, '>', "$file.new" or die;
printf $out "status=%d core=%d\n", ($s & 127) ? 128 + ($s & 127) : $s >> 8, ($s & 128) ? 1 : 0;
close $out;
rename "$file.new", $file;
EOF
run_in() {  # NAME [VARIABLE=VALUE ...]: starts the program in the pane's shell
  local name=$1; shift
  rm -f "$WORK/$name.status" "$WORK/$name.status.pid"
  tm send-keys -t "$name" "$* perl $WORK/report $WORK/$name.status $DNASAVER" Enter
}
core_of() { cut -d' ' -f2 "$WORK/$1.status" 2>/dev/null; }
cpu_ticks() { awk '{print $14 + $15}' /proc/"$1"/stat; }  # PID: user and system time so far
pid_in() { pid_from "$WORK/$1.status.pid"; }  # NAME: the program run_in started in the pane
modes_are_sane() {  # NAME: echo and line editing are back, and no O_NONBLOCK is left on the terminal
  rm -f "$WORK/$1.stty"
  tm send-keys -t "$1" "{ stty -a | tr ' ' '\n' | grep -xE -- '-?(echo|icanon)' | tr '\n' ' '; echo; grep ^flags /proc/self/fdinfo/0; } > $WORK/$1.stty 2>&1" Enter
  local deadline=$((SECONDS + 3))
  while [ $SECONDS -le $deadline ] && [ ! -s "$WORK/$1.stty" ]; do sleep 0.1; done
  sleep 0.1
  local modes flags
  modes=$(head -c 12 "$WORK/$1.stty" 2>/dev/null)
  flags=$(sed -n 's/^flags:[[:space:]]*//p' "$WORK/$1.stty" 2>/dev/null)
  [ "$modes" = "icanon echo " ] || { echo "stty: $(cat "$WORK/$1.stty" 2>/dev/null)"; return 1; }
  [ -n "$flags" ] && [ $((0$flags & 04000)) -eq 0 ] || { echo "terminal flags $flags"; return 1; }
}
terminal_is_sane() {  # NAME: as modes_are_sane, and the cursor shows on the normal screen
  modes_are_sane "$1" || return 1
  [ "$(tm display -p -t "$1" '#{cursor_flag}')" = 1 ] || { echo "cursor hidden"; return 1; }
  [ "$(tm display -p -t "$1" '#{alternate_on}')" = 0 ] || { echo "alternate screen left on"; return 1; }
}
# Whether this machine writes core files at all: a shell that dumps one on purpose.
can_dump=0
(cd "$WORK" && perl "$WORK/report" "$WORK/control.status" bash -c 'ulimit -c unlimited; exec perl -e "\$SIG{QUIT} = q(DEFAULT); kill q(QUIT), \$\$; sleep 1"')
[ "$(core_of control)" = core=1 ] && can_dump=1
rm -f "$WORK"/core*

start_server "$SOCKET"

# ---------------------------------------------------------------- standard streams, output errors
for args in --help --version; do
  "$DNASAVER" $args >/dev/full 2>"$WORK/err"; code=$?
  [ $code -eq 1 ] && grep -q '^dnasaver: cannot write' "$WORK/err" && pass "$args to a full disk: message and status 1" \
    || fail "$args >/dev/full: status $code, stderr '$(cat "$WORK/err")'"
done
"$DNASAVER" --help >&- 2>"$WORK/err"; code=$?
[ $code -eq 1 ] && grep -q '^dnasaver: cannot write' "$WORK/err" && pass "--help with stdout closed: message and status 1" \
  || fail "--help >&-: status $code, stderr '$(cat "$WORK/err")'"
"$DNASAVER" --help 2>&- | grep -q Usage && pass "--help with stderr closed still prints" || fail "--help 2>&-"

new_pane term 80 25
long=$(printf 'x%.0s' $(seq 600))
tm send-keys -t term "TERM=$long $DNASAVER 2>$WORK/longterm; echo status=\$? > $WORK/longterm.status" Enter
sleep 1
[ "$(cat "$WORK/longterm.status" 2>/dev/null)" = status=1 ] && grep -q '^dnasaver: TERM is too long' "$WORK/longterm" \
  && pass "a 600-character TERM is refused as too long" || fail "long TERM: $(cat "$WORK/longterm" "$WORK/longterm.status" 2>/dev/null)"

# A closed stderr: the waits still sleep in the kernel instead of spinning.
new_pane closed 80 25
# Straight from the shell: a wrapper in between might open something on descriptor 2.
tm send-keys -t closed "$WORK/started $WORK/closed.pid $DNASAVER 2>&-; echo \"status=\$?\" > $WORK/closed.status" Enter
if wait_for closed "F. Quentarbloom" 8 >/dev/null; then
  pid=$(pid_from "$WORK/closed.pid")
  # The program found descriptor 2 closed and put /dev/null there (it holds it back
  # while the picture is up): nothing on the way kept it open.
  for fd in /proc/"$pid"/fd/*; do readlink "$fd"; done | grep -qx /dev/null \
    && pass "stderr closed: the program started with it closed" || fail "stderr closed: it reached the program open"
  before=$(cpu_ticks "$pid")
  sleep 2
  after=$(cpu_ticks "$pid")
  echo "stderr closed: $((after - before)) ticks of CPU time in 2 s at the menu"
  [ $((after - before)) -lt 20 ] && pass "stderr closed: the menu waits without spinning" || fail "stderr closed: the menu spins"
  tm send-keys -t closed f
  wait_for closed "QUENTARBLOOMS" 8 >/dev/null
  before=$(cpu_ticks "$pid")
  sleep 2
  after=$(cpu_ticks "$pid")
  echo "stderr closed: $((after - before)) ticks of CPU time in 2 s of mode F"
  [ $((after - before)) -lt 20 ] && pass "stderr closed: mode F waits without spinning" || fail "stderr closed: mode F spins"
  tm send-keys -t closed Escape
  [ "$(status_of closed 3)" = status=0 ] && pass "stderr closed: Escape ends with status 0" || fail "stderr closed: status $(status_of closed 0)"
else
  fail "stderr closed: no menu"
fi

# ---------------------------------------------------------------- the C locale's line drawing
new_pane plain 80 25
run_in plain LC_ALL=C
wait_for plain "F. Quentarbloom" 8 >/dev/null && tm send-keys -t plain f
if wait_for plain "QUENTARBLOOMS" 8 >/dev/null && screen_of plain | grep -q 'lqqqqqqqqqqqqqqqqqqqqqqqk' &&
   screen_of plain | grep -q 'mqqqqqqqqqqqqqqqqqqqqqqqj' && screen_of plain | grep -q 'x     QUENTARBLOOMS     x' &&
   ! screen_of plain | grep -q '?'; then
  pass "C locale: the box frame in the terminal's line-drawing set"
else
  fail "C locale box frame"; screen_of plain
fi
tm send-keys -t plain Escape
[ "$(status_of plain 3)" = status=0 ] || fail "C locale: status $(status_of plain 0)"

# ---------------------------------------------------------------- huge window sizes
# The pane's terminal told a size far beyond tmux's own: the program must neither
# crash nor hold much memory, before and after resizes.
new_pane huge 80 25
huge_tty=$(tm display -p -t huge '#{pane_tty}')
limit="ulimit -v 1500000;"
[ $sanitized = 1 ] && limit=""
rm -f "$WORK/huge.status" "$WORK/huge.status.pid"
tm send-keys -t huge "stty rows 65535 cols 65535; ($limit exec perl $WORK/report $WORK/huge.status $DNASAVER)" Enter
sleep 3
if [ ! -s "$WORK/huge.status" ] && [ -n "$(pid_in huge)" ]; then
  pass "starts in a 65535x65535 terminal"
  echo "65535x65535: $(grep VmRSS /proc/"$(pid_in huge)"/status)"
else
  fail "65535x65535 at start: $(cat "$WORK/huge.status" 2>/dev/null)"
fi
for size in "25 80" "65535 65535" "30000 90" "24 40000" "25 80"; do
  set -- $size
  stty -F "$huge_tty" rows "$1" cols "$2" 2>/dev/null
  sleep 0.7
  [ -s "$WORK/huge.status" ] && break
done
if [ ! -s "$WORK/huge.status" ] && wait_for huge "F. Quentarbloom" 8 >/dev/null; then
  pass "resizes up to 65535x65535 and back: the menu whole again"
else
  fail "resizes to huge sizes: $(cat "$WORK/huge.status" 2>/dev/null)"
fi
tm send-keys -t huge f
wait_for huge "QUENTARBLOOMS" 8 >/dev/null
tm send-keys -t huge Escape
[ "$(status_of huge 3)" = status=0 ] && pass "huge sizes: Escape ends with status 0" || fail "huge sizes: status $(status_of huge 0)"
terminal_is_sane huge && pass "huge sizes: terminal sane" || fail "huge sizes: terminal not restored"

# Wider than the cap of 1000 columns: the picture is centred within the first 1000.
new_pane wide 1100 30
run_in wide
if wait_for wide "THE HELIXOMARVENTIS!" 8 >/dev/null; then
  line=$(screen_of wide | grep -F "THE HELIXOMARVENTIS!")
  prefix=${line%%THE HELIXOMARVENTIS!*}
  new_pane narrow 80 25
  run_in narrow
  wait_for narrow "THE HELIXOMARVENTIS!" 8 >/dev/null
  narrow_line=$(screen_of narrow | grep -F "THE HELIXOMARVENTIS!")
  narrow_prefix=${narrow_line%%THE HELIXOMARVENTIS!*}
  tm send-keys -t narrow C-c
  [ $((${#prefix} - ${#narrow_prefix})) -eq 460 ] && pass "1100 columns: the picture centred within 1000" \
    || fail "1100 columns: the title at column ${#prefix}, at ${#narrow_prefix} in 80"
else
  fail "no intro in 1100 columns"
fi
tm send-keys -t wide C-c

# ---------------------------------------------------------------- every signal that ends a process
# Each one ends the program with its own status, a core dump where that is its default,
# and the terminal given back first.
signals="INT TERM HUP QUIT PIPE ALRM USR1 USR2 XCPU XFSZ VTALRM PROF IO PWR STKFLT SYS TRAP
         SEGV BUS FPE ILL ABRT RTMIN RTMIN+1 RTMAX-1 RTMAX"
dumps=" QUIT XCPU XFSZ SYS TRAP SEGV BUS FPE ILL ABRT "
[ $can_dump = 1 ] && [ $sanitized = 0 ] || echo "note: no core files here; core dumps are not checked"
for s in $signals; do
  pane=sig-${s/+/p}; pane=${pane/-1/m1}
  new_pane "$pane" 80 25
  # A folder each: core files all take the name "core", and two dumps at once into
  # one folder lose one of them.
  mkdir -p "$WORK/$pane.cwd"
  tm send-keys -t "$pane" "cd $WORK/$pane.cwd" Enter
  run_in "$pane"
done
for s in $signals; do
  pane=sig-${s/+/p}; pane=${pane/-1/m1}
  wait_for "$pane" "F. Quentarbloom" 10 >/dev/null || { fail "SIG$s: no menu"; continue; }
  pid=$(pid_in "$pane")
  [ -n "$pid" ] && kill -s "$s" "$pid"
done
for s in $signals; do
  pane=sig-${s/+/p}; pane=${pane/-1/m1}
  number=$(kill -l "$s")
  status=$(status_of "$pane" 3)
  [ "$status" = "status=$((128 + number))" ] || { fail "SIG$s: $status, not $((128 + number))"; continue; }
  if [ $can_dump = 1 ] && [ $sanitized = 0 ]; then
    want=0; [[ $dumps == *" $s "* ]] && want=1
    [ "$(core_of "$pane")" = core=$want ] || { fail "SIG$s: core dumped $(core_of "$pane"), expected $want"; continue; }
  fi
  terminal_is_sane "$pane" && pass "SIG$s: status $((128 + number)), terminal sane" || fail "SIG$s: terminal not restored"
done
rm -rf "$WORK"/core* "$WORK"/sig-*.cwd

# A hang-up sent by kill while show A's stream fills the terminal: the terminal is
# still there, and gets its cursor back.
new_pane hup-stream 80 25
run_in hup-stream
wait_for hup-stream "F. Quentarbloom" 10 >/dev/null && tm send-keys -t hup-stream a
sleep 9  # the opening's typed lines and its pause, then the stream runs
pid=$(pid_in hup-stream)
[ -n "$pid" ] && kill -HUP "$pid"
status=$(status_of hup-stream 3)
if [ "$status" = status=129 ]; then
  terminal_is_sane hup-stream && pass "SIGHUP in show A's stream: status 129, terminal sane" \
    || fail "SIGHUP in show A's stream: terminal not restored"
else
  fail "SIGHUP in show A's stream: $status, not 129"
fi

# ---------------------------------------------------------------- the first ending signal decides
# Ctrl+C, then Ctrl+\ while the program is still giving the terminal back: it is slow
# to, as what a chatty library wrote to stderr waits for a stopped reader of a small pipe.
mkfifo "$WORK/errors"
cat "$WORK/errors" >"$WORK/errors.txt" &
readers+=($!)
reader=$!
new_pane twice 80 25
small_pipe="perl -e 'fcntl(STDERR, 1031, 4096); exec @ARGV'"
rm -f "$WORK/twice.status" "$WORK/twice.status.pid"
tm send-keys -t twice "$chatty perl $WORK/report $WORK/twice.status $small_pipe $DNASAVER 2>$WORK/errors" Enter
if wait_for twice "F. Quentarbloom" 8 >/dev/null; then
  sleep 0.5
  kill -STOP $reader
  tm send-keys -t twice C-c
  sleep 0.3
  tm send-keys -t twice 'C-\'
  if [ "$(status_of twice 4)" = status=130 ]; then
    pass "Ctrl+C then Ctrl+\\: status 130"
  else
    fail "Ctrl+C then Ctrl+\\: $(status_of twice 0)"
    p=$(pid_from "$WORK/twice.status.pid" 0)
    echo "process $p waits in $(cat /proc/"$p"/wchan)"; grep -E '^(State|Sig)' /proc/"$p"/status; cat /proc/"$p"/stack 2>/dev/null | head -5
  fi
else
  fail "Ctrl+C then Ctrl+\\: no menu"
fi
kill -CONT $reader

# What stderr held reaches it whole, through a pipe that takes only part at a time.
cat "$WORK/errors" >"$WORK/errors.txt" &
readers+=($!)
reader=$!
nonblocking="perl -e 'use Fcntl; fcntl(STDERR, 1031, 4096); fcntl(STDERR, F_SETFL, fcntl(STDERR, F_GETFL, 0) | O_NONBLOCK); exec @ARGV'"
rm -f "$WORK/replay.status" "$WORK/replay.status.pid"
tm send-keys -t twice "clear; $chatty perl $WORK/report $WORK/replay.status $nonblocking $DNASAVER 2>$WORK/errors" Enter
if wait_for twice "F. Quentarbloom" 8 >/dev/null; then
  tm send-keys -t twice f
  wait_for twice "QUENTARBLOOMS" 8 >/dev/null
  sleep 0.5
  kill -STOP $reader
  tm send-keys -t twice Escape
  sleep 1
  kill -CONT $reader
  wait $reader
  # All the lines the chatty library wrote while stderr was held are there: a lost
  # piece of them leaves a gap or a broken line.
  held=$(awk '!/^chatty library, line [0-9]+$/ { broken++; next }
              { seen[$4] = 1; if ($4 > last) last = $4 }
              END { for (n = 1; n <= last; n++) if (!(n in seen)) { if (!first) first = n; gaps++ }
                    printf "%d lines, %d broken, %d missing from line %d\n", last, broken, gaps, first }' \
         "$WORK/errors.txt")
  echo "held stderr: $held"
  [ "$(status_of replay 3)" = status=0 ] && [ "${held%% *}" -gt 200 ] && [ "${held#* lines, }" = "0 broken, 0 missing from line 0" ] \
    && pass "held stderr replayed whole through a short-writing pipe" \
    || fail "held stderr: $(status_of replay 0), $held"
else
  fail "held stderr: no menu"
fi

# ---------------------------------------------------------------- a terminal that takes no output
# Mode A's stream fills the terminal while tmux is stopped, so that the program waits
# in a write; an ending signal must still end it within about a second.
tmux -L "$SOCKET" kill-server 2>/dev/null
start_server "$SOCKET-stopped"
for s in TERM INT QUIT; do
  new_pane "stuck-$s" 80 25
  run_in "stuck-$s"
done
for s in TERM INT QUIT; do
  wait_for "stuck-$s" "F. Quentarbloom" 10 >/dev/null && tm send-keys -t "stuck-$s" a
done
sleep 9  # the opening's typed lines and its pause, then the stream runs
declare -A pid_of
for s in TERM INT QUIT; do pid_of[$s]=$(pid_in "stuck-$s"); done
server=$(tm display -p '#{pid}')
kill -STOP "$server"
sleep 1
for s in TERM INT QUIT; do echo "SIG$s with the output stopped: waits in $(cat /proc/"${pid_of[$s]}"/wchan 2>/dev/null)"; done
started=$(date +%s%N)
for s in TERM INT QUIT; do kill -s "$s" "${pid_of[$s]}"; done
for s in TERM INT QUIT; do
  while kill -0 "${pid_of[$s]}" 2>/dev/null && [ $(($(date +%s%N) - started)) -lt 5000000000 ]; do sleep 0.02; done
  took=$((($(date +%s%N) - started) / 1000000))
  if kill -0 "${pid_of[$s]}" 2>/dev/null; then
    fail "SIG$s with the output stopped: still running after $took ms"
    kill -KILL "${pid_of[$s]}"
  else
    echo "SIG$s with the output stopped: gone after $took ms"
    [ $took -le 2000 ] && pass "SIG$s with the output stopped: gone within 2 s" || fail "SIG$s with the output stopped: took $took ms"
  fi
done
sleep 0.3
kill -CONT "$server"
for s in TERM INT QUIT; do
  number=$(kill -l "$s")
  [ "$(status_of "stuck-$s" 3)" = "status=$((128 + number))" ] && pass "SIG$s with the output stopped: status $((128 + number))" \
    || fail "SIG$s with the output stopped: $(status_of "stuck-$s" 0)"
done
sleep 1  # tmux takes in what the terminal held
for s in TERM INT QUIT; do
  modes_are_sane "stuck-$s" && pass "SIG$s with the output stopped: modes restored, no O_NONBLOCK left" \
    || fail "SIG$s with the output stopped: terminal modes"
done

[ $failures -gt 0 ] && [ -s "$WORK/tmux.log" ] && { echo "--- tmux said:"; cat "$WORK/tmux.log"; }
echo "$failures failure(s)"
[ $failures -eq 0 ]
