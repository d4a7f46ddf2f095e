# What the scripts that run the program under a headless sway share, sourced after
# lib.sh: a compositor with two outputs and no X server, run as an unprivileged user
# (wlroots compositors refuse root) in a runtime folder of that user's, a copy of the
# program that user can read, and `as_user` to run clients beside it. The programs
# the script starts are kept in `pids` and ended with it.
# Needs: sway, grim, wtype, setpriv; sets WORK, RUN (the runtime folder), PROGRAM.
# Every wait is for something the program or the compositor does, never a fixed time,
# but for the checks that something does not happen.

export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW SDL_VIDEODRIVER SWAYSOCK
export SDL_AUDIODRIVER=dummy
for tool in sway grim wtype setpriv; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
WORK=$(mktemp -d)
chmod 755 "$WORK"
pids=()
cleanup() {
  for p in "${pids[@]}"; do
    running "$p" && kill -KILL "$p" 2>/dev/null
    wait "$p" 2>/dev/null  # reaped here, without the shell's word for it
  done
  rm -rf "$WORK"
}
trap cleanup EXIT

# The user: root's own runs are refused; anyone else runs as themselves.
if [ "$(id -u)" = 0 ]; then
  RUN_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all --)
else
  RUN_AS=()
fi
RUN="$WORK/run"
mkdir -m 0700 "$RUN"
[ "$(id -u)" = 0 ] && chown nobody:nogroup "$RUN"
# as_user COMMAND...: a client of the compositor, as its user, in its environment.
# In the background it is the client itself (exec): its PID is the one to signal.
as_user() {
  exec_as_user "$@" &
  wait "$!"
}
exec_as_user() {
  exec env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$RUN" WAYLAND_DISPLAY="$WAYLAND" \
    SWAYSOCK="$SWAYSOCK" SDL_AUDIODRIVER=dummy ${USER_VARIABLES:+$USER_VARIABLES} "${RUN_AS[@]}" "$@"
}
# The program where that user can read it (a build under /root is not readable).
PROGRAM="$WORK/dnasaver"

# start_sway: the compositor, once it answers; sets WAYLAND and SWAYSOCK. No borders,
# no gaps, no bar: a tiled window is its output. No XWayland, unless XWAYLAND=force
# (then DISPLAY names it once sway is up).
start_sway() {
  cat >"$RUN/config" <<'CONFIG'
default_border none
default_floating_border none
gaps inner 0
focus_follows_mouse no
xwayland disable
exec env >"$XDG_RUNTIME_DIR/environment"
CONFIG
  [ -n "${XWAYLAND:-}" ] && echo "xwayland $XWAYLAND" >>"$RUN/config"
  env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$RUN" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 \
    "${RUN_AS[@]}" sway -c "$RUN/config" >"$WORK/sway.log" 2>&1 &
  pids+=("$!")
  local deadline=$((SECONDS + 30))
  while ! [ -s "$RUN/environment" ] || ! grep -q '^SWAYSOCK=' "$RUN/environment"; do
    [ $SECONDS -ge $deadline ] && { echo "FAIL: sway did not start:"; cat "$WORK/sway.log"; exit 1; }
    sleep 0.1
  done
  WAYLAND=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$RUN/environment")
  SWAYSOCK=$(sed -n 's/^SWAYSOCK=//p' "$RUN/environment")
  until as_user swaymsg -t get_outputs >/dev/null 2>&1; do
    [ $SECONDS -ge $deadline ] && { echo "FAIL: sway does not answer"; exit 1; }
    sleep 0.1
  done
}
# swaymsg ARGUMENTS...: as the compositor's user.
sway_msg() { as_user swaymsg "$@"; }
# windows_of_program: one line per window of the program: "OUTPUT WIDTHxHEIGHT pid PID".
windows_of_program() {
  sway_msg -t get_tree -r | python3 -c '
import json, sys
def walk(node, output):
    if node.get("type") == "output":
        output = node["name"]
    if node.get("app_id") == "dnasaver" or node.get("name") == "dnasaver" and node.get("pid"):
        r = node["rect"]
        print(output, "%dx%d" % (r["width"], r["height"]), "pid", node.get("pid"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child, output)
walk(json.load(sys.stdin), None)'
}
# wait_for_windows COUNT SECONDS [PID]: until the program (the one with that PID) has
# COUNT windows.
wait_for_windows() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -le "$deadline" ]; do
    [ "$(windows_of_program | grep -c "pid ${3:-}")" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# shot OUTPUT FILE: a screenshot of the output, as a binary PPM.
shot() { as_user grim -t ppm -o "$1" - >"$2" 2>>"$WORK/grim.log"; }
# key KEY: one key press, with the pause without which it was seen not to arrive.
key() { as_user wtype -s 100 "$@"; }
# start_pointer HELPER: a pointer on the seat for the rest of the script, moved with
# `pointer move DX DY` and clicked with `pointer click`, each returning once the
# compositor has taken it. False when the helper makes none.
start_pointer() {
  cp "$1" "$WORK/pointer_helper"
  chmod 755 "$WORK/pointer_helper"
  mkfifo "$WORK/pointer.in"
  exec_as_user "$WORK/pointer_helper" <"$WORK/pointer.in" >"$WORK/pointer.out" 2>"$WORK/pointer.err" &
  pids+=("$!")
  exec 7>"$WORK/pointer.in"
  local deadline=$((SECONDS + 10))
  until grep -q '^ready' "$WORK/pointer.out"; do
    { [ $SECONDS -ge $deadline ] || ! kill -0 "${pids[-1]}" 2>/dev/null; } && return 1
    sleep 0.05
  done
}
pointer() {
  local before deadline=$((SECONDS + 10))
  before=$(grep -c '^done' "$WORK/pointer.out")
  echo "$*" >&7
  while [ "$(grep -c '^done' "$WORK/pointer.out")" -le "$before" ]; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.02
  done
}
