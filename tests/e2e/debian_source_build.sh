#!/usr/bin/env bash
# The Debian source package's steps, run in a git checkout of the project (a copy:
# the package is built in the folder above it).
#   debian_source_build.sh build   the README's commands: the orig tarball from the
#                                  commit, then dpkg-buildpackage -us -uc
#   debian_source_build.sh check   lintian on the .dsc, .changes and .deb; the unit
#                                  tests alone in the build; a second build (nocheck, in
#                                  another folder) of the same bytes; the same files,
#                                  dependencies and recommendation as CPack's package
set -u
export LC_ALL=C.UTF-8
failures=0
source "$(dirname "$0")/lib.sh"
top=$(pwd)
up=$(dirname "$top")
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb="$up/dnasaver_${version}_$arch.deb"

build() {
  git archive --prefix="dnasaver-$upstream/" HEAD ':(exclude)debian' | xz -6 >"../dnasaver_$upstream.orig.tar.xz" ||
    { echo "FAIL: no orig tarball"; return 1; }
  echo "made dnasaver_$upstream.orig.tar.xz from $(git rev-parse --short HEAD)"
  dpkg-buildpackage -us -uc >"$up/build.log" 2>&1; local status=$?
  tail -15 "$up/build.log"
  [ "$status" = 0 ] || grep -E -A3 "^[^ ]*: Failure|^[0-9]+: .*Failure" "$up/build.log" | head -40
  [ "$status" = 0 ] || { echo "FAIL: dpkg-buildpackage (status $status)"; return 1; }
  ls "$up"
}

check() {
  # No error and no warning but the one no first upload can avoid: it closes no bug,
  # and none can be filed from here. Lintian's status is 2 both for a tag at the
  # --fail-on levels and for a file it cannot read: every line must be a tag.
  local report status others
  report=$(lintian -I --pedantic --fail-on error,warning "$up/dnasaver_$upstream-"*.dsc \
             "$up/dnasaver_${version}_$arch.changes" "$deb" 2>&1)
  status=$?
  report=$(grep -v 'running with root privileges' <<<"$report")
  echo "lintian (status $status):"; sed 's/^/    /' <<<"$report"
  others=$(grep -vE '^[IPX]: ' <<<"$report" | grep -vE '^W: dnasaver: initial-upload-closes-no-bugs ')
  if { [ "$status" = 0 ] || [ "$status" = 2 ]; } && [ -z "$others" ]; then
    pass "lintian: no error, no warning but initial-upload-closes-no-bugs"
  else
    fail "lintian: ${others:-status $status}"
  fi

  # The build ran the unit tests, all of them and nothing else.
  local summary
  summary=$(grep -E '^[0-9]+% tests passed' "$up/build.log")
  if grep -q -- 'ctest .*-L unit' "$up/build.log" && [[ "$summary" == "100% tests passed, 0 tests failed out of "* ]] &&
     [ "${summary##* }" -gt 100 ] && ! grep -qE 'Test +#[0-9]+: [a-z_]+_end_to_end|debian_package|manual_lint' "$up/build.log"; then
    pass "the build ran the unit tests alone: $summary"
  else
    fail "tests in the build: '$summary'"
  fi

  local fields
  fields=$(dpkg-deb -f "$deb" Depends Recommends Built-Using)
  echo "$fields"
  local font_version
  font_version=$(dpkg-query -W -f='${Version}' console-setup-linux)
  grep -qx "Built-Using: console-setup-linux (= $font_version)" <<<"$fields" && ! grep -q 'console-setup' <<<"$(dpkg-deb -f "$deb" Depends Recommends)" \
    && pass "Built-Using names the font's package; no dependency on it" || fail "Built-Using"
  local program="$WORK_ROOT/usr/games/dnasaver"
  rm -rf "$WORK_ROOT"; dpkg-deb -x "$deb" "$WORK_ROOT"
  if readelf -d "$program" | grep -q BIND_NOW && readelf -l "$program" | grep -q GNU_RELRO &&
     readelf -W --dyn-syms "$program" | grep -q __stack_chk_fail && ! grep -qaF -- "$top" "$program"; then
    pass "built with dpkg-buildflags' hardening, no build folder inside"
  else
    fail "hardening flags or build folder"
  fi

  # Reproducible: another folder, a later time, without the tests; the same bytes.
  local again="$up/again/dnasaver-$upstream"
  rm -rf "$up/again"; mkdir -p "$again"
  tar -xf "$up/dnasaver_$upstream.orig.tar.xz" -C "$up/again" && git archive HEAD debian | tar -x -C "$again" &&
    sleep 1 && (cd "$again" && DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" DEB_BUILD_PROFILES=nocheck \
                  dpkg-buildpackage -us -uc -b >"$up/again.log" 2>&1) ||
    { tail -20 "$up/again.log"; fail "the second build failed"; }
  for name in dnasaver dnasaver-dbgsym; do
    cmp "$up/${name}_${version}_$arch.deb" "$up/again/${name}_${version}_$arch.deb" &&
      pass "$name: a second build (nocheck, another folder) gives the same bytes" || fail "$name differs"
  done

  # What today's CPack package holds and needs; debhelper adds its changelog and, by
  # Debian's rule for documentation, compresses the README.
  local cpack="$up/cpack"
  rm -rf "$cpack"
  if (export SOURCE_DATE_EPOCH; SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -S Timestamp)
      cmake -S "$top" -B "$cpack" -DCMAKE_BUILD_TYPE=Release -DDNASAVER_TESTS=OFF -DDNASAVER_WEB=OFF \
            -DDNASAVER_PROGRAM_DIR=games -DDNASAVER_HARDENING=ON &&
      cmake --build "$cpack" -j"$(nproc)" && cd "$cpack" && cpack -G DEB) >"$up/cpack.log" 2>&1; then
    local cpack_deb=("$cpack"/dnasaver_*.deb)
    paths() { dpkg-deb -c "$1" | awk '$6 != "./" {print $6}' | sort; }
    local difference
    difference=$(diff <(paths "${cpack_deb[0]}" | sed 's|^\./usr/share/doc/dnasaver/README\.md$|&.gz|') \
                      <(paths "$deb" | grep -vx '\./usr/share/doc/dnasaver/changelog\.Debian\.gz'))
    [ -z "$difference" ] && pass "the files of CPack's package, with changelog.Debian.gz and README.md.gz" \
      || fail "files differ from CPack's package: $difference"
    for f in Depends Recommends; do
      [ "$(dpkg-deb -f "${cpack_deb[0]}" "$f")" = "$(dpkg-deb -f "$deb" "$f")" ] &&
        pass "$f as CPack's package: $(dpkg-deb -f "$deb" "$f")" ||
        fail "$f: CPack's '$(dpkg-deb -f "${cpack_deb[0]}" "$f")', here '$(dpkg-deb -f "$deb" "$f")'"
    done
  else
    tail -20 "$up/cpack.log"; fail "CPack's package did not build"
  fi
}

WORK_ROOT="$up/extracted"
case "${1:-}" in
  build) build ;;
  check) check; echo "$failures failure(s)"; exit $((failures > 0)) ;;
  *) echo "usage: debian_source_build.sh build|check" >&2; exit 2 ;;
esac
