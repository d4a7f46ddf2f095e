#!/usr/bin/env bash
# Runs a Windows program under Wine, in the Wine prefix PREFIX (made on first use):
#   wine.sh PREFIX PROGRAM [ARGUMENT ...]
# No dialog about Mono or Gecko, which a test has no use for, and no Wine chatter.
set -euo pipefail
export WINEPREFIX="$(realpath -m "$1")"
shift
export WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
