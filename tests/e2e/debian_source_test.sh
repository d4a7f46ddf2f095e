#!/usr/bin/env bash
# The Debian source package of the commit (HEAD), made and checked with
# tests/e2e/debian_source_build.sh. With FRESH_MACHINE_TOOL, in a fresh Debian 12 root
# holding only build-essential: apt-get build-dep, the build, lintian, the autopkgtest
# and a package build without the font's package, which must stop instead of
# downloading it. Without the tool, in a copy of the tree on this machine, with the
# build dependencies installed here; the install and the autopkgtest are skipped.
# Usage: debian_source_test.sh SOURCE_FOLDER [FRESH_MACHINE_TOOL]
set -u
export LC_ALL=C.UTF-8
SOURCE=$(realpath "$1")
TOOL=${2:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PARALLEL=${DNASAVER_PACKAGE_JOBS:-4}

# The orig tarball is made from the commit: a copy of the files alone (an unpacked
# archive, say) has none, and the test is skipped there, saying so.
if ! command -v git >/dev/null || ! git -C "$SOURCE" rev-parse -q --verify HEAD >/dev/null 2>&1; then
  echo "skipped: $SOURCE is no git checkout (or git is missing), and the source package is made from a commit"
  exit 77
fi
echo "the package of commit $(git -C "$SOURCE" rev-parse --short HEAD)"
[ -z "$(git -C "$SOURCE" status --porcelain --untracked-files=no)" ] ||
  echo "note: uncommitted changes are not in it"

if [ -z "$TOOL" ]; then
  echo "skipped: the install of the build dependencies, the autopkgtest and the build without" \
       "the font's package: they need a fresh Debian 12 root (-DDNASAVER_FRESH_MACHINE_TOOL=PATH);" \
       "autopkgtest's null runner installs into the machine it runs on"
  git clone -q "$SOURCE" "$WORK/dnasaver" || { echo "FAIL: cannot copy the tree"; exit 1; }
  cd "$WORK/dnasaver" || exit 1
  export DEB_BUILD_OPTIONS="parallel=$PARALLEL"
  bash tests/e2e/debian_source_build.sh build || exit 1
  bash tests/e2e/debian_source_build.sh check
  exit
fi

[ "$(id -u)" = 0 ] || { echo "FAIL: the fresh root needs root"; exit 1; }
# The tool copies in a git tree without its history: the commit goes in as a bundle,
# cloned there, so that the orig tarball comes from the commit as the README makes it.
mkdir "$WORK/carrier"
git -C "$SOURCE" bundle create -q "$WORK/carrier/dnasaver.bundle" HEAD &&
  git -C "$WORK/carrier" init -q && git -C "$WORK/carrier" add dnasaver.bundle &&
  git -C "$WORK/carrier" -c user.name=test -c user.email=test@localhost commit -qm bundle ||
  { echo "FAIL: cannot put the commit in a repository"; exit 1; }

in_tree='cd /root/project/src/dnasaver && export DEBIAN_FRONTEND=noninteractive'
FRESH_TAIL=${FRESH_TAIL:-45} bash "$TOOL" "$WORK/carrier" \
  'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
     build-essential git >/dev/null && git clone -q dnasaver.bundle src/dnasaver && echo cloned' \
  "$in_tree && apt-get build-dep -y -qq ./ >/dev/null && echo build dependencies installed" \
  "$in_tree && DEB_BUILD_OPTIONS=parallel=$PARALLEL bash tests/e2e/debian_source_build.sh build" \
  "$in_tree && apt-get install -y -qq --no-install-recommends lintian file >/dev/null &&
   DEB_BUILD_OPTIONS=parallel=$PARALLEL bash tests/e2e/debian_source_build.sh check" \
  "$in_tree && apt-get install -y -qq autopkgtest >/dev/null &&
   autopkgtest ../dnasaver_*.changes -- null >../autopkgtest.log 2>&1; status=\$?
   grep -E '^(ok|FAIL): |failure\\(s\\)|^[a-z-]+ +(PASS|FAIL|SKIP)' ../autopkgtest.log | tail -25
   echo \"autopkgtest status \$status\"; exit \$status" \
  "$in_tree && apt-get remove -y -qq console-setup-linux >/dev/null && [ ! -e /usr/share/consolefonts/FullGreek-VGA16.psf.gz ] &&
   git clean -qdfx && dpkg-buildpackage -us -uc -b -d >../nofont.log 2>&1; status=\$?
   grep -E 'FullGreek|download' ../nofont.log
   [ \$status != 0 ] && grep -q 'downloading it is off' ../nofont.log && ! grep -q 'apt-get download' ../nofont.log &&
     [ ! -d obj-*/console-setup-linux ] && echo 'without the font package the build stops and downloads nothing'" \
  | tee "$WORK/report"
status=${PIPESTATUS[0]}
[ "$status" = 0 ] && echo "ok: the source package builds, passes lintian and its autopkgtest on a fresh root" \
  || echo "FAIL: on the fresh root (status $status)"
exit $((status != 0))
