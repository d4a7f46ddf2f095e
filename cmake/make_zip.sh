#!/usr/bin/env bash
# Writes a .zip of the given files, side by side, that two builds of one commit write
# byte for byte: the entries sorted, all dated by the last commit (or
# SOURCE_DATE_EPOCH), in UTC, with no owners or extra times.
#   make_zip.sh OUTPUT SOURCE_DIR FILE...
set -euo pipefail
out="$(realpath -m "$1")" source="$2"
shift 2
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || true)}"
# A .zip's times begin in 1980.
[[ "$epoch" =~ ^[0-9]+$ ]] && [ "$epoch" -ge 315532800 ] || epoch=315532800
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
for file in "$@"; do
  install -m 644 "$file" "$stage/"
  touch -d "@$epoch" "$stage/$(basename "$file")"
done
rm -f "$out.part"
(cd "$stage" && printf '%s\n' * | LC_ALL=C sort | TZ=UTC zip -X -D -q -9 "$out.part" -@)
mv "$out.part" "$out"
