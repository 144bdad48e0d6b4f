#!/usr/bin/env python3
"""Draws the first arena's images and builds its simple box models as XML model files under assets/data.

Everything here is generated: flat colours, a seeded stone pattern and boxes. Run from anywhere; the
binary forms (.qfn fonts, .model containers, the stage file) are then made by the engine itself, see
scripts/make_content.sh.
"""
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "data")


def write_png(path, width, height, pixel, alpha=False):
    """pixel(x, y) -> (r, g, b), or (r, g, b, a) with alpha; writes an 8-bit RGB or RGBA PNG."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as out:
        out.write(png)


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


def images():
    write_png("models/textures/black.png", 4, 4, lambda x, y: (0, 0, 0))
    write_png("models/textures/white.png", 4, 4, lambda x, y: (255, 255, 255))
    write_png("models/textures/up_normals.png", 4, 4, lambda x, y: (128, 128, 255))
    write_png("models/textures/quillon.png", 8, 8, lambda x, y: (60, 140, 220) if y < 6 else (230, 230, 240))
    write_png("models/textures/dagon.png", 8, 8, lambda x, y: (150, 50, 60) if (x + y) % 4 else (90, 30, 40))
    write_png("models/textures/quillon-projectile.png", 4, 4, lambda x, y: (255, 220, 90))
    write_png("models/textures/quillon-blaster.png", 4, 4, lambda x, y: (70, 70, 80) if y < 2 else (255, 200, 60))
    write_png("models/textures/spawner.png", 8, 8,
              lambda x, y: (120, 40, 160) if 2 <= x <= 5 and 2 <= y <= 5 else (40, 30, 50))
    write_png("models/textures/stone-wall.png", 64, 64, stone((120, 112, 100), 64, 16, 7))
    write_png("ground-tiles/stone-diffuse.png", 120, 120, stone((92, 88, 80), 120, 30, 3))
    # The framework's light highlight: white, fading out from the centre.
    write_png("lights/light-white.png", 64, 64, light_falloff(64), alpha=True)


def light_falloff(size):
    def pixel(x, y):
        d = ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5 / (size / 2)
        a = max(0.0, 1.0 - d) ** 2
        return (255, 255, 255, int(round(a * 255)))

    return pixel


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


def write_model(path, material, texture, faces):
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", ""]
    lines += [' <array id="INFO">', '  <node id="format" version="0.9.2" />',
              '  <node id="coordinate_system" left="-x" up="-y" forward="+z" />', " </array>", ""]
    lines += [' <array id="MATERIALS">', '  <node id="%s" diffuse_map="%s" />' % (material, texture), " </array>", ""]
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
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", newline="\n") as out:
        out.write("\n".join(lines))


def models():
    write_model("models/arena/stone-ground.xml", "stone_ground", "ground-tiles/stone-diffuse.png",
                quad(-30, -30, 30, 30))
    write_model("models/arena/stone-wall.xml", "stone_wall", "models/textures/stone-wall.png",
                box(-30, -30, -60, 30, 30, 0))
    # The hero: body and head; its weapon is a prop of its own, held on the right and pointing along +x,
    # the facing direction.
    write_model("models/characters/quillon.xml", "quillon", "models/textures/quillon.png",
                box(-10, -12, -34, 10, 12, 0) + box(-7, -7, -46, 7, 7, -34))
    write_model("models/weapons/quillon-blaster.xml", "quillon_blaster", "models/textures/quillon-blaster.png",
                box(4, 8, -26, 24, 14, -20) + box(6, 9, -20, 10, 13, -16))
    # The wave spawner: a flat pad with a post at each corner.
    write_model("models/props/spawner.xml", "spawner", "models/textures/spawner.png",
                box(-24, -24, -4, 24, 24, 0) + box(-24, -24, -20, -18, -18, -4) + box(18, -24, -20, 24, -18, -4)
                + box(18, 18, -20, 24, 24, -4) + box(-24, 18, -20, -18, 24, -4))
    # The monster: a squat body with two horns and a snout towards +x.
    write_model("models/monsters/dagon.xml", "dagon", "models/textures/dagon.png",
                box(-18, -18, -26, 18, 18, 0) + box(-6, -16, -36, 2, -10, -26) + box(-6, 10, -36, 2, 16, -26)
                + box(18, -8, -18, 28, 8, -6))
    write_model("models/projectiles/quillon-projectile.xml", "quillon_projectile",
                "models/textures/quillon-projectile.png", box(-6, -2, -22, 6, 2, -18))


if __name__ == "__main__":
    images()
    models()
