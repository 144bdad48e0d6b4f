#!/usr/bin/env python3
"""Writes the small model container fixtures of the content tests (and the fuzz seeds)."""
import os
import struct
import sys


def container(segments):
    out = b"VEXLOR_CONTAINER\0" + b"VERSION\0" + struct.pack("<I", 1) + b"FILE_SIZE\0" + struct.pack("<I", 0)
    for name, data in segments:
        raw = name.encode() + b"\0"
        out += b"SEGMENT\0" + struct.pack("<I", len(data) + len(raw)) + raw + struct.pack("<I", len(data))
        out += data + b"SEGMENT_END\0"
    return out + b"CONTAINER_END\0"


def s(text):
    return text.encode() + b"\0"


def quad():
    materials = struct.pack("<I", 1) + s("paint") + s("WATER,") + struct.pack("<I", 1) + s("diffuse_map") + s(
        "./paint.png")
    skeleton = s("rig") + struct.pack("<I", 2)
    for name, parent in (("root", ""), ("arm", "root")):
        skeleton += s(name) + s(parent) + struct.pack("<16f", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
    surfaces = struct.pack("<I", 1) + s("quad") + s("paint") + struct.pack("<III", 4, 6, 2)
    return container([
        ("INFO", s("VERSION") + struct.pack("<I", 2)),
        ("MATERIALS", materials),
        ("SKELETON", skeleton),
        ("SURFACES", surfaces),
        ("SURFACE_0_INDICES", struct.pack("<6H", 0, 1, 2, 2, 1, 3)),
        ("SURFACE_0_POSITIONS", struct.pack("<12f", 0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0)),
        ("SURFACE_0_COLORS", struct.pack("<4I", 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF)),
        ("SURFACE_0_TEXTURE_COORDINATES_0", struct.pack("<8f", 0, 0, 1, 0, 0, 1, 1, 1)),
        ("SURFACE_0_VERTEX_WEIGHTS", struct.pack("<HHf", 1, 0, 1.0) + struct.pack("<HHf", 0, 3, 1.0)),
    ])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    targets = [os.path.join(here, "quad.model")]
    if len(sys.argv) > 1:
        targets.append(sys.argv[1])
    for path in targets:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(quad())


if __name__ == "__main__":
    main()
