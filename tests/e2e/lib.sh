# What the end-to-end scripts share. Each script sets `failures=0` and, for the pane
# helpers, defines `tm` to run tmux on its own server.

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

screen_of() { tm capture-pane -p -t "$1"; }
wait_for() {  # PANE TEXT SECONDS: until the pane shows TEXT
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -le $deadline ]; do
    screen_of "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  echo "--- pane $1 after waiting for '$2':"; screen_of "$1"; return 1
}
