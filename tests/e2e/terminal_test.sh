#!/usr/bin/env bash
# End-to-end checks of dnasaver in a real terminal: tmux runs it, send-keys types,
# capture-pane reads the screen with its colours.
# Usage: terminal_test.sh PATH_TO_DNASAVER
set -u
# The environment the checks rely on, whatever the caller's: a UTF-8 locale for the
# tmux server, the panes and the program.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# No window may open in place of the terminal these tests expect.
unset DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW
DNASAVER=$(realpath "$1")
SOCKET="dnasaver-e2e-$$"
WORK=$(mktemp -d)
failures=0
trap 'tmux -L "$SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT

tm() { tmux -L "$SOCKET" "$@" 2>>"$WORK/tmux.log"; }
source "$(dirname "$0")/lib.sh"
make_starter "$WORK"
colours_of() { tm capture-pane -e -p -t "$1"; }
invisible_blinks() { colours_of "$1" | perl "$(dirname "$0")/invisible_blink.pl"; }  # PANE: how many cells
# A pane running a plain shell, with the program's status written to a file at its end.
new_pane() {  # NAME COLUMNS ROWS: a session of its own, so that it has its own size
  tm new-session -d -s "$1" -x "$2" -y "$3" "bash --norc --noprofile"
  sleep 0.3
  tm send-keys -t "$1" "PS1='$ '; cd $WORK; clear" Enter
}
run_in() {  # NAME [VARIABLE=VALUE ...]: starts the program in the pane's shell, its PID in NAME.pid
  local name=$1; shift
  rm -f "$WORK/$name.pid"
  tm send-keys -t "$name" "$* $WORK/started $WORK/$name.pid $DNASAVER; echo \"status=\$?\" > $WORK/$name.status" Enter
}
loads_audio() {  # NAME: whether the pane's program has the audio library loaded
  local pid
  pid=$(pid_from "$WORK/$1.pid") && grep -q libSDL2 /proc/"$pid"/maps
}
terminal_is_sane() {  # NAME: echo and line editing are back and the cursor shows
  tm send-keys -t "$1" "stty -a | tr ' ' '\n' | grep -xE -- '-?(echo|icanon)' | tr '\n' ' ' > $WORK/$1.stty" Enter
  sleep 0.5
  [ "$(cat "$WORK/$1.stty" 2>/dev/null)" = "icanon echo " ] || { echo "stty: $(cat "$WORK/$1.stty")"; return 1; }
  [ "$(tm display -p -t "$1" '#{cursor_flag}')" = 1 ] || { echo "cursor hidden"; return 1; }
  [ "$(tm display -p -t "$1" '#{alternate_on}')" = 0 ] || { echo "alternate screen left on"; return 1; }
}

tm -f /dev/null new-session -d -s e2e -x 80 -y 25 "sleep 600"
tm set -g escape-time 0
tm set -g default-terminal tmux-256color
tm set -g status off

# ---------------------------------------------------------------- no terminal, arguments
out=$("$DNASAVER" </dev/null 2>"$WORK/err"); code=$?
if [ $code -eq 1 ] && [ -z "$out" ] && grep -q '^dnasaver: ' "$WORK/err" && [ "$(wc -l <"$WORK/err")" -eq 1 ]; then
  pass "no terminal: one line on stderr, status 1, nothing on stdout"
else
  fail "no terminal: status $code, stdout '$out', stderr '$(cat "$WORK/err")'"
fi
"$DNASAVER" --help >"$WORK/help" && grep -q Usage "$WORK/help" && pass "--help" || fail "--help"
"$DNASAVER" --version | grep -q '^dnasaver [0-9]' && pass "--version" || fail "--version"
"$DNASAVER" --bogus 2>/dev/null; [ $? -eq 2 ] && pass "unknown argument: status 2" || fail "unknown argument"
# An SDL2 that cannot be loaded, or lacks a function: the loader's reason is said.
mkdir -p "$WORK/sdl-junk" "$WORK/sdl-empty"
echo junk >"$WORK/sdl-junk/libSDL2-2.0.so.0"
: >"$WORK/empty.c"
if cc -shared -fPIC -o "$WORK/sdl-empty/libSDL2-2.0.so.0" "$WORK/empty.c" 2>/dev/null; then
  for case in "sdl-junk:file too short" "sdl-empty:has no SDL_"; do
    DISPLAY=:0 LD_LIBRARY_PATH="$WORK/${case%%:*}" "$DNASAVER" --window </dev/null 2>"$WORK/err"; code=$?
    [ $code -eq 1 ] && grep -q "^dnasaver: cannot load SDL2 (package libsdl2-2.0-0): .*${case#*:}" "$WORK/err" \
      && pass "SDL2 not loadable (${case%%:*}): the reason given" \
      || fail "SDL2 not loadable (${case%%:*}): status $code, '$(cat "$WORK/err")'"
  done
