#!/usr/bin/env bash
# The package on a fresh Debian 12 root, as a new user meets it: installed with apt-get
# under setsid, standard input from /dev/null and no DEBIAN_FRONTEND, it must install
# without a question, leave out the keyboard's and the console's configuration, and
# open its window there under Xvfb.
# Usage: fresh_root_test.sh SOURCE_FOLDER FRESH_MACHINE_TOOL
# The tool runs commands as root in a fresh Debian 12 root made with debootstrap; it
# copies in a git tree, so the package travels in a repository of its own.
set -u
export LC_ALL=C.UTF-8
SOURCE=$(realpath "$1")
TOOL=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
[ "$(id -u)" = 0 ] || { echo "FAIL: the fresh root needs root"; exit 1; }

SOURCE_DATE_EPOCH=$(git -C "$SOURCE" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=1798070400
export SOURCE_DATE_EPOCH
echo "building the package" >&2
if ! { cmake -S "$SOURCE" -B "$WORK/build" -DCMAKE_BUILD_TYPE=Release -DDNASAVER_TESTS=OFF \
         -DDNASAVER_PROGRAM_DIR=games -DDNASAVER_HARDENING=ON &&
       cmake --build "$WORK/build" -j4 && (cd "$WORK/build" && cpack -G DEB); } >"$WORK/build.log" 2>&1; then
  tail -30 "$WORK/build.log"; echo "FAIL: the package did not build"; exit 1
fi
mkdir "$WORK/carrier"
cp "$WORK"/build/dnasaver_*.deb "$WORK/carrier/dnasaver.deb" || { echo "FAIL: no package"; exit 1; }
git -C "$WORK/carrier" init -q && git -C "$WORK/carrier" add dnasaver.deb &&
  git -C "$WORK/carrier" -c user.name=test -c user.email=test@localhost commit -qm package ||
  { echo "FAIL: cannot put the package in a repository"; exit 1; }

# Each command's status is the tool's verdict on it; the last line counts them.
FRESH_TAIL=${FRESH_TAIL:-12} bash "$TOOL" "$WORK/carrier" \
  'apt-get update -qq' \
  '[ -z "${DEBIAN_FRONTEND+set}" ] || { echo "DEBIAN_FRONTEND is set"; exit 1; }
   setsid apt-get install -y ./dnasaver.deb </dev/null' \
  'for p in keyboard-configuration console-setup console-setup-linux; do
     if dpkg-query -W -f="\${Status}" "$p" 2>/dev/null | grep -q "ok installed"; then
       echo "$p was installed"; exit 1
     fi
   done
   echo "none of keyboard-configuration, console-setup, console-setup-linux installed"' \
  'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq xvfb xauth xdotool >/dev/null &&
   xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
     /usr/games/dnasaver --window </dev/null 2>/tmp/err & p=\$!
     for i in \$(seq 50); do xdotool search --onlyvisible --name ^dnasaver\$ >/dev/null && break; sleep 0.2; done
     xdotool search --onlyvisible --name ^dnasaver\$ >/dev/null || { echo no window; cat /tmp/err; exit 1; }
     kill -0 \$p || { echo ended early; cat /tmp/err; exit 1; }
     echo the window is open; kill \$p; wait \$p; echo ended with status \$?"' \
  | tee "$WORK/report"
status=${PIPESTATUS[0]}
[ "$status" = 0 ] && echo "ok: installed on a fresh root without a question, and its window opens" \
  || echo "FAIL: on the fresh root (status $status)"
exit $((status != 0))
