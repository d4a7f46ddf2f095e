#!/usr/bin/env bash
# The Debian package, built as the README says and checked without installing it:
# its control fields, its files, and the program and manual taken out of it.
# Usage: package_test.sh SOURCE_FOLDER
set -u
export LC_ALL=C.UTF-8
SOURCE=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
source "$(dirname "$0")/lib.sh"

echo "building the package in a folder of its own" >&2
if ! { cmake -S "$SOURCE" -B "$WORK/build" -DCMAKE_BUILD_TYPE=Release -DDNASAVER_TESTS=OFF \
         -DDNASAVER_PROGRAM_DIR=games &&
       cmake --build "$WORK/build" -j4 &&
       (cd "$WORK/build" && cpack -G DEB); } >"$WORK/build.log" 2>&1; then
  tail -30 "$WORK/build.log"; echo "FAIL: the package did not build"; exit 1
fi
debs=("$WORK"/build/dnasaver_*.deb)
[ -f "${debs[0]}" ] || { tail -30 "$WORK/build.log"; echo "FAIL: no dnasaver_*.deb"; exit 1; }
deb=${debs[0]}
pass "built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dnasaver ] && pass "package name" || fail "Package: $(field Package)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] && pass "maintainer contact: $(field Maintainer)" \
  || fail "Maintainer: '$(field Maintainer)'"
[ "$(field Section)" = games ] && pass "section games" || fail "Section: $(field Section)"
depends=$(field Depends)
# Found by shlibdeps from the linked libraries, with the versions they need: the
# terminal needs only the terminfo library.
if grep -qE '(^|, )libc6 \(>= [0-9.]+\)' <<<"$depends" && grep -qE 'libtinfo6 \(>= ' <<<"$depends" &&
   ! grep -q libsdl2 <<<"$depends"; then
  pass "Depends from shlibdeps: $depends"
else
  fail "Depends: '$depends'"
fi
[ "$(field Recommends)" = "libsdl2-2.0-0, console-setup-linux" ] && pass "Recommends SDL2 and the console font" \
  || fail "Recommends: '$(field Recommends)'"

dpkg-deb -c "$deb" >"$WORK/contents"
for path in ./usr/games/dnasaver ./usr/share/man/man6/dnasaver.6.gz \
            ./usr/share/doc/dnasaver/copyright ./usr/share/doc/dnasaver/README.md \
            ./usr/share/applications/dnasaver.desktop; do
  grep -qE " $path\$" "$WORK/contents" && pass "holds $path" || fail "no $path"
done
grep -qE ' \./usr/(local|bin)/' "$WORK/contents" && fail "files outside /usr/games and /usr/share" \
  || pass "nothing in /usr/bin or /usr/local"
awk '{print $2}' "$WORK/contents" | grep -vqx 'root/root' && fail "files not owned by root" || pass "all owned by root"
grep -E ' \./usr/games/dnasaver$' "$WORK/contents" | grep -q '^-rwxr-xr-x' && pass "program mode 755" \
  || fail "program mode: $(grep games/dnasaver "$WORK/contents")"

root="$WORK/root"
dpkg-deb -x "$deb" "$root"
"$root/usr/games/dnasaver" --version | grep -qx 'dnasaver [0-9.]*' && pass "the packaged program runs" \
  || fail "packaged --version"
file_type=$(od -An -c -N4 "$root/usr/games/dnasaver" | tr -d ' ')
[ "$file_type" = '177ELF' ] && ! readelf -S "$root/usr/games/dnasaver" | grep -q '\.debug_info' \
  && pass "program is stripped" || fail "program not stripped"
gzip -t "$root/usr/share/man/man6/dnasaver.6.gz" && pass "manual compressed" || fail "manual not gzip"
MANWIDTH=80 man -l "$root/usr/share/man/man6/dnasaver.6.gz" 2>/dev/null | col -b >"$WORK/manual"
grep -q 'dnasaver - a full-screen DNA screensaver' "$WORK/manual" && grep -q 'IDLE SCREEN AND LOCKING' "$WORK/manual" \
  && pass "man -l reads the packaged manual" || fail "man -l: $(head -5 "$WORK/manual")"
found=$(MANPATH="$root/usr/share/man" man -w 6 dnasaver 2>&1)
[ "$found" = "$root/usr/share/man/man6/dnasaver.6.gz" ] && pass "man 6 dnasaver finds the page" \
  || fail "man -w 6 dnasaver: '$found'"
grep -q '^Files: \*' "$root/usr/share/doc/dnasaver/copyright" && pass "copyright file in Debian's format" \
  || fail "copyright file"

echo "$failures failure(s)"
exit $((failures > 0))