else
  fail "no C compiler for the empty library"
fi

new_pane badterm 80 25
tm send-keys -t badterm "TERM=no-such-terminal $DNASAVER; echo status=\$?" Enter
wait_for badterm "status=1" 5 && screen_of badterm | grep -q "dnasaver: terminal type 'no-such-terminal' is not known" \
  && pass "unknown TERM: message and status 1" || fail "unknown TERM"
tm send-keys -t badterm "TERM=dumb $DNASAVER; echo status=\$?" Enter
wait_for badterm "cannot move the cursor" 5 && pass "dumb terminal refused" || fail "dumb terminal"
# Out of descriptors as it starts: the system's reason is in the message. Not under
# the sanitizers, whose own checks of memory take descriptors too and fail first.
if ldd "$DNASAVER" | grep -q libasan; then
  echo "note: under the sanitizers, a start without descriptors is not checked"
else
  tm send-keys -t badterm "clear; prlimit --nofile=4 -- $DNASAVER --show A; echo status=\$?" Enter
  wait_for badterm "status=1" 5 && screen_of badterm | grep -q "^dnasaver: cannot make a pipe: Too many open files" \
    && pass "no descriptors left: the reason given" || { fail "no descriptors left"; screen_of badterm; }
fi

# ---------------------------------------------------------------- three runs side by side
new_pane fast 80 25
new_pane names 80 24
new_pane box 100 30
new_pane sound 80 25
for p in fast names box; do run_in $p; done
run_in sound SDL_AUDIODRIVER=dummy

if wait_for fast "THE HELIXOMARVENTIS!" 3; then
  row4=$(colours_of fast | sed -n 4p)
  row8=$(colours_of fast | sed -n 8p)
  # In the 256-colour set's fixed entries nearest the PC's: the fill light grey, the
  # title green, D, N and A blue, red and light green, all on the cube's black.
  if echo "$row4" | grep -qF $'\e[38;5;34mTHE HELIXOMARVENTIS!' &&
     echo "$row8" | grep -qF $'\e[38;5;19mD' && echo "$row8" | grep -qF $'\e[38;5;124mN' &&
     echo "$row8" | grep -qF $'\e[38;5;83mAAAAA' && colours_of fast | sed -n 1p | grep -qF $'\e[38;5;248m' &&
     colours_of fast | grep -qF $'\e[48;5;16m' && ! colours_of fast | grep -qE $'\e\\[(3[0-7]|4[0-7]|9[0-7])m'; then
    pass "intro: title and block letters in the PC's colours"
  else
    fail "intro colours:"; echo "$row4" | cat -v; echo "$row8" | cat -v
  fi
  letters=$(screen_of fast | sed -n 1,24p | tr -d 'ACGT \n' | tr -d 'DNAHELIXOMRVTS!' | wc -c)
  [ "$letters" -eq 0 ] && pass "intro: rows 1 to 24 hold base letters only" || fail "intro fill has $letters stray characters"
  [ -z "$(screen_of fast | sed -n 25p | tr -d ' ')" ] && pass "intro: row 25 blank" || fail "row 25 written"
else
  fail "intro never appeared"
fi

# The arrow key cuts the hold short, and the menu ignores it; Escape too.
tm send-keys -t fast Up
wait_for fast "F. Quentarbloom" 3 && pass "a key cuts the hold short" || fail "menu after a key"
tm send-keys -t fast Escape Down F1 Home 9 z Enter
sleep 0.5
if screen_of fast | grep -qF "A. Version 1 (fast)" && ! screen_of fast | grep -q "Loading"; then
  pass "menu ignores arrows, function keys, Escape, digits and other letters"
else
  fail "menu reacted to a refused key"; screen_of fast
fi
colours_of fast | grep -qF $'\e[38;5;37mA. Version 1 (fast)' && pass "menu in cyan" || fail "menu colour"

# Resize: too small shows the size it needs, then the picture comes back whole.
tm resize-window -t fast -x 60 -y 20
wait_for fast "needs a terminal of 80x24" 3 && screen_of fast | grep -qF "this one is 60x20" \
  && pass "too small: says what it needs" || fail "too-small message"
tm resize-window -t fast -x 80 -y 25
wait_for fast "E. Version 5 (sleep + full names)" 3 && [ "$(screen_of fast | sed -n 3p)" = "  A. Version 1 (fast)" ] \
  && pass "resize back: the menu whole again" || fail "menu after resize"
