#!/usr/bin/env bash
# dnasaver.scr /p HWND under Wine on this X server: preview_host.exe makes a 152x112
# parent and starts the preview in it; the saver's window must be its one child, of
# the parent's whole client area, and destroying the parent must end the saver
# within 2 s.
# Wine 8 draws nothing on X for a child of another process's window (its device
# context has no drawable there), so the preview's pixels cannot be looked at here.
# Nor can they be printed: Wine 8 sends no WM_PRINT or WM_PRINTCLIENT to another
# process (a device context cannot be packed into a message), and PrintWindow says it
# succeeded all the same, leaving the bitmap as it was. The window's answer to a print
# is tested in one process, by tests/console/win32/win32_console_test.cpp.
#   preview_test.sh DNASAVER_SCR PREVIEW_HOST WINE_PREFIX
set -uo pipefail
scr="$1" host="$2" prefix="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
windows_path() { local path; path=$(realpath -m "$1"); echo "Z:${path//\//\\}"; }

bash "$here/wine.sh" "$prefix" "$host" "$(windows_path "$scr")" "$(windows_path "$work/go")" \
  > "$work/log" 2>&1 &
pid=$!
# The child is made once the saver has started: up to 180 s, as Wine on a loaded
# machine is slow to start.
seen=
for _ in $(seq 1 900); do
  if grep -q '^parent ' "$work/log" 2>/dev/null && xwininfo -root -tree 2>/dev/null | grep -q '"Default IME": ("dnasaver.scr"'; then
    seen=yes
    break
  fi
  running "$pid" || break
  sleep 0.2
done
[ -n "$seen" ] || fail "the saver did not start: $(cat "$work/log")"
sleep 2  # its window made and drawn
touch "$work/go"
wait "$pid"
status=$?
tr -d '\r' < "$work/log" > "$work/said"
cat "$work/said"
[ $status -eq 0 ] && pass "the host's checks (status 0)" || fail "the host: status $status"
if grep -qx 'child: 152x112+0+0, visible, of the saver' "$work/said" && grep -qx 'children: 1' "$work/said"; then
  pass "one child, 152x112 at 0,0, visible, the saver's"
else
  fail "the saver's window is not the parent's one child of its size"
fi
ms=$(sed -n 's/^the saver ended \([0-9]*\) ms after its parent went, status 0$/\1/p' "$work/said")
if [ -n "$ms" ] && [ "$ms" -le 2000 ]; then
  pass "the saver ended ${ms} ms after its parent went"
elif [ -n "$ms" ]; then
  fail "the saver took ${ms} ms to end after its parent went"
else
  fail "the saver did not end with status 0 once its parent went"
fi
verdict
