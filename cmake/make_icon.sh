#!/usr/bin/env bash
# Writes a Windows icon holding the given PNG pictures as they are (Windows Vista on
# reads PNG entries at any size):  make_icon.sh OUTPUT SIZE=PNG...
set -euo pipefail
out="$1"
shift
le16() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
{
  le16 0; le16 1; le16 $#
  offset=$((6 + 16 * $#))
  for entry in "$@"; do
    size=${entry%%=*} png=${entry#*=}
    bytes=$(stat -c %s "$png")
    printf "\\$(printf %03o $((size % 256)))\\$(printf %03o $((size % 256)))\\000\\000"
    le16 1; le16 32; le32 "$bytes"; le32 "$offset"
    offset=$((offset + bytes))
  done
  for entry in "$@"; do cat "${entry#*=}"; done
} > "$out.part"
mv "$out.part" "$out"
