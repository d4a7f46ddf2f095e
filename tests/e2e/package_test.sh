#!/usr/bin/env bash
# The Debian package, built as the README says and checked without installing it:
# its control fields, its files, lintian, the program, manual, menu entry, icons and
# settings taken out of it; and a second build, in another folder a second later,
# that must give the same bytes.
# Usage: package_test.sh SOURCE_FOLDER
set -u
export LC_ALL=C.UTF-8
SOURCE=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
source "$(dirname "$0")/lib.sh"

# The package commands of the README: the files dated by the commit.
SOURCE_DATE_EPOCH=$(git -C "$SOURCE" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=1798070400
export SOURCE_DATE_EPOCH
# build_package FOLDER: the package built in FOLDER; its path on stdout.
build_package() {
  echo "building the package in $1" >&2
  if ! { cmake -S "$SOURCE" -B "$1" -DCMAKE_BUILD_TYPE=Release -DDNASAVER_TESTS=OFF \
           -DDNASAVER_PROGRAM_DIR=games -DDNASAVER_HARDENING=ON &&
         cmake --build "$1" -j4 &&
         (cd "$1" && cpack -G DEB); } >"$1.log" 2>&1; then
    tail -30 "$1.log" >&2; return 1
  fi
  local debs=("$1"/dnasaver_*.deb)
  [ -f "${debs[0]}" ] || { tail -30 "$1.log" >&2; return 1; }
  echo "${debs[0]}"
}
deb=$(build_package "$WORK/build") || { echo "FAIL: the package did not build"; exit 1; }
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
# The font is built in: nothing recommended pulls in the keyboard's configuration.
[ "$(field Recommends)" = "libsdl2-2.0-0" ] && pass "Recommends SDL2 alone" \
  || fail "Recommends: '$(field Recommends)'"
# The long description, not the summary again, in lines that apt shows as a paragraph.
description=$(field Description)
summary=$(head -1 <<<"$description")
long=$(tail -n +2 <<<"$description")
if [ -n "$long" ] && ! grep -qiF -- "$summary" <<<"$long" && ! grep -q '^  ' <<<"$long"; then
  pass "description: the summary once, the long text not preformatted"
else
  fail "Description: '$description'"
fi
# Installing, lintian's checks are what a user meets: no error and no warning.
if command -v lintian >/dev/null; then
  lintian_report=$(lintian --fail-on error,warning "$deb" 2>&1)
  status=$?
  lintian_report=$(grep -v 'running with root privileges' <<<"$lintian_report")
  [ "$status" = 0 ] && pass "lintian --fail-on error,warning: ${lintian_report:-nothing to report}" \
    || fail "lintian (status $status): $lintian_report"
else
  fail "lintian is not installed"
fi

dpkg-deb -c "$deb" >"$WORK/contents"
for path in ./usr/games/dnasaver ./usr/share/man/man6/dnasaver.6.gz \
            ./usr/share/doc/dnasaver/copyright ./usr/share/doc/dnasaver/README.md \
            ./usr/share/doc/dnasaver/changelog.gz ./usr/share/applications/dnasaver.desktop \
            ./usr/share/icons/hicolor/48x48/apps/dnasaver.png \
            ./usr/share/icons/hicolor/128x128/apps/dnasaver.png \
            ./usr/share/xscreensaver/config/dnasaver.xml; do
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
copyright="$root/usr/share/doc/dnasaver/copyright"
if grep -q '^Files: \*' "$copyright" && grep -qx 'License: MIT' "$copyright" &&
   grep -q 'u_vga16.bdf' "$copyright" && grep -q 'Permission is hereby granted' "$copyright"; then
  pass "copyright file in Debian's format: MIT, and the glyphs' source notice"
else
  fail "copyright file"
fi

# Hardened as Debian builds its packages, and nothing of this build's folders inside.
program="$root/usr/games/dnasaver"
if readelf -d "$program" | grep -q 'BIND_NOW' && readelf -l "$program" | grep -q GNU_RELRO &&
   readelf -W --dyn-syms "$program" | grep -q '__[a-z]*printf_chk' &&
   readelf -W --dyn-syms "$program" | grep -q '__stack_chk_fail'; then
  pass "hardened: relro, bindnow, fortified functions, stack protector"
else
  fail "not hardened: $(readelf -d "$program" | grep FLAGS)"
fi
grep -qaF -- "$WORK" "$program" && fail "the program holds the build folder's path" \
  || pass "no build folder in the program"
# The window draws in the built-in font: no font file named, no zlib to read one.
if ! grep -qa 'consolefonts' "$program" && ! grep -q zlib1g <<<"$depends"; then
  pass "no font file read at run time"
else
  fail "the program still reads a font file"
fi

# The changelog in Debian's form, dated by the commit.
changelog=$(gzip -dc "$root/usr/share/doc/dnasaver/changelog.gz")
version=$(field Version)
date=$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")
if [ "$(head -1 <<<"$changelog")" = "dnasaver ($version) unstable; urgency=medium" ] &&
   grep -qxF -- " -- $(field Maintainer)  $date" <<<"$changelog" &&
   dpkg-parsechangelog -l - -S Version <<<"$changelog" 2>/dev/null | grep -qxF "$version"; then
  pass "changelog in Debian's form, dated $date"
else
  fail "changelog: $changelog"
fi

# The menu entry: valid, the program by its full path, and the icon it names.
entry="$root/usr/share/applications/dnasaver.desktop"
if report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ]; then
  pass "desktop-file-validate finds nothing"
else
  fail "desktop-file-validate: ${report:-not installed}"
fi
grep -qx 'Exec=/usr/games/dnasaver --window' "$entry" && grep -qx 'Icon=dnasaver' "$entry" &&
  grep -qx 'Categories=Game;Amusement;' "$entry" && pass "menu entry: full path, icon, category" \
  || fail "menu entry: $(cat "$entry")"
for size in 48 128; do
  kind=$(file -b "$root/usr/share/icons/hicolor/${size}x$size/apps/dnasaver.png")
  [[ "$kind" == "PNG image data, $size x $size,"* ]] && pass "icon ${size}x$size" || fail "icon $size: $kind"
done

# The screensaver framework's settings: well-formed, starting the program with --root
# and offering shows A to F.
settings="$root/usr/share/xscreensaver/config/dnasaver.xml"
if xmllint --noout "$settings" 2>"$WORK/xmllint" &&
   [ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$settings")" = --root ] &&
   [ "$(xmllint --xpath 'count(/screensaver/select/option)' "$settings")" = 6 ] &&
   [ -n "$(xmllint --xpath 'normalize-space(/screensaver/_description)' "$settings")" ]; then
  pass "settings file: well-formed, --root, six shows, a description"
else
  fail "settings file: $(cat "$WORK/xmllint")"
fi

# Reproducible: another folder, at least a second later, the same bytes.
sleep 1
again=$(build_package "$WORK/again") || fail "the second build did not make a package"
if [ -n "$again" ]; then
  cmp "$deb" "$again" && pass "a second build in another folder is byte-identical" \
    || fail "the second build differs: $(diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again") | head -5)"
fi

echo "$failures failure(s)"
exit $((failures > 0))
