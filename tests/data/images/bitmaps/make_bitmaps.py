#!/usr/bin/env python3
"""Writes the small PNG fixtures of the bitmap-table tests (loading by name, extension probing, numbered
frames) and the image-package manifest. Run from any folder; files land beside this script.

Image (x, y) of a fixture with seed s is (s * 40 + x * 30, y * 50, 200 - s * 30, 255 - x * 10) per channel."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def pixel(seed, x, y):
    return ((seed * 40 + x * 30) & 255, (y * 50) & 255, (200 - seed * 30) & 255, (255 - x * 10) & 255)


def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


def png(width, height, seed):
    raw = b""
    for y in range(height):
        raw += b"\0" + b"".join(bytes(pixel(seed, x, y)) for x in range(width))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def save(name, data):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


save("ui/button.png", png(5, 3, 1))
save("img/a.b/c.png", png(3, 3, 2))
save("ui/scaled.png", png(4, 2, 3))
save("ui/tiled.png", png(3, 2, 7))
for number, seed in ((3, 4), (4, 5), (10, 6)):
    save("fx/fx_%04d.png" % number, png(4, 4, seed))
for number, seed in ((3, 4), (10, 6)):
    save("gap/fx_%04d.png" % number, png(4, 4, seed))
save("manifest-test.xml",
     b'<?xml version="1.0"?>\n<root>\n<array id="images">\n'
     b'<node id="ui/scaled.png" w="8" h="4" pack_mode="NO_PADDING"/>\n'
     b'<node id="ui/tiled.png" pack_mode="PAD_EXPAND_TILED"/>\n'
     b'</array>\n</root>\n')