[ ! -s "$WORK/fast.status" ] && pass "resizes did not end the program" || fail "program ended on a resize"

tm send-keys -t fast a
tm send-keys -t names D
tm send-keys -t box fx  # the x waits in the queue: it must not cut the opening's sleeps short
tm send-keys -t sound Space
wait_for sound "F. Quentarbloom" 3 >/dev/null && tm send-keys -t sound c
sleep 0.4
if screen_of box | grep -qF "F. Quentarbloom" && ! screen_of box | grep -qF "QUENTARBLOOM!"; then
  pass "a key typed with the menu key waits; the highlight holds"
else
  fail "a queued key cut the opening's sleep short"; screen_of box
fi
wait_for fast "Loading data..." 4 && pass "mode A opening types its lines" || fail "mode A opening"
wait_for box "QUENTARBLOOMS" 8 && pass "mode F draws the credits box" || fail "box never drawn"
if screen_of box | grep -q '╔═══════════════════════╗'; then pass "box frame in box-drawing characters"; else fail "box frame"; fi
# Mode D has no wait: what a person sees are frames taken while its chains are
# being written. Most of them show names (black ones are never drawn).
# Colour 16 is blinking black: its names, and the screen cleared after a chain in
# it, are black on black, and reach the terminal without blink.
words=0
blinking=0
for _ in $(seq 40); do
  screen_of names | grep -qE 'Deoxyrilonucleicacid|Ademine|Cytasine|Thynine|Guanine' && words=$((words + 1))
  [ "$(invisible_blinks names)" -eq 0 ] || blinking=$((blinking + 1))
  sleep 0.1
done
[ $words -gt 20 ] && pass "mode D: names in $words of 40 captures" || fail "mode D shows names in only $words of 40 captures"
[ $blinking -eq 0 ] && pass "mode D: no invisible cell blinks" || fail "mode D: invisible cells blink in $blinking of 40 captures"
colours_of names | grep -qE $'\e\\[38;5;(16|19|34|37|124|127|130|248|240|63|83|87|203|207|227|231)m' \
  && pass "mode D: names in the PC's colours" || { fail "mode D colours"; colours_of names | cat -v; }
sleep 3.5  # the rest of the typed lines and the pause, then the stream runs
# Row 24 fills as the stream runs; the rows above it are full.
stream=$(screen_of fast | sed -n 1,23p | tr -d 'ACGT\n' | wc -c)
[ "$(screen_of fast | sed -n 1,23p | tr -d '\n' | wc -c)" -eq 1840 ] && [ "$stream" -eq 0 ] && pass "mode A: the rows full of letters" || { fail "mode A stream ($stream other characters)"; screen_of fast; }

# Kept to its pace, the stream still moves on from frame to frame.
first=$(screen_of fast | sed -n 1,23p); sleep 0.2; second=$(screen_of fast | sed -n 1,23p)
[ "$first" != "$second" ] && [ -z "$(echo "$second" | tr -d 'ACGT\n')" ] && pass "mode A: the stream moves on" \
  || fail "mode A: the picture stood still"
if loads_audio fast || loads_audio names || loads_audio box; then
  fail "a show without tones loaded the audio library"
else
  pass "modes A, D and F leave the audio library alone"
fi
wait_for sound "SOUND!" 2 >/dev/null
sleep 3.2
# Each letter's tone is heard to its end before the next: about 20 letters a second.
tone_letters=$(screen_of sound | sed -n 6,24p | tr -cd 'ACGT' | wc -c)
[ "$tone_letters" -ge 4 ] && [ "$tone_letters" -le 120 ] && pass "mode C: the stream goes at the pace of its tones ($tone_letters letters)" \
  || { fail "mode C: $tone_letters letters after a second of tones"; screen_of sound; }
loads_audio sound && pass "mode C opened the audio device" || fail "mode C has no audio library loaded"
tm send-keys -t sound Escape
[ "$(status_of sound 2)" = status=0 ] && pass "Escape ends mode C with status 0" || fail "mode C exit status"
sleep 0.3
if screen_of sound | grep -qiE 'alsa|sdl|audio|sound device|error|fail|cannot'; then
  fail "mode C: something was printed about audio"; screen_of sound
elif ! screen_of sound | grep -qE '^[ACGT]{8,}'; then
  fail "mode C: no stream left on the screen"; screen_of sound
else
  pass "mode C: stream left on the screen, nothing printed about audio"
fi

