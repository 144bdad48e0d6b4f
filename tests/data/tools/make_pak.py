#!/usr/bin/env python3
"""Builds PAK archives for the tests and benchmarks.

Usage:
  make_pak.py --json LAYOUT.json OUT.pak  entries described in a JSON file
  make_pak.py --dir DIR OUT.pak          every file below DIR, names relative to it

Layout: "PAK\\0V11\\0", u32 directory offset, u32 archive size, entry data, then at the directory a u32 count
and per entry a zero-terminated name, u32 offset, u32 size, u32 modification time and a u32 left zero.

A layout is {"entries": [...], "size_delta": 0, "count": null}; an entry has "name", and "text" or "hex"
for its data, and may set "mtime", "offset", "size" (overriding the real values) and "unterminated": true
(the name is written without its zero byte, and nothing follows it).
"""
import json
import os
import struct
import sys

SIGNATURE = b"PAK\x00V11\x00"


def build(entries, size_delta=0, count=None):
    data = bytearray()
    records = []
    position = 16
    for entry in entries:
        if "bytes" in entry:
            body = entry["bytes"]
        elif "hex" in entry:
            body = bytes.fromhex(entry["hex"])
        else:
            body = entry.get("text", "").encode("utf-8")
        records.append((entry, position, len(body)))
        data += body
        position += len(body)
    directory = bytearray(struct.pack("<i", len(entries) if count is None else count))
    for entry, offset, size in records:
        name = entry["name"].encode("utf-8")
        if entry.get("unterminated"):
            directory += name
            continue
        directory += name + b"\x00"
        directory += struct.pack(
            "<IIII",
            entry.get("offset", offset) & 0xFFFFFFFF,
            entry.get("size", size) & 0xFFFFFFFF,
            entry.get("mtime", 0) & 0xFFFFFFFF,
            0,
        )
    directory_offset = 16 + len(data)
    total = directory_offset + len(directory)
    header = SIGNATURE + struct.pack("<II", directory_offset, (total + size_delta) & 0xFFFFFFFF)
    return header + bytes(data) + bytes(directory)


def entries_of_directory(root):
    entries = []
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            with open(path, "rb") as handle:
                body = handle.read()
            entries.append({
                "name": os.path.relpath(path, root).replace(os.sep, "/"),
                "bytes": body,
                "mtime": int(os.path.getmtime(path)),
            })
    return entries


def main(argv):
    if len(argv) != 4 or argv[1] not in ("--json", "--dir"):
        sys.stderr.write(__doc__)
        return 2
    if argv[1] == "--json":
        with open(argv[2], "r", encoding="utf-8") as handle:
            layout = json.load(handle)
        archive = build(layout.get("entries", []), layout.get("size_delta", 0), layout.get("count"))
    else:
        archive = build(entries_of_directory(argv[2]))
    with open(argv[3], "wb") as handle:
        handle.write(archive)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
