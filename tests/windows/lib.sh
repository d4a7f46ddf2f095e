# What the Windows saver's end-to-end tests share, sourced once `prefix` (the Wine
# prefix) is set: their verdicts, a work folder, and the clean-up of the saver
# started as `pid`, of Wine's server and of the folder, however the test ends.
work="$(mktemp -d)"
failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pid=
stop() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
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
