# What the Windows saver's end-to-end tests share, sourced once `prefix` (the Wine
# prefix) is set: their verdicts, a work folder, and the clean-up of the saver
# started as `pid`, of Wine's server and of the folder, however the test ends.
work="$(mktemp -d)"
failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pid=
# running PID: whether this script's background job PID is still running, as the
# shell's own table of jobs has it. Once the shell has reaped a job its PID is free,
# and the suite starts processes fast enough for it to be another's within seconds: a
# signal sent to it then would end some other test.
running() { [ -n "$1" ] && jobs -pr | grep -qx "$1"; }
# saver_window GEOMETRY: the id of the saver's window at GEOMETRY (WxH+X+Y), if one
# is open.
saver_window() {
  xwininfo -root -tree 2>/dev/null | awk -v size="$1" '$2 == "\"dnasaver\":" && index($0, size) { print $1; exit }'
}
stop() {
  if running "$pid"; then kill "$pid" 2>/dev/null; fi
  [ -n "$pid" ] && wait "$pid" 2>/dev/null
  pid=
}
finish() {
  stop
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
# The closing line and the status.
verdict() {
  [ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
  echo "all passed"
}
