#!/usr/bin/env bash
# Strangers' dnasavers: processes that no test started, alive while the end-to-end
# tests run, as a user's own shows would be on the machine that runs them: one named
# dnasaver, and one whose command line is the very program under test. A test that
# ends or looks for programs by name instead of by the PID it started finds them; the
# check at the end fails if either is gone.
# Usage: stranger.sh start FOLDER PROGRAM | stranger.sh check FOLDER
set -u
folder=$2
case "$1" in
  start)
    mkdir -p "$folder"
    cp /bin/sleep "$folder/dnasaver"
    setsid "$folder/dnasaver" 3600 </dev/null >/dev/null 2>&1 &
    echo "$! dnasaver" >"$folder/pids"
    # Nothing but the program's own path on its command line: cat, reading a FIFO
    # that it holds open itself, so that it waits for ever.
    rm -f "$folder/never"
    mkfifo "$folder/never"
    # shellcheck disable=SC2016
    setsid bash -c 'exec -a "$0" cat <>"$1"' "$3" "$folder/never" >/dev/null 2>&1 &
    echo "$! cat" >>"$folder/pids"
    echo "ok: strangers' dnasavers run as $(cut -d' ' -f1 "$folder/pids" | xargs)"
    ;;
  check)
    [ -s "$folder/pids" ] || { echo "FAIL: no stranger was started"; exit 1; }
    failed=0
    while read -r pid comm; do
      # Alive, and not a zombie that nobody has reaped yet.
      state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$pid/status" 2>/dev/null)
      if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$comm" ] && [ -n "$state" ] && [ "$state" != Z ]; then
        kill "$pid"
        echo "ok: the stranger $pid outlived every end-to-end test"
      else
        echo "FAIL: an end-to-end test ended a dnasaver it had not started (PID $pid)"
        failed=1
      fi
    done <"$folder/pids"
    exit $failed
    ;;
  *) echo "usage: stranger.sh start FOLDER PROGRAM | stranger.sh check FOLDER" >&2; exit 2 ;;
esac
