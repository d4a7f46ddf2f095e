#!/usr/bin/env bash
# A plain `cmake --install` of the build into a folder of its own: the menu entry names
# the program by its full path under that prefix and passes desktop-file-validate, the
# icons stand where the desktop looks for them and match the entry's Icon, and the
# screensaver framework's settings are well-formed and offer the shows.
# Usage: install_test.sh BUILD_FOLDER
set -u
export LC_ALL=C.UTF-8
BUILD=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
source "$(dirname "$0")/lib.sh"

prefix="$WORK/prefix"
cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; echo "FAIL: cmake --install"; exit 1; }
program_dir=$(sed -n 's/^DNASAVER_PROGRAM_DIR:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
program="$prefix/${program_dir:-bin}/dnasaver"
[ -x "$program" ] && pass "program at $program" || fail "no program at $program"

entry="$prefix/share/applications/dnasaver.desktop"
grep -qxF "Exec=$program --window" "$entry" && pass "the menu entry starts $program" \
  || fail "menu entry's Exec: $(grep Exec "$entry")"
if report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ]; then
  pass "desktop-file-validate finds nothing"
else
  fail "desktop-file-validate: ${report:-not installed (package desktop-file-utils)}"
fi
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 48 128; do
  file="$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png"
  kind=$(file -b "$file" 2>&1)
  [[ "$kind" == "PNG image data, $size x $size,"* ]] && pass "icon $icon at ${size}x$size" \
    || fail "icon $file: $kind"
done

settings="$prefix/share/xscreensaver/config/dnasaver.xml"
if xmllint --noout "$settings" 2>"$WORK/xmllint"; then
  pass "xmllint: the settings are well-formed"
else
  fail "xmllint: $(cat "$WORK/xmllint")"
fi
name=$(xmllint --xpath 'string(/screensaver/@name)' "$settings" 2>/dev/null)
command=$(xmllint --xpath 'string(/screensaver/command/@arg)' "$settings" 2>/dev/null)
[ "$name" = dnasaver ] && [ "$command" = --root ] && pass "settings for dnasaver, started with --root" \
  || fail "settings: name '$name', command '$command'"
# Every show is offered: A to E by their option, F as the one that needs none.
arg_sets=$(xmllint --xpath '/screensaver/select/option/@arg-set' "$settings" 2>/dev/null |
           grep -o '"[^"]*"' | tr -d '"' | tr '\n' ' ')
defaults=$(xmllint --xpath 'count(/screensaver/select/option[not(@arg-set)])' "$settings" 2>/dev/null)
[ "$arg_sets" = "--show=A --show=B --show=C --show=D --show=E " ] && [ "$defaults" = 1 ] &&
  pass "shows A to E to choose, F the default" || fail "show options: '$arg_sets', $defaults default(s)"
description=$(xmllint --xpath 'normalize-space(/screensaver/_description)' "$settings" 2>/dev/null)
[ ${#description} -gt 100 ] && pass "a description" || fail "description: '$description'"

echo "$failures failure(s)"
exit $((failures > 0))
