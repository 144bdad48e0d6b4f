#!/usr/bin/env python3
"""Writes the glyph strips of the font generation tests (RGBA PNG, no dependencies).

strip.png:       A, double quote (two strokes), L, T, B (one pixel of alpha 4), dash.
strip_extra.png: the same strip with two more ink blocks on the right.
strip_short.png: only the first two glyphs, the second one touching the right edge.
strip_gap.png:   only the first two glyphs and empty columns after them.
strip2x.png:     strip.png at twice the size.
"""
import struct
import zlib

H = 12


def blank(width, height=H):
    return [[(0, 0, 0, 0) for _ in range(width)] for _ in range(height)]


def ink(img, x, y, alpha=255):
    img[y][x] = (255, 255, 255, alpha)


def glyphs():
    parts = []
    a = blank(4)
    for y in range(2, 10):
        for x in range(4):
            ink(a, x, y)
    parts.append(a)
    q = blank(3)
    for y in range(2, 5):
        ink(q, 0, y)
        ink(q, 2, y)
    parts.append(q)
    l = blank(4)
    for y in range(2, 10):
        ink(l, 0, y)
    for x in range(4):
        ink(l, x, 9)
    parts.append(l)
    t = blank(5)
    for x in range(5):
        ink(t, x, 2)
    for y in range(2, 10):
        ink(t, 2, y)
    parts.append(t)
    b = blank(3)
    for y in range(3, 10):
        for x in range(3):
            ink(b, x, y)
    ink(b, 2, 3, 4)
    parts.append(b)
    d = blank(3)
    for x in range(3):
        ink(d, x, 6)
    parts.append(d)
    return parts


def join(parts, gap=2):
    width = sum(len(p[0]) for p in parts) + gap * (len(parts) + 1)
    img = blank(width)
    x = gap
    for p in parts:
        for y in range(H):
            for i, px in enumerate(p[y]):
                img[y][x + i] = px
        x += len(p[0]) + gap
    return img


def scale2(img):
    out = []
    for row in img:
        wide = [px for px in row for _ in range(2)]
        out.append(wide)
        out.append(list(wide))
    return out


def write_png(path, img):
    height = len(img)
    width = len(img[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    parts = glyphs()
    strip = join(parts)
    write_png("strip.png", strip)
    extra = blank(2)
    ink(extra, 0, 5)
    write_png("strip_extra.png", join(parts + [extra, extra]))
    gap = join(parts[:2])
    write_png("strip_gap.png", gap)
    write_png("strip_short.png", [row[:-2] for row in gap])
    write_png("strip2x.png", scale2(strip))
