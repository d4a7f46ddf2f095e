#!/usr/bin/env bash
# The Debian source package's files agree with the project: debian/changelog's upstream
# version is CMake's project version, and debian/copyright is docs/copyright.
# Usage: debian_files_test.sh SOURCE_FOLDER PROJECT_VERSION
set -u
failures=0
source "$(dirname "$0")/lib.sh"
SOURCE=$1
# The first line: dnasaver (UPSTREAM-REVISION) unstable; urgency=...
version=$(sed -n '1s/^dnasaver (\([^)]*\)) .*/\1/p' "$SOURCE/debian/changelog")
upstream=${version%-*}
upstream=${upstream#*:}
[ -n "$version" ] && [ "$upstream" != "$version" ] && [ "$upstream" = "$2" ] &&
  pass "debian/changelog's version $version is of upstream $2" ||
  fail "debian/changelog's version '$version' is not a revision of $2"
cmp -s "$SOURCE/debian/copyright" "$SOURCE/docs/copyright" && pass "debian/copyright is docs/copyright" ||
  fail "debian/copyright differs from docs/copyright: $(diff "$SOURCE/docs/copyright" "$SOURCE/debian/copyright" | head -5)"
echo "$failures failure(s)"
exit $((failures > 0))
