#!/usr/bin/env bash
# Checks on the manual page: it is clean under groff's warnings and mandoc's lint, has
# the sections a reader looks for, and covers every option that --help lists.
# Usage: manual_test.sh lint MANUAL | manual_test.sh options MANUAL PATH_TO_DNASAVER
set -u
export LC_ALL=C.UTF-8
case "$1" in
  lint)
    manual=$2
    failed=0
    warnings=$(groff -ww -z -man "$manual" 2>&1)
    if [ -n "$warnings" ]; then echo "FAIL: groff warns about $manual:"; echo "$warnings"; failed=1
    else echo "ok: $manual is clean under groff -ww"; fi
    # mandoc reads the date and the structure more strictly than groff does.
    if warnings=$(mandoc -Tlint "$manual" 2>&1) && [ -z "$warnings" ]; then
      echo "ok: $manual is clean under mandoc -Tlint"
    else
      echo "FAIL: mandoc -Tlint on $manual:"; echo "${warnings:-mandoc missing (package mandoc)}"; failed=1
    fi
    # The sections a reader looks for, EXIT STATUS straight after OPTIONS.
    sections=$(sed -n 's/^\.SH //p' "$manual" | tr -d '"' | tr '\n' '|')
    for wanted in 'OPTIONS|EXIT STATUS|' 'AUTHOR|' 'COPYRIGHT|'; do
      if [[ "|$sections" == *"|$wanted"* ]]; then echo "ok: sections have $wanted"
      else echo "FAIL: sections $sections lack $wanted"; failed=1; fi
    done
    grep -A8 '^\.SH COPYRIGHT' "$manual" | grep -q 'MIT licence' && echo "ok: the licence is named" \
      || { echo "FAIL: COPYRIGHT names no MIT licence"; failed=1; }
    exit $failed
    ;;
  options)
    manual=$2
    text=$(groff -man -Tascii -P-cbou "$manual" 2>/dev/null)
    options=$("$3" --help | grep -oE -- '(^|[ [|])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u)
    [ -n "$options" ] || { echo "FAIL: --help lists no options"; exit 1; }
    missing=0
    for option in $options; do
      # An option in the manual stands as a word of its own: in the synopsis or an entry.
      if grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$text"; then
        echo "ok: $option"
      else
        echo "FAIL: --help lists $option, the manual does not"; missing=$((missing + 1))
      fi
    done
    exit $((missing > 0))
    ;;
  *) echo "usage: $0 lint MANUAL | options MANUAL PROGRAM"; exit 2 ;;
esac
