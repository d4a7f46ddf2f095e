#!/usr/bin/env bash
# Checks on the manual page: it is clean under groff's warnings, and it covers every
# option that --help lists.
# Usage: manual_test.sh lint MANUAL | manual_test.sh options MANUAL PATH_TO_DNASAVER
set -u
export LC_ALL=C.UTF-8
case "$1" in
  lint)
    manual=$2
    warnings=$(groff -ww -z -man "$manual" 2>&1)
    if [ -n "$warnings" ]; then echo "FAIL: groff warns about $manual:"; echo "$warnings"; exit 1; fi
    echo "ok: $manual is clean under groff -ww"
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
