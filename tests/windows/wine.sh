#!/usr/bin/env bash
# Runs a Windows program under Wine, in the Wine prefix PREFIX (made on first use):
#   wine.sh PREFIX PROGRAM [ARGUMENT ...]
# No dialog about Mono or Gecko, which a test has no use for, and no Wine chatter; a
# program that fails says with which status, since Wine's own errors are not shown.
set -uo pipefail
export WINEPREFIX="$(realpath -m "$1")"
shift
export WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG="${WINEDEBUG:--all}"
wine "$@" &
program=$!
# Ended from outside (a test's clean-up), the program ends with it.
trap 'kill "$program" 2>/dev/null' TERM INT HUP
wait "$program"
status=$?
if [ $status -gt 128 ] && kill -0 "$program" 2>/dev/null; then
  wait "$program"
  status=$?
fi
[ $status -eq 0 ] || echo "wine $(basename -- "$1"): status $status" >&2
exit $status
