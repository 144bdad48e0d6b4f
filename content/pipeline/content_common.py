#!/usr/bin/env python3
"""What the content generators of content/pipeline/ share: where content is written and read, the PNG, bitmap sequence
and XML model writers, box geometry and bone placement, and a few pixel helpers.

Every generator writes under assets/data by default; run with "--out DIR" it writes the same files under DIR
instead (DIR standing for assets/data; the language file goes to DIR/../data-en) and leaves assets/ as it is.
Files a generator reads (hand-written sources, or files an earlier generator made) are taken from the output
folder when an earlier step of the same run made them there, else from assets/data.
"""
import os
import random
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "data")
# Where the generators write: assets/data, or the folder given with --out.
OUT = ROOT


def target(path):
    """The full path a data path is written to, its folder made."""
    full = os.path.join(OUT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    return full


def source(path):
    """The full path a data path is read from: this run's output if it made the file, else assets/data."""
    made = os.path.join(OUT, path)
    return made if os.path.exists(made) else os.path.join(ROOT, path)


def read_text(path):
    with open(source(path)) as f:
        return f.read()


def read_bytes(path):
    with open(source(path), "rb") as f:
        return f.read()


def write_text(path, text):
    with open(target(path), "w", newline="\n") as out:
        out.write(text)


def write_bytes(path, data):
    with open(target(path), "wb") as out:
        out.write(data)


def run(argv, *steps):
    """A generator's main: takes "[--out DIR]", then runs its steps in order."""
    global OUT
    if len(argv) == 2 and argv[0] == "--out":
        OUT = argv[1]
    elif argv:
        sys.exit("usage: %s [--out DIR]" % os.path.basename(sys.argv[0]))
    for step in steps:
        step()



def write_png(path, width, height, pixel, alpha=False):
    """pixel(x, y) -> (r, g, b), or (r, g, b, a) with alpha; writes an 8-bit RGB or RGBA PNG."""
    write_bytes(path, png_bytes(width, height, pixel, alpha))


def png_bytes(width, height, pixel, alpha=True):
    """An 8-bit PNG as bytes; pixel(x, y) -> (r, g, b, a), or (r, g, b) without alpha."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


# --- Bitmap sequences: the engine's sequence file, frames side by side in one atlas PNG. ---

def write_bms(path, frame_w, frame_h, frames):
    """frames: a list of pixel(x, y) functions, each frame_w x frame_h, packed left to right."""
    count = len(frames)
    atlas_w = frame_w * count

    def atlas(x, y):
        return frames[x // frame_w](x % frame_w, y)

    data = bytearray(b"CV_Bm_Seq_v1\x00")
    data += struct.pack("<I", count) + b"RGBA"
    data += b"ATLAS\x00\x00\x00" + struct.pack("<I", 0)
    for i in range(count):
        data += struct.pack("<IIII", frame_w, frame_h, i, 0)
        data += struct.pack("<ffff", i * frame_w / atlas_w, 0.0, (i + 1) * frame_w / atlas_w, 1.0)
    stream = png_bytes(atlas_w, frame_h, atlas)
    data += b"PNG\x00" + struct.pack("<I", len(stream)) + stream
    write_bytes(path, bytes(data))


# --- Pixel helpers ---

def _mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def _clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def stone(base, size, block, seed):
    """Blocks of slightly varied shade with darker joints; a few shade levels keep the file small."""
    rng = random.Random(seed)
    shades = {}

    def pixel(x, y):
        bx, by = x // block, y // block
        if (bx, by) not in shades:
            shades[(bx, by)] = rng.choice((-12, -6, 0, 6, 12))
        joint = x % block == 0 or y % block == 0
        d = -40 if joint else shades[(bx, by)] + rng.choice((-4, 0, 0, 4))
        return tuple(max(0, min(255, c + d)) for c in base)

    return pixel


def light_falloff(size):
    def pixel(x, y):
        d = ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5 / (size / 2)
        a = int(round(max(0.0, 1.0 - d) ** 2 * 255))
        return (a, a, a, a)

    return pixel


def pointer(size, colour):
    """An arrow head pointing right, for the target pointers on the screen's edge."""
    def pixel(x, y):
        u, v = (x + 0.5) / size, abs((y + 0.5) / size - 0.5)
        inside = 0.15 <= u <= 0.9 and v <= 0.45 * (0.9 - u) / 0.75 and not (u < 0.45 and v < 0.12 * (0.45 - u) / 0.3)
        return colour if inside else (0, 0, 0, 0)

    return pixel


# --- Models: boxes, XML model files and bones ---

# A box as six faces of four vertices each; z grows downwards, so the top face sits at z = -height.
def box(x0, y0, z0, x1, y1, z1):
    faces = [
        ((0, 0, -1), [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)]),  # top (z0 < z1)
        ((0, 0, 1), [(x0, y1, z1), (x1, y1, z1), (x1, y0, z1), (x0, y0, z1)]),  # bottom
        ((-1, 0, 0), [(x0, y1, z0), (x0, y1, z1), (x0, y0, z1), (x0, y0, z0)]),
        ((1, 0, 0), [(x1, y0, z0), (x1, y0, z1), (x1, y1, z1), (x1, y1, z0)]),
        ((0, -1, 0), [(x0, y0, z0), (x0, y0, z1), (x1, y0, z1), (x1, y0, z0)]),
        ((0, 1, 0), [(x1, y1, z0), (x1, y1, z1), (x0, y1, z1), (x0, y1, z0)]),
    ]
    return faces


