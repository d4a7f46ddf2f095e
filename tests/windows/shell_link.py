#!/usr/bin/env python3
"""Prints a Windows shell link's (.lnk) target and arguments, one a line:
    target=C:\\...
    arguments=...
from the link's own fields (its LinkInfo's local path and its string data)."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, IS_UNICODE = 0x1, 0x2, 0x80
# The string data's fields, in the order the file holds them.
STRINGS = [(0x4, "name"), (0x8, "relative_path"), (0x10, "working_dir"),
           (0x20, "arguments"), (0x40, "icon")]

data = open(sys.argv[1], "rb").read()
if len(data) < 76 or struct.unpack_from("<I", data, 0)[0] != 76:
    sys.exit(f"{sys.argv[1]}: no shell link")
flags = struct.unpack_from("<I", data, 20)[0]
at = 76
if flags & HAS_ID_LIST:
    at += 2 + struct.unpack_from("<H", data, at)[0]
if flags & HAS_LINK_INFO:
    size, _, _, _, local_path = struct.unpack_from("<5I", data, at)
    end = data.index(b"\0", at + local_path)
    print("target=" + data[at + local_path:end].decode("latin-1"))
    at += size
for flag, name in STRINGS:
    if flags & flag:
        count = struct.unpack_from("<H", data, at)[0]
        width = 2 if flags & IS_UNICODE else 1
        text = data[at + 2:at + 2 + count * width]
        # Wine counts the string's ending NUL too.
        print(f"{name}=" + text.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0"))
        at += 2 + count * width