tm send-keys -t box C-s  # not flow control: the picture must not freeze
tm send-keys -t fast Escape
tm send-keys -t names Escape
tm send-keys -t box Escape
[ "$(status_of fast 2)" = status=0 ] && pass "Escape ends mode A with status 0" || fail "mode A exit status"
[ "$(status_of names 2)" = status=0 ] && pass "Escape ends mode D with status 0" || fail "mode D exit status"
[ "$(status_of box 4)" = status=0 ] && pass "Escape ends mode F with status 0" || fail "mode F exit status"
sleep 0.3
[ "$(screen_of fast | sed -n 1,22p | tr -d '\n' | wc -c)" -eq 1760 ] &&
  [ "$(screen_of fast | sed -n 1,22p | tr -d 'ACGT\n' | wc -c)" -eq 0 ] && pass "mode A leaves its stream on the screen" \
  || { fail "stream gone after exit"; screen_of fast; }
[ "$(screen_of box | grep -c '^\$ *$')" -ge 1 ] && [ -z "$(screen_of box | grep -v '^\$ *$' | tr -d ' \n')" ] && pass "mode F ends on a cleared screen" || { fail "box screen after exit"; screen_of box; }
for p in fast names box sound; do
  terminal_is_sane $p && pass "$p: terminal sane afterwards" || fail "$p: terminal not restored"
done
tm send-keys -t fast "echo typed-after" Enter
wait_for fast "typed-after" 2 >/dev/null && ! screen_of fast | grep -q '^\$ \^\[' && pass "shell takes input again" || fail "shell input"

# ---------------------------------------------------------------- direct colour
# A terminal with 24-bit colour gets the VGA colours exactly, black nudged off the
# values that such entries send as palette colours.
new_pane direct 80 25
run_in direct TERM=tmux-direct
if wait_for direct "THE HELIXOMARVENTIS!" 3; then
  if colours_of direct | sed -n 4p | grep -qF $'\e[38;2;0;170;0mTHE HELIXOMARVENTIS!' &&
     colours_of direct | sed -n 1p | grep -qF $'\e[38;2;170;170;170m' &&
     colours_of direct | grep -qF $'\e[48;2;0;0;8m' && colours_of direct | sed -n 8p | grep -qF $'\e[38;2;85;255;85mA'; then
    pass "direct colour: the VGA values"
  else
    fail "direct colour"; colours_of direct | sed -n 1,8p | cat -v
  fi
else
  fail "direct colour: no intro"
fi
tm send-keys -t direct Up
wait_for direct "F. Quentarbloom" 3 >/dev/null
tm send-keys -t direct e
wait_for direct "SLEEP!" 3 >/dev/null && tm send-keys -t direct Escape
[ "$(status_of direct 4)" = status=0 ] && pass "direct colour: Escape ends the show" || fail "direct colour: exit status"

# ---------------------------------------------------------------- Ctrl+C and a killed pane
new_pane interrupt 80 25
# An interactive shell drops the rest of a command line after Ctrl+C; this one keeps it.
tm send-keys -t interrupt "bash -c \"trap '' INT; $DNASAVER; echo status=\\\$? > $WORK/interrupt.status\"" Enter
wait_for interrupt "THE HELIXOMARVENTIS!" 3 >/dev/null
tm send-keys -t interrupt C-c
[ "$(status_of interrupt 2)" = status=130 ] && pass "Ctrl+C: status 130" || fail "Ctrl+C status $(status_of interrupt 0)"
terminal_is_sane interrupt && pass "Ctrl+C: terminal sane" || fail "Ctrl+C: terminal not restored"
rm -f "$WORK/interrupt.status"
run_in interrupt
wait_for interrupt "THE HELIXOMARVENTIS!" 3 >/dev/null
kill -TERM "$(pid_from "$WORK/interrupt.pid")"
[ "$(status_of interrupt 2)" = status=143 ] && pass "SIGTERM: status 143" || fail "SIGTERM status $(status_of interrupt 0)"
terminal_is_sane interrupt && pass "SIGTERM: terminal sane" || fail "SIGTERM: terminal not restored"

tm new-session -d -s doomed -x 80 -y 25 "exec $DNASAVER"
sleep 1
pid=$(tm display -p -t doomed '#{pane_pid}')
if [ -n "$pid" ] && [ "$(readlink /proc/"$pid"/exe)" = "$DNASAVER" ]; then
  tm kill-session -t doomed
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { fail "still running 2 s after its pane was killed"; kill -9 "$pid"; } \
    || pass "gone once its pane is killed"
else
  fail "could not find the process in the doomed pane"
fi

[ $failures -gt 0 ] && [ -s "$WORK/tmux.log" ] && { echo "--- tmux said:"; cat "$WORK/tmux.log"; }
echo "$failures failure(s)"
[ $failures -eq 0 ]