def quad(x0, y0, x1, y1):
    return [((0, 0, -1), [(x0, y0, 0), (x1, y0, 0), (x1, y1, 0), (x0, y1, 0)])]


def write_model(path, material, texture, faces, skeleton=None):
    """skeleton: (name, [(bone, parent or None, rows)]) with the bind matrix's four rows, see bone_at."""
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", ""]
    lines += [' <array id="INFO">', '  <node id="format" version="0.9.2" />',
              '  <node id="coordinate_system" left="-x" up="-y" forward="+z" />', " </array>", ""]
    lines += [' <array id="MATERIALS">', '  <node id="%s" diffuse_map="%s" />' % (material, texture), " </array>", ""]
    if skeleton is not None:
        name, bones = skeleton
        lines.append(' <array id="SKELETON" name="%s">' % name)
        for bone, parent, rows in bones:
            lines.append('  <node id="%s" %s' % (bone, 'parent="%s" ' % parent if parent else ""))
            for r, row in enumerate(rows, 1):
                lines.append("   " + "".join('m%d%d="%.5f" ' % (r, c, v) for c, v in enumerate(row, 1)))
            lines.append("  />")
        lines += [" </array>", ""]
    lines += [' <array id="SURFACES">',
              '  <node id="body" primitive_format="TRIANGLES" material="%s" />' % material, " </array>", ""]
    positions, normals, uvs, indices = [], [], [], []
    for normal, corners in faces:
        base = len(positions)
        for corner, uv in zip(corners, ((0, 0), (1, 0), (1, 1), (0, 1))):
            positions.append(corner)
            normals.append(normal)
            uvs.append(uv)
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    lines.append(' <array id="SURFACE_body_POSITIONS">')
    lines += ['  <node x="%.5f" y="%.5f" z="%.5f" />' % p for p in positions]
    lines += [" </array>", "", ' <array id="SURFACE_body_NORMALS">']
    lines += ['  <node x="%.5f" y="%.5f" z="%.5f" />' % n for n in normals]
    lines += [" </array>", "", ' <array id="SURFACE_body_TEXTURE_COORDINATES_0">']
    lines += ['  <node u="%.5f" v="%.5f" />' % t for t in uvs]
    lines += [" </array>", "", ' <array id="SURFACE_body_INDICES">']
    lines += ['  <node i="%d" />' % i for i in indices]
    lines += [" </array>", "", "</root>", ""]
    write_text(path, "\n".join(lines))


def bone_at(x, y, z, along_x=False):
    """A bone's bind rows at a point; along_x turns its y axis, the direction shots leave a muzzle in, to +x."""
    if along_x:
        return ((0, 1, 0, x), (-1, 0, 0, y), (0, 0, 1, z), (0, 0, 0, 1))
    return ((1, 0, 0, x), (0, 1, 0, y), (0, 0, 1, z), (0, 0, 0, 1))


def bone_upright():
    """A bone's bind rows at the origin with its y axis up (-z) and its x axis forward (+x)."""
    return ((1, 0, 0, 0), (0, 0, 1, 0), (0, -1, 0, 0), (0, 0, 0, 1))
