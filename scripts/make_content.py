#!/usr/bin/env python3
"""Draws the game's images and builds its simple box models as XML model files under assets/data.

Everything here is generated: flat colours, a seeded stone pattern, boxes, and UI shapes (panels, buttons,
icons, HUD and world map pictures). It also writes the files that follow the level list: the campaign's
chapter files, the world map's and the Stage screen's UI files, the monster encyclopedia's UI file (one row
per monster of monsterpedia.xml) and the English language file (data-en). The other UI files are written by
hand. Run from anywhere; the binary forms (.qfn fonts, .model containers, the
stage file) are then made by the engine itself, see scripts/make_content.sh.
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
    # The framework's light highlight: white, fading out from the centre. Highlights and glows are drawn
    # MULTIPLY_ADD, whose colour ignores alpha: the fade is in the colour too, black at the rim.
    write_png("lights/light-white.png", 64, 64, light_falloff(64), alpha=True)


def light_falloff(size):
    def pixel(x, y):
        d = ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5 / (size / 2)
        a = int(round(max(0.0, 1.0 - d) ** 2 * 255))
        return (a, a, a, a)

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
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", newline="\n") as out:
        out.write("\n".join(lines))


def bone_at(x, y, z, along_x=False):
    """A bone's bind rows at a point; along_x turns its y axis, the direction shots leave a muzzle in, to +x."""
    if along_x:
        return ((0, 1, 0, x), (-1, 0, 0, y), (0, 0, 1, z), (0, 0, 0, 1))
    return ((1, 0, 0, x), (0, 1, 0, y), (0, 0, 1, z), (0, 0, 0, 1))


def bone_upright():
    """A bone's bind rows at the origin with its y axis up (-z) and its x axis forward (+x)."""
    return ((1, 0, 0, 0), (0, 0, 1, 0), (0, -1, 0, 0), (0, 0, 0, 1))


def models():
    write_model("models/arena/stone-ground.xml", "stone_ground", "ground-tiles/stone-diffuse.png",
                quad(-30, -30, 30, 30))
    write_model("models/arena/stone-wall.xml", "stone_wall", "models/textures/stone-wall.png",
                box(-30, -30, -60, 30, 30, 0))
    # The hero: body and head; its weapon is a prop of its own, held on the right and pointing along +x,
    # the facing direction.
    # The hand bone sits at the origin, as the blaster's own boxes are placed in the hero's frame; a prop hangs
    # from its root bone, so the blaster's root stays at the origin and its muzzle, the barrel's tip where shots
    # start, is a child.
    # The twin-stick controller turns "root" (the hips) and "hip-root" (the torso, through the twist animation
    # of scripts/make_animations.py) about their own y axes: both are bound with y pointing up. The hand hangs
    # from the torso, so the blaster turns with the aim.
    write_model("models/characters/quillon.xml", "quillon", "models/textures/quillon.png",
                box(-10, -12, -34, 10, 12, 0) + box(-7, -7, -46, 7, 7, -34),
                ("quillon", [("root", None, bone_upright()), ("hip-root", "root", bone_upright()),
                             ("weapon-primary", "hip-root", bone_at(0, 0, 0)),
                             ("chest", "hip-root", bone_at(0, 0, 0))]))
    write_model("models/weapons/quillon-blaster.xml", "quillon_blaster", "models/textures/quillon-blaster.png",
                box(4, 8, -26, 24, 14, -20) + box(6, 9, -20, 10, 13, -16),
                ("quillon_blaster", [("root", None, bone_at(0, 0, 0)),
                                     ("muzzle", "root", bone_at(24, 11, -23, along_x=True))]))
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


# --- UI images: panels, buttons and icons of the menus and the HUD, drawn from shapes with soft edges. ---

def _mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def _clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def _rounded_box_distance(x, y, w, h, r):
    """Signed distance of the pixel centre (x, y) to a w x h box with corner radius r (negative inside)."""
    px, py = x + 0.5 - w / 2, y + 0.5 - h / 2
    qx, qy = abs(px) - (w / 2 - r), abs(py) - (h / 2 - r)
    outside = (max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2) ** 0.5
    return outside + min(max(qx, qy), 0.0) - r


def framed_box(size, radius, border, fill_top, fill_bottom, edge, shade=0.0, width=None):
    """A rounded box (size high, width wide, square by default): a vertical fill gradient inside an edge
    line, soft one-pixel outline; RGBA."""
    width = width or size

    def pixel(x, y):
        d = _rounded_box_distance(x, y, width, size, radius)
        coverage = _clamp01(0.5 - d)
        if coverage <= 0.0:
            return (0, 0, 0, 0)
        inner = _clamp01(-d - border + 0.5)
        fill = _mix(fill_top, fill_bottom, y / (size - 1))
        colour = _mix(edge, fill, inner)
        if shade and y < size // 2:
            colour = _mix(colour, (255, 255, 255, colour[3]), shade * (1 - y / (size / 2)) * inner)
        return colour[:3] + (int(colour[3] * coverage),)

    return pixel


def disc(size, fill, edge=None, border=0.0):
    def pixel(x, y):
        d = ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5 - (size / 2 - 1)
        coverage = _clamp01(0.5 - d)
        if coverage <= 0.0:
            return (0, 0, 0, 0)
        colour = fill if edge is None else _mix(edge, fill, _clamp01(-d - border + 0.5))
        return colour[:3] + (int(colour[3] * coverage),)

    return pixel


def ring(size, width, colour):
    def pixel(x, y):
        r = ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5
        d = abs(r - (size / 2 - width / 2 - 1)) - width / 2
        return colour[:3] + (int(colour[3] * _clamp01(0.5 - d)),)

    return pixel


def flame(size, body, core, white=False):
    """The game's emblem: a flame of two teardrops over an ember."""
    def inside(x, y, cx, base, height, half):
        t = (base - y) / height  # 0 at the base, 1 at the tip
        if t < -0.35 or t > 1.0:
            return -1.0
        if t < 0:
            w = half * (1 - (t / 0.35) ** 2) ** 0.5
        else:
            w = half * (1 - t) ** 0.8
        return w - abs(x - cx - 0.12 * size * t * t)

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        outer = inside(px, py, size * 0.5, size * 0.72, size * 0.62, size * 0.26)
        inner = inside(px, py, size * 0.5, size * 0.74, size * 0.38, size * 0.13)
        a = _clamp01(outer + 0.5)
        if a <= 0:
            return (0, 0, 0, 0)
        if white:
            return (255, 255, 255, int(255 * a))
        colour = _mix(body, core, _clamp01(inner + 0.5))
        return colour[:3] + (int(255 * a),)

    return pixel


def windmill(size):
    """Four bright blades around a hub: the loading indicator that turns while screens load."""
    import math

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        r = (dx * dx + dy * dy) ** 0.5
        a = math.atan2(dy, dx)
        blade = (math.cos(4 * a) + 1) / 2
        on = r < size / 2 - 1 and (blade > 0.6 - 0.3 * r / size or r < size * 0.12)
        return (255, 190, 90, 230) if on else (0, 0, 0, 0)

    return pixel


def arrow(size, colour, left):
    def pixel(x, y):
        u = (size - 1 - x) if left else x
        half = size * 0.4 * (1 - u / size)
        on = u >= size * 0.2 and abs(y + 0.5 - size / 2) <= half and u <= size * 0.85
        return colour if on else (0, 0, 0, 0)

    return pixel


def cross(size, colour):
    def pixel(x, y):
        d = min(abs(x - y), abs(x - (size - 1 - y)))
        inside = size * 0.2 <= x <= size * 0.8 and size * 0.2 <= y <= size * 0.8
        return colour[:3] + (int(colour[3] * _clamp01(2.0 - d)),) if inside else (0, 0, 0, 0)

    return pixel


def check_mark(size, colour):
    def pixel(x, y):
        # Two strokes: down-right from (0.22, 0.52) to (0.42, 0.72), up-right to (0.8, 0.28).
        def segment(ax, ay, bx, by):
            px, py = (x + 0.5) / size, (y + 0.5) / size
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
            return (((px - ax - t * vx) ** 2 + (py - ay - t * vy) ** 2) ** 0.5) * size

        d = min(segment(0.22, 0.52, 0.42, 0.72), segment(0.42, 0.72, 0.8, 0.28)) - size * 0.07
        return colour[:3] + (int(colour[3] * _clamp01(0.5 - d)),)

    return pixel


def vertical_fade(w, h, top, bottom):
    return lambda x, y: _mix(top, bottom, y / (h - 1))


EMBER = (236, 128, 44, 255)
EMBER_LIGHT = (255, 196, 104, 255)
NIGHT = (22, 24, 36, 235)
NIGHT_DEEP = (12, 12, 20, 235)


def ui_images():
    # Nine-patch panel and dialog frame: corners of 14 pixels.
    write_png("ui/gfx/panel.png", 48, 48, framed_box(48, 12, 3, NIGHT, NIGHT_DEEP, EMBER), alpha=True)
    # Buttons, nine-patch with a margin of 16: idle, hovered (the screen blends it in) and pressed.
    write_png("ui/gfx/button.png", 48, 48,
              framed_box(48, 14, 3, (92, 52, 34, 245), (52, 28, 22, 245), (214, 112, 48, 255), 0.25), alpha=True)
    write_png("ui/gfx/button-over.png", 48, 48,
              framed_box(48, 14, 3, (140, 80, 40, 250), (82, 42, 26, 250), EMBER_LIGHT, 0.35), alpha=True)
    write_png("ui/gfx/button-pressed.png", 48, 48,
              framed_box(48, 14, 3, (40, 22, 18, 250), (96, 52, 32, 250), EMBER_LIGHT), alpha=True)
    write_png("ui/gfx/button-disabled.png", 48, 48,
              framed_box(48, 14, 3, (60, 60, 66, 200), (40, 40, 46, 200), (110, 110, 120, 220)), alpha=True)
    # Round icon buttons (close, plane arrows) and their icons.
    write_png("ui/gfx/button-round.png", 64, 64, disc(64, (70, 40, 30, 240), EMBER, 3), alpha=True)
    write_png("ui/gfx/icon-close.png", 32, 32, cross(32, (255, 230, 200, 255)), alpha=True)
    write_png("ui/gfx/icon-left.png", 32, 32, arrow(32, (255, 230, 200, 255), True), alpha=True)
    write_png("ui/gfx/icon-right.png", 32, 32, arrow(32, (255, 230, 200, 255), False), alpha=True)
    # Check box frame and mark; slider bar, fill and knob.
    write_png("ui/gfx/checkbox.png", 40, 40, framed_box(40, 8, 3, NIGHT, NIGHT_DEEP, EMBER), alpha=True)
    write_png("ui/gfx/checkbox-mark.png", 40, 40, check_mark(40, EMBER_LIGHT), alpha=True)
    write_png("ui/gfx/slider.png", 48, 24, framed_box(24, 10, 2, NIGHT, NIGHT_DEEP, EMBER, width=48), alpha=True)
    write_png("ui/gfx/slider-full.png", 48, 24, lambda x, y: (236, 128, 44, 200) if 6 <= y < 18 else (0, 0, 0, 0),
              alpha=True)
    write_png("ui/gfx/slider-knob.png", 32, 32, disc(32, EMBER_LIGHT, (120, 60, 30, 255), 2), alpha=True)
    # Glow behind titles and logos, drawn additively.
    write_png("ui/gfx/glow.png", 64, 64, lambda x, y: (255, 140, 60, light_falloff(64)(x, y)[3]), alpha=True)
    # The screen manager's loading indicator.
    write_png("ui/gfx/windmill.png", 32, 32, windmill(32), alpha=True)
    # A dark strip that fades in from above: the menus' backdrop.
    write_png("ui/gfx/backdrop.png", 4, 64, vertical_fade(4, 64, (34, 22, 30), (8, 8, 14)))
    # The emblem on the menu, and its white form for the burst when the menu first shows.
    write_png("logo/dlc-logo.png", 96, 96, flame(96, (226, 96, 32), (255, 214, 120)), alpha=True)
    write_png("logo/dlc-logo-white.png", 96, 96, flame(96, None, None, white=True), alpha=True)


def bar(w, h, fill, edge, filled=True):
    """A rounded bar: framed and dark (a panel) or solid (its fill)."""
    if filled:
        return framed_box(h, h // 2, 0, fill, _mix(fill, (0, 0, 0, fill[3]), 0.35), fill, 0.3, width=w)
    return framed_box(h, h // 2, 2, (10, 10, 16, 200), (24, 24, 32, 200), edge, width=w)


def diamond(size, colour, edge):
    def pixel(x, y):
        d = abs(x + 0.5 - size / 2) / (size * 0.32) + abs(y + 0.5 - size / 2) / (size * 0.48) - 1
        if d > 0.04:
            return (0, 0, 0, 0)
        return colour if d < -0.18 else edge

    return pixel


def pointer(size, colour):
    """An arrow head pointing right, for the target pointers on the screen's edge."""
    def pixel(x, y):
        u, v = (x + 0.5) / size, abs((y + 0.5) / size - 0.5)
        inside = 0.15 <= u <= 0.9 and v <= 0.45 * (0.9 - u) / 0.75 and not (u < 0.45 and v < 0.12 * (0.45 - u) / 0.3)
        return colour if inside else (0, 0, 0, 0)

    return pixel


def wedge(size, index, count, colour):
    """One of count pieces of a ring, starting at the top and going clockwise."""
    import math

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        r = (dx * dx + dy * dy) ** 0.5
        a = (math.atan2(dx, -dy) / (2 * math.pi)) % 1.0
        on = size * 0.24 <= r <= size * 0.47 and index / count + 0.01 <= a <= (index + 1) / count - 0.01
        return colour if on else (0, 0, 0, 0)

    return pixel


def padlock(size, colour):
    def pixel(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        body = 0.2 <= u <= 0.8 and 0.45 <= v <= 0.9
        r = ((u - 0.5) ** 2 + (v - 0.45) ** 2) ** 0.5
        shackle = 0.17 <= r <= 0.25 and v <= 0.45
        hole = abs(u - 0.5) < 0.05 and 0.58 <= v <= 0.75
        return colour if (body and not hole) or shackle else (0, 0, 0, 0)

    return pixel


def battery(w, h, colour):
    def pixel(x, y):
        cap = abs(x + 0.5 - w / 2) <= w * 0.2 and y < h * 0.1
        frame = w * 0.1 <= x < w * 0.9 and h * 0.1 <= y < h * 0.95
        inner = w * 0.22 <= x < w * 0.78 and h * 0.2 <= y < h * 0.85
        if cap or (frame and not inner):
            return (230, 230, 230, 255)
        return colour if inner and y > h * 0.35 else (0, 0, 0, 0)

    return pixel


def skull(size, colour):
    def pixel(x, y):
        u, v = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
        head = u * u + (v + 0.08) ** 2 <= 0.16 or (abs(u) <= 0.22 and -0.1 <= v <= 0.38)
        eye = (abs(u) - 0.15) ** 2 + (v + 0.02) ** 2 <= 0.008
        teeth = v > 0.25 and abs(u) < 0.2 and int((u + 0.2) * 25) % 2 == 0
        return colour if head and not eye and not teeth else (0, 0, 0, 0)

    return pixel


def noise(size, seed):
    rng = random.Random(seed)
    values = [rng.randint(96, 160) for _ in range(size * size)]
    return lambda x, y: (values[y * size + x],) * 3


def hud_images():
    white = (255, 255, 255, 255)
    write_png("ui/gfx/bracket.png", 32, 32,
              lambda x, y: EMBER_LIGHT if (x < 5 or y < 5) and x < 24 and y < 24 else (0, 0, 0, 0), alpha=True)
    write_png("ui/gfx/slider-panel.png", 64, 16, bar(64, 16, None, EMBER, False), alpha=True)
    write_png("ui/gfx/slider-highlight.png", 64, 16, bar(64, 16, (255, 240, 200, 255), None), alpha=True)
    write_png("ui/gfx/slider-red-full.png", 64, 16, bar(64, 16, (210, 40, 40, 255), None), alpha=True)
    write_png("ui/gfx/xp-bar.png", 128, 12, bar(128, 12, (120, 200, 255, 255), None), alpha=True)
    write_png("ui/gfx/statsbar.png", 128, 16, bar(128, 16, (236, 128, 44, 255), None), alpha=True)
    write_png("ui/gfx/boss-health-panel.png", 256, 24, bar(256, 24, None, (200, 60, 60, 255), False), alpha=True)
    write_png("ui/gfx/boss-health-panel-full.png", 256, 24, bar(256, 24, (190, 30, 40, 255), None), alpha=True)
    write_png("ui/gfx/dashline.png", 32, 8,
              lambda x, y: (255, 255, 255, 220 if x < 16 and 2 <= y < 6 else 0), alpha=True)
    write_png("ui/gfx/fullline.png", 32, 8, lambda x, y: (255, 255, 255, 220 if 2 <= y < 6 else 0), alpha=True)
    write_png("ui/gfx/health_ring.png", 64, 64, ring(64, 6, white), alpha=True)
    write_png("ui/gfx/reload_ring.png", 64, 64, ring(64, 4, white), alpha=True)
    write_png("ui/gfx/smoothwave.png", 64, 16,
              lambda x, y: (255, 255, 255, int(255 * max(0.0, 1 - abs(y + 0.5 - 8) / 8) ** 2)), alpha=True)
    write_png("ui/gfx/teeth.png", 64, 16,
              lambda x, y: (230, 225, 210, 255) if y < 16 - abs((x % 16) - 8) * 2 else (0, 0, 0, 0), alpha=True)
    write_png("ui/gfx/interlace_soft.png", 4, 4, lambda x, y: (0, 0, 0, 70 if y % 2 else 0), alpha=True)
    write_png("ui/gfx/crystal_shard.png", 32, 32, diamond(32, (90, 230, 190, 255), (200, 255, 240, 255)), alpha=True)
    write_png("ui/gfx/battery.png", 24, 40, battery(24, 40, (120, 230, 90, 255)), alpha=True)
    write_png("ui/gfx/target_arrow.png", 32, 32, pointer(32, (255, 90, 70, 255)), alpha=True)
    write_png("ui/gfx/battery_pointer.png", 32, 32, pointer(32, (120, 230, 90, 255)), alpha=True)
    write_png("ui/gfx/statue_pointer.png", 32, 32, pointer(32, (190, 120, 255, 255)), alpha=True)
    write_png("ui/gfx/powerup_pointer.png", 32, 32, pointer(32, (255, 210, 80, 255)), alpha=True)
    write_png("ui/gfx/lock.png", 32, 32, padlock(32, (220, 210, 190, 255)), alpha=True)
    write_png("ui/gfx/monster-counter.png", 32, 32, skull(32, (235, 225, 210, 255)), alpha=True)
    write_png("ui/gfx/intro/7-cthulhu.png", 128, 128, skull(128, (60, 120, 90, 255)), alpha=True)
    write_png("ui/gfx/mech-hud-frame.png", 64, 64, ring(64, 3, (200, 200, 210, 255)), alpha=True)
    for part in range(6):
        write_png("ui/gfx/mech-hud-part-%d.png" % (part + 1), 64, 64, wedge(64, part, 6, (255, 170, 60, 255)),
                  alpha=True)
    write_png("abilities/icons/ability_charge.png", 16, 16, disc(16, EMBER_LIGHT, EMBER, 2), alpha=True)
    write_png("abilities/icons/ability_charge_spent.png", 16, 16, disc(16, (40, 40, 48, 200), (110, 110, 120, 255), 2),
              alpha=True)
    for letter, colour in (("a", (80, 190, 90, 255)), ("b", (210, 70, 60, 255)), ("x", (70, 120, 220, 255)),
                           ("y", (230, 200, 60, 255))):
        write_png("controller-art/gamepad/button-%s.png" % letter, 32, 32, disc(32, colour, white, 2), alpha=True)
    write_png("filters/filter-noise.png", 64, 64, noise(64, 11))
    write_png("filters/filter-edges.png", 64, 64,
              lambda x, y: (int(255 * (1 - max(abs(x + 0.5 - 32), abs(y + 0.5 - 32)) / 32) ** 0.3),) * 3)
    write_png("effects/gfx/pyro-cone.png", 32, 64,
              lambda x, y: (255, 150, 50, int(200 * max(0.0, 1 - abs(x + 0.5 - 16) / (1 + y / 4)) * (1 - y / 64))),
              alpha=True)
    write_png("effects/gfx/tele-arrow.png", 32, 32, pointer(32, (120, 200, 255, 255)), alpha=True)
    # The nuke's colour grading: the identity table (red across each slice, green down, blue by slice) washed
    # towards a hot white.
    write_png("color-grading/RGBTable-nuke.png", 256, 16,
              lambda x, y: _mix((17 * (x % 16), 17 * y, 17 * (x // 16)), (255, 226, 190), 0.45))


def world_map_images():
    # Level buttons: normal, new (glowing edge), locked (grey), tiny (small); the boss levels in red.
    for boss, suffix in ((False, ""), (True, "-boss")):
        body = (150, 40, 40, 255) if boss else (70, 90, 140, 255)
        edge = (255, 120, 90, 255) if boss else (170, 200, 255, 255)
        write_png("ui/gfx/button-level%s.png" % suffix, 48, 48, disc(48, body, edge, 4), alpha=True)
        write_png("ui/gfx/button-level-new%s.png" % suffix, 48, 48, disc(48, body, EMBER_LIGHT, 6), alpha=True)
        write_png("ui/gfx/button-level-disabled%s.png" % suffix, 48, 48,
                  disc(48, (60, 60, 66, 255), (120, 120, 128, 255), 4), alpha=True)
        write_png("ui/gfx/button-level-tiny%s.png" % suffix, 24, 24, disc(24, body, edge, 3), alpha=True)
        # The lens that opens on a level: a ring, gold when completed, grey when locked.
        write_png("ui/gfx/lens%s.png" % suffix, 128, 128, ring(128, 10, edge), alpha=True)
        write_png("ui/gfx/lens-completed%s.png" % suffix, 128, 128, ring(128, 10, (255, 210, 90, 255)), alpha=True)
        write_png("ui/gfx/lens-locked%s.png" % suffix, 128, 128, ring(128, 10, (120, 120, 128, 255)), alpha=True)
    # The map itself: dark land with a few lighter patches, drawn small and stretched.
    rng = random.Random(5)
    blobs = [(rng.uniform(0, 160), rng.uniform(0, 90), rng.uniform(8, 26)) for _ in range(14)]

    def land(x, y):
        t = sum(max(0.0, 1 - ((x - bx) ** 2 + (y - by) ** 2) ** 0.5 / br) for bx, by, br in blobs)
        t = min(1.0, t)
        return _mix((18, 26, 38), (70, 88, 60), t)

    write_png("ui/gfx/world-map.png", 160, 90, land)
    write_png("stages/preview/survival.png", 64, 36, lambda x, y: _mix((60, 20, 20), (20, 10, 14), y / 35))
    write_png("stages/preview/eldritch-land.png", 64, 36, stone((92, 88, 80), 64, 12, 3))
    # The hero's pin on the map, the gamepad cursor, the boss mark and the path's texture.
    write_png("ui/gfx/avatar.png", 32, 32, disc(32, (60, 140, 220, 255), (230, 230, 240, 255), 3), alpha=True)
    write_png("ui/gfx/vcursor.png", 48, 48, ring(48, 4, (255, 255, 255, 230)), alpha=True)
    write_png("ui/gfx/danger.png", 32, 32, skull(32, (255, 90, 70, 255)), alpha=True)
    write_png("ui/gfx/line-grey.png", 4, 16,
              lambda x, y: (255, 255, 255, int(255 * max(0.0, 1 - abs(y + 0.5 - 8) / 8))), alpha=True)


# --- The campaign: a tutorial of 3 levels, chapters 1 to 3 of 10 levels and the final level in chapter 4, all ---
# --- on the first arena for now; and the world map's UI file, whose level buttons follow the same list.     ---

LEVEL_TITLES = [
    # The tutorial.
    "First Embers", "The Blaster", "Hold the Line",
    # Chapter 1.
    "Stone Gate", "Ashen Yard", "The Low Road", "Cinder Steps", "Hollow Square",
    "Smoke Market", "The Long Wall", "Grey Orchard", "Watchfire Hill", "The Warden",
    # Chapter 2.
    "Drowned Stair", "Salt Marsh", "Lantern Pier", "The Sunken Bell", "Reed Maze",
    "Tidewater", "Fog Causeway", "Black Shoal", "The Lighthouse", "Mother of Tides",
    # Chapter 3.
    "Old Quarry", "Root Halls", "Glass Caves", "The Deep Seam", "Echo Vault",
    "Iron Spring", "Ember Forge", "Pale Chasm", "The Last Gate", "Keeper of Ash",
    # Chapter 4.
    "Heart of the Flame",
]
CHAPTER_SIZES = [3, 10, 10, 10, 1]
STAGE = "stages/eldritch-land.xml"
# The tutorial levels have no waves of their own: their copy of the arena runs the script that brings them.
TUTORIAL_STAGE = "stages/eldritch-land-tutorial.xml"
PREVIEW = "stages/preview/eldritch-land.png"
# The monsters of the waves: actor type and the power one costs a wave, from what each is worth against a
# dagon (experience 100; a crab 60, a cultist 150, a giant tentacle 500 and 400 hit points). A wave summons at
# least two of the kind it picked once it can pay for one, so the tentacle's cost keeps them to pairs.
DAGON = ("actors/monsters/dagon.xml", 1)
CRAB = ("actors/monsters/crab.xml", 1)
CULTIST = ("actors/monsters/cultist.xml", 2)
TENTACLE = ("actors/monsters/giant-tentacle.xml", 20)


def level_roster(chapter, level, count):
    """(monster, weight) pairs of a level, more kinds as the campaign goes on. The world map lists the first
    three, so a level with the rare tentacle names it before the crab."""
    late = level >= count - 4
    if chapter == 0:
        return [(DAGON, 1)]
    if chapter == 1:
        return [(DAGON, 8), (CRAB, 2)] if late else [(DAGON, 1)]
    if chapter == 2:
        return [(DAGON, 8), (CRAB, 3)] + ([(CULTIST, 1 + level // 3)] if level >= 2 else [])
    if chapter == 3 and not late:
        return [(DAGON, 7), (CRAB, 3), (CULTIST, 3)]
    # The later levels of chapter 3, the final level and survival: every kind, the tentacle rare (a pick of
    # it brings a pair or three, each as tough as seven dagons).
    return [(DAGON, 40), (CULTIST, 20), (TENTACLE, 1), (CRAB, 16)]


def write_text(path, text):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", newline="\n") as out:
        out.write(text)


def level_array(number, title, difficulty, rules, tab="\t", stage=STAGE, roster=((DAGON, 1),)):
    lines = ['%s<array id="LEVEL_%d">' % (tab, number),
             '%s\t<node id="difficulty" value="%g"/>' % (tab, difficulty),
             '%s\t<node id="title" value="%s"/>' % (tab, title),
             '%s\t<node id="preview" value="%s"/>' % (tab, PREVIEW),
             '%s\t<node id="stage" value="%s"/>' % (tab, stage)]
    for k, ((actor_type, power), weight) in enumerate(roster):
        lines.append('%s\t<node id="monster_%d" probability="%d" actor_type="%s" power="%d"/>'
                     % (tab, k + 1, weight, actor_type, power))
    lines += ['%s\t<node id="node_rules" %s/>' % (tab, " ".join('key_%s="%s"' % kv for kv in rules)),
              "%s</array>" % tab]
    return lines


def chapter_file(chapter, first_index):
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>",
             '\t<array id="DIFFICULTY">', '\t\t<node id="MINIMUM" rating="1"/>',
             '\t\t<node id="MAXIMUM" rating="10"/>', "\t</array>"]
    count = CHAPTER_SIZES[chapter]
    for level in range(count):
        index = first_index + level
        rules = [("FLOAT_wave_timer", "%g" % max(5.0, 9.0 - 0.1 * index)), ("INTEGER_spawner_count", "2")]
        if chapter == 0:
            rules.append(("BOOLEAN_tutorial_level", "true"))
            rules.append(("BOOLEAN_disable_mech", "true"))
        if chapter > 0 and level == count - 1:
            rules.append(("BOOLEAN_boss_level", "true"))
        difficulty = 1.0 + 0.25 * index
        lines += level_array(level + 1, LEVEL_TITLES[index], difficulty, rules,
                             stage=TUTORIAL_STAGE if chapter == 0 else STAGE,
                             roster=level_roster(chapter, level, count))
    lines += ["</root>", ""]
    return "\n".join(lines)


def campaign():
    first = 0
    for chapter, count in enumerate(CHAPTER_SIZES):
        name = "meta-game/tutorial.xml" if chapter == 0 else "meta-game/chapter%d.xml" % chapter
        write_text(name, chapter_file(chapter, first))
        first += count
    survival = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>"]
    survival += level_array(1, "Survival", 1.0, [("FLOAT_wave_timer", "6"), ("INTEGER_spawner_count", "4")],
                            roster=level_roster(4, 0, 1))
    write_text("meta-game/survival.xml", "\n".join(survival + ["</root>", ""]))


def level_positions():
    """The levels' places on the map (fractions of the map): rows that wind up from the bottom left."""
    import math

    rows = [9, 9, 8, 8]
    points = []
    for row, count in enumerate(rows):
        y = 0.78 - row * 0.18
        for k in range(count):
            t = k / (count - 1)
            x = 0.1 + 0.8 * (t if row % 2 == 0 else 1 - t)
            points.append((x, y + 0.035 * math.sin(k * 1.7 + row)))
    return points


def node(name, kind, inherit=None, parent=None, **values):
    lines = ['\t\t<node name="%s" type="%s"' % (name, kind)]
    if inherit:
        lines[0] += ' inherit="%s"' % inherit
    if parent:
        lines.append('\t\t parent="%s"' % parent)
    for key, value in values.items():
        lines.append('\t\t %s="%s"' % (key.replace("__", "."), value))
    lines.append("\t\t/>")
    return "\n".join(lines)


def world_map_ui():
    n = []
    n.append(node("background", "RECTANGLE", "ScreenCover"))
    n.append(node("map", "IMAGE", "DefaultImage", None, position__x="0.5", position__y="0.5", scale="8",
                  active="false", image__bitmap="ui/gfx/world-map.png"))
    # The planes lie side by side in the field; the screen scrolls it to the plane shown.
    n.append(node("map_tf", "TOUCHFIELD", None, None, touchfield__area_width="1280", touchfield__area_height="720",
                  touchfield__content_width="5120", touchfield__content_height="720", touchfield__axis_y_enabled="false",
                  touchfield__clip_children="true"))
    # The level path is drawn here, under the buttons.
    n.append(node("top_of_map", "MARKER", "DefaultMarker", "map_tf", custom_draw="true", active="false"))
    positions = level_positions()
    for place, plane in enumerate(("normal", "aether", "eldritch", "dreamlands")):
        n.append(node("plane_%s" % plane, "MARKER", "DefaultMarker", "map_tf", position__x="%d" % place))
        for index, (x, y) in enumerate(positions):
            n.append(node("%s_level_%d" % (plane, index), "BUTTON", "LevelButton", "plane_%s" % plane,
                          position__x="%.3f" % x, position__y="%.3f" % y, button__text="%d" % (index + 1)))
    n.append(node("avatar", "IMAGE", "DefaultImage", None, visible="false", position_offset__y="-0.9",
                  active="false", image__bitmap="ui/gfx/avatar.png"))
    # The lens rests on its base until it is put on a level button.
    n.append(node("lens_base_parent", "MARKER", "DefaultMarker", None, position__x="0.5", position__y="0.5"))
    n.append(node("lens_image", "IMAGE", "DefaultImage", "lens_base_parent", visible="false", active="false",
                  scale="1.6", image__bitmap=PREVIEW))
    n.append(node("lens_frame", "IMAGE", "DefaultImage", "lens_image", active="false", scale="0.85", image__bitmap="ui/gfx/lens.png"))
    n.append(node("lens_top_label", "MARKER", "DefaultMarker", "lens_image", position__y="-0.7", marker__area_width="16", marker__area_height="16"))
    n.append(node("lens_bottom_label", "MARKER", "DefaultMarker", "lens_image", position__y="0.7", marker__area_width="16", marker__area_height="16"))
    n.append(node("lens_box", "NINEPATCH", "Panel", "lens_top_label", active="false",
                  ninepatch__rectangle_width="200", ninepatch__rectangle_height="40"))
    n.append(node("lens_title", "TEXTBOX", "BodyText", "lens_box", localize="false"))
    n.append(node("crystal_info_top", "TEXTBOX", "SmallText", "lens_image", position__x="0.6", position__y="-0.45",
                  visible="false", localize="false"))
    n.append(node("crystal_info_bottom", "TEXTBOX", "SmallText", "lens_image", position__x="0.6",
                  position__y="0.45", visible="false", localize="false"))
    n.append(node("elder_sign", "IMAGE", "DefaultImage", "lens_image", position__x="-0.45", position__y="-0.35",
                  visible="false", image__bitmap="ui/gfx/crystal_shard.png"))
    n.append(node("plane_title", "TEXTBOX", "TitleText", None, position__x="0.5", position__y="0.06",
                  localize="false"))
    n.append(node("image_gamepad_lb", "IMAGE", "DefaultImage", None, position__x="0.3", position__y="0.06",
                  visible="false", image__bitmap="ui/gfx/icon-left.png"))
    n.append(node("image_gamepad_rb", "IMAGE", "DefaultImage", None, position__x="0.7", position__y="0.06",
                  visible="false", image__bitmap="ui/gfx/icon-right.png"))
    n.append(node("bottom_panel", "NINEPATCH", "Panel", None, position__x="0.5", position__y="0.935",
                  ninepatch__rectangle_width="1200", ninepatch__rectangle_height="76"))
    # The panel's buttons keep the names the screen and the automatic test player look up; "button_1" opens
    # the planes screen. The map's event script says where each one leads; "daily_quests" and
    # "survival_shortcut" are shown by the screen when their meta perks are active.
    panel_buttons = [("button_1", "Planes", None), ("collection", "Collection", None),
                     ("monsterpedia", "Monsters", None), ("daily_quests", "Quests", "false"),
                     ("unlocks", "Unlocks", None)]
    for place, (name, label, visible) in enumerate(panel_buttons):
        values = dict(position__x="%.2f" % (-0.42 + 0.12 * place), button__ninepatch_width="130",
                      button__ninepatch_height="44", button__text=label)
        if visible is not None:
            values["visible"] = visible
        n.append(node(name, "BUTTON", "MenuButton", "bottom_panel", **values))
    n.append(node("survival_shortcut", "BUTTON", "MenuButton", "bottom_panel", position__x="0.2",
                  visible="false", button__ninepatch_width="150", button__ninepatch_height="52",
                  button__text="Survival"))
    n.append(node("play_shortcut", "BUTTON", "MenuButton", "bottom_panel", position__x="0.37",
                  button__ninepatch_width="200", button__ninepatch_height="52", button__text="Play"))
    n.append(node("close", "BUTTON", "RoundButton", None, position__x="0.95", position__y="0.08", scale="0.8",
                  button__bm_icon="ui/gfx/icon-close.png"))
    n.append(node("vcursor", "IMAGE", "DefaultImage", None, position__x="0.5", position__y="0.5", visible="false",
                  active="false", image__bitmap="ui/gfx/vcursor.png"))
    n.append(node("vcursor_tutorial", "TEXTBOX", "SmallText", "vcursor", position__y="1.1",
                  visible="false", textbox__text="Move with the stick, press A to play"))
    n.append(node("dev_tools", "MARKER", "DefaultMarker", None, position__x="0.02", position__y="0.02",
                  visible="false", marker__area_width="16", marker__area_height="16"))
    n.append(node("cheat", "BUTTON", "MenuButton", "dev_tools", position__x="7", position__y="1.6", scale="0.6",
                  button__ninepatch_width="200", button__ninepatch_height="48", button__text="Complete all"))
    text = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="COMPONENTS">']
    text += n
    text += ["\t</array>", "</root>", ""]
    write_text("ui/WorldMap.xml", "\n".join(text))


def monsterpedia_ui():
    """The monster encyclopedia: a row per monster of monsterpedia.xml, in file order, with its trophy picture,
    name and description and a button (named after the monster's id) that marks it on the world map. The rows'
    parts sit at offsets from the row's centre; sizes are in reference pixels (1.2 screen pixels at 720p)."""
    import re

    with open(os.path.join(ROOT, "monsterpedia.xml")) as source:
        book = source.read()
    monsters = []
    for found in re.finditer(r'<array id="([^"]*)">(.*?)</array>', book, re.S):
        body = found.group(2)

        def value(key):
            match = re.search(r'<node id="%s" value="([^"]*)"' % key, body)
            return match.group(1) if match else ""

        monsters.append((found.group(1), value("title"), value("desc"), value("icon")))
    # One column of rows for a few monsters; two side by side once there are more than fit one under another.
    columns = 1 if len(monsters) <= 6 else 2
    per_column = (len(monsters) + columns - 1) // columns
    step = min(0.16, 0.62 / max(1, per_column))
    width = 900 if columns == 1 else 540
    text = [
        '<?xml version="1.0" encoding="iso-8859-1"?>',
        "<root>",
        '\t<array id="COMPONENTS">',
        node("dim", "RECTANGLE", "ScreenCover", color="0,0,0,0.8"),
        # A panel under the rows, so that the world map's own title does not show through.
        node("frame", "NINEPATCH", "Panel", position__x="0.5", position__y="0.5",
             ninepatch__rectangle_width="1000" if columns == 1 else "1160", ninepatch__rectangle_height="640"),
        node("title", "TEXTBOX", "TitleText", position__x="0.5", position__y="0.1", textbox__text="Monsters"),
    ]
    for i, (ident, title, desc, icon) in enumerate(monsters):
        row = "monster_%d" % i
        column, line = divmod(i, per_column)
        x = 0.5 if columns == 1 else (0.285 if column == 0 else 0.715)
        text.append(node(row, "NINEPATCH", "QuillonNinePatchSimple", position__x="%.3f" % x,
                         position__y="%.3f" % (0.2 + step * line + step / 2), ninepatch__rectangle_width=str(width),
                         ninepatch__rectangle_height=str(int(step * 600 - 8))))
        text.append(node("monster_icon_%d" % i, "IMAGE", "DefaultImage", row,
                         position__x="-0.38" if columns == 1 else "-0.42", position__y="0",
                         scale="0.5" if columns == 1 else "0.3", image__bitmap=icon))
        # Offsets are fractions of the row's height: the name above the middle, the description below it.
        text.append(node("monster_title_%d" % i, "TEXTBOX", "BodyText", row,
                         position__x="-0.3" if columns == 1 else "-0.34", position__y="-0.22",
                         align="VCENTER", textbox__text_align="VCENTER", textbox__text=title))
        text.append(node("monster_desc_%d" % i, "TEXTBOX", "SmallText", row,
                         position__x="-0.3" if columns == 1 else "-0.34",
                         position__y="0.2", align="VCENTER", textbox__text_align="VCENTER",
                         textbox__textbox_width="600" if columns == 1 else "330", textbox__text=desc))
        text.append(node("show_" + ident, "BUTTON", "SmallSquareButton", row,
                         position__x="0.36" if columns == 1 else "0.38", position__y="0",
                         button__text="On map"))
    text.append(node("hide_marks", "BUTTON", "MenuButton", position__x="0.5", position__y="0.9",
                     button__ninepatch_width="260", button__ninepatch_height="52", button__text="Clear the map"))
    text.append(node("Close", "BUTTON", "RoundButton", position__x="0.95", position__y="0.08", scale="0.8",
                     button__bm_icon="ui/gfx/icon-close.png"))
    text += ["\t</array>", "</root>", ""]
    write_text("ui/Monsterpedia.xml", "\n".join(text))


def star(size, colour, points=5):
    import math

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        r = (dx * dx + dy * dy) ** 0.5 / (size / 2)
        a = math.atan2(dy, dx)
        edge = 0.55 + 0.4 * (math.cos(points * a) + 1) / 2
        return colour if r <= edge else (0, 0, 0, 0)

    return pixel


def gun_silhouette(w, h, colour):
    def pixel(x, y):
        u, v = (x + 0.5) / w, (y + 0.5) / h
        barrel = 0.08 <= u <= 0.92 and 0.2 <= v <= 0.45
        grip = 0.2 <= u <= 0.38 and 0.45 <= v <= 0.9 - (u - 0.2) * 0.6
        guard = 0.38 <= u <= 0.52 and 0.45 <= v <= 0.6
        return colour if barrel or grip or guard else (0, 0, 0, 0)

    return pixel


def hud_icons():
    write_png("ui/gfx/grey.png", 16, 16, lambda x, y: (200, 200, 200, 255), alpha=True)
    write_png("ui/gfx/aiming_dot.png", 16, 16, disc(16, (255, 255, 255, 230)), alpha=True)
    write_png("ui/hud-guns/pistol_silhouette.png", 96, 48, gun_silhouette(96, 48, (235, 225, 210, 255)), alpha=True)
    write_png("abilities/icons/nova.png", 64, 64, star(64, (120, 200, 255, 255), 8), alpha=True)
    write_png("perks/icons/small/ability_master.png", 32, 32, star(32, EMBER_LIGHT), alpha=True)
    # The tutorial overlay's arrow, pointing up; turned by the components that point elsewhere.
    write_png("ui/gfx/tutorial-arrow.png", 48, 64,
              lambda x, y: EMBER_LIGHT if (y < 28 and abs(x + 0.5 - 24) <= y * 0.85) or
              (28 <= y < 62 and abs(x + 0.5 - 24) <= 8) else (0, 0, 0, 0), alpha=True)


def stage_ui():
    """The Stage screen: the level's picture, then the HUD over it; four player panels in the corners."""
    n = []
    n.append(node("Stage", "MARKER", "DefaultMarker", None, custom_draw="true"))
    n.append(node("upper_hud_marker", "MARKER", "DefaultMarker", None))
    n.append(node("level_textbox", "TEXTBOX", "TitleText", "upper_hud_marker", position__x="0.5", position__y="0.035",
                  localize="false", textbox__text="1"))
    n.append(node("level_bar", "SLIDER", "DefaultSlider", "upper_hud_marker", position__x="0.5", position__y="0.085",
                  active="false", scale="0.8", slider__bm_full="ui/gfx/slider-full.png", slider__bm_marker=""))
    n.append(node("level_up_desc", "TEXTBOX", "BodyText", "upper_hud_marker", position__x="0.5",
                  position__y="0.13", localize="false", color="1,0.85,0.4,1"))
    n.append(node("crystal_helper", "TEXTBOX", "BodyText", None, position__x="0.5", position__y="0.18", visible="false",
                  localize="false"))
    # The battery counter: the level writes a battery picture and "n/4" into it and shows it on the battery level.
    n.append(node("battery_helper", "TEXTBOX", "BodyText", None, position__x="0.5", position__y="0.24", visible="false",
                  localize="false"))
    n.append(node("player_perks", "MARKER", "DefaultMarker", None, position__x="0.5", position__y="0.96",
                  marker__area_width="16", marker__area_height="16"))
    n.append(node("mech_place", "MARKER", "DefaultMarker", None, position__x="0.93", position__y="0.5",
                  marker__area_width="16", marker__area_height="16"))
    n.append(node("mech_place_gamepad", "MARKER", "DefaultMarker", None, position__x="0.93", position__y="0.5",
                  visible="false", marker__area_width="16", marker__area_height="16"))
    # Slots 0 and 1 above, 2 and 3 below; the right-hand slots (odd) mirror the left-hand ones.
    corners = {0: (0.03, 0.2), 1: (0.97, 0.2), 2: (0.03, 0.8), 3: (0.97, 0.8)}
    for slot, (x, y) in corners.items():
        side = -1 if slot % 2 else 1
        row = -0.35 if slot < 2 else 0.35  # the weapon row lies above the upper panels, below the lower ones
        panel = "player_ui_%d" % slot
        n.append(node(panel, "MARKER", "DefaultMarker", None, position__x="%g" % x, position__y="%g" % y,
                      visible="false", marker__area_width="100", marker__area_height="100"))
        n.append(node("player_%d_weapon" % slot, "IMAGE", "DefaultImage", panel, position__x="%g" % (0.55 * side),
                      position__y="%g" % row, image__bitmap="ui/hud-guns/pistol_silhouette.png",
                      draw_mode="DRAW_MIRRORED_HORIZONTAL" if side < 0 else "DRAW_NORMAL"))
        n.append(node("player_%d_weapon_lock" % slot, "IMAGE", "DefaultImage", panel,
                      position__x="%g" % (0.55 * side), position__y="%g" % row, visible="false",
                      image__bitmap="ui/gfx/lock.png"))
        n.append(node("player_%d_ability" % slot, "IMAGE", "DefaultImage", panel, position__x="%g" % (1.5 * side),
                      position__y="%g" % row, scale="0.6", visible="false", image__bitmap="abilities/icons/nova.png"))
        n.append(node("player_%d_ability_charges" % slot, "TEXTBOX", "SmallText", panel,
                      position__x="%g" % (1.85 * side), position__y="%g" % (row + 0.2), visible="false",
                      localize="false"))
        n.append(node("player_%d_skull" % slot, "IMAGE", "DefaultImage", panel, position__x="%g" % (0.55 * side),
                      position__y="%g" % row, visible="false", image__bitmap="ui/gfx/monster-counter.png"))
        n.append(node("player_%d_powerups" % slot, "MARKER", "DefaultMarker", panel, position__x="%g" % (0.5 * side),
                      position__y="%g" % (row * 3), marker__area_width="16", marker__area_height="16"))
    # The pause button over the HUD; Esc and a pad's start button click it too, and it opens the pause menu.
    n.append(node("Pause", "BUTTON", "SmallSquareButton", None, position__x="0.94", position__y="0.05",
                  button__ninepatch_width="96", button__ninepatch_height="36", button__text="Pause"))
    text = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="COMPONENTS">']
    text += n
    text += ["\t</array>", "</root>", ""]
    write_text("ui/Stage.xml", "\n".join(text))


def card_prototypes(prefix, area, with_desc):
    """The pattern components a card set is cloned from: hidden, laid out as the clones will be."""
    n = [node(prefix + "aligner", "ALIGNER", None, area, position__x="0.5", position__y="0.55",
              align="VCENTER,HCENTER", aligner__layout="GRID", aligner__area_width="900", aligner__area_height="240",
              aligner__min_padding="10", aligner__center_last_row_in_grid_layout="true"),
         node(prefix + "marker", "MARKER", "DefaultMarker", prefix + "aligner", visible="false",
              marker__area_width="170", marker__area_height="210"),
         node(prefix + "frame", "NINEPATCH", "QuillonNinePatchSimple", prefix + "marker", position__x="0.5",
              position__y="0.32", visible="false", ninepatch__rectangle_width="120",
              ninepatch__rectangle_height="120"),
         node(prefix + "image", "IMAGE", "DefaultImage", prefix + "frame", visible="false",
              image__bitmap="ui/gfx/monster-counter.png"),
         node(prefix + "name", "TEXTBOX", "SmallText", prefix + "marker", position__x="0.5", position__y="0.7",
              visible="false", localize="false"),
         node(prefix + "slider", "SLIDER", "DefaultSlider", prefix + "marker", position__x="0.5", position__y="0.86",
              scale="0.45", active="false", visible="false"),
         node(prefix + "slider_shader", "IMAGE", "DefaultImage", prefix + "slider", visible="false",
              blend_mode="ADDITIVE", alpha="0.4", scale="2", image__bitmap="ui/gfx/glow.png"),
         node(prefix + "slider_text", "TEXTBOX", "SmallText", prefix + "slider", visible="false", scale="2",
              localize="false"),
         node(prefix + "reward_shader", "IMAGE", "DefaultImage", prefix + "slider", position__y="-5",
              visible="false", blend_mode="ADDITIVE", scale="3", image__bitmap="ui/gfx/glow.png"),
         node(prefix + "reward", "TEXTBOX", "BodyText", prefix + "reward_shader", visible="false",
              localize="false"),
         node(prefix + "emitter", "EMITTER", None, prefix + "reward", visible="false")]
    if with_desc:
        n.append(node(prefix + "desc", "TEXTBOX", "SmallText", prefix + "reward", position__y="1.4",
                      visible="false", localize="false"))
    return n


def level_ended_ui():
    """The level-ended screen: the result, the level's numbers, the card areas and the closing buttons."""
    n = [node("dim", "RECTANGLE", "ScreenCover", None, color="0,0,0,0.88"),
         node("frame", "NINEPATCH", "Panel", None, position__x="0.5", position__y="0.5",
              ninepatch__rectangle_width="1040", ninepatch__rectangle_height="660"),
         node("victory_marker", "IMAGE", "DefaultImage", None, position__x="0.5", position__y="0.1", scale="8",
              visible="false", blend_mode="ADDITIVE", alpha="0.6", image__bitmap="ui/gfx/glow.png"),
         node("lose_marker", "IMAGE", "DefaultImage", None, position__x="0.5", position__y="0.1", scale="8",
              visible="false", blend_mode="ADDITIVE", alpha="0.5", color="0.6,0.2,0.9,1",
              image__bitmap="ui/gfx/glow.png"),
         node("cthulhu", "IMAGE", "DefaultImage", None, position__x="0.86", position__y="0.2", visible="false",
              alpha="0.5", image__bitmap="ui/gfx/intro/7-cthulhu.png"),
         node("title", "TEXTBOX", "TitleText", None, position__x="0.5", position__y="0.1", scale="1.6",
              localize="false"),
         node("level_name", "TEXTBOX", "BodyText", None, position__x="0.5", position__y="0.17", localize="false"),
         node("time_elapsed", "TEXTBOX", "SmallText", None, position__x="0.5", position__y="0.215",
              localize="false")]
    columns = (("title_xp", "xp_gained", 0.3, "XP"), ("title_level", "level_reached", 0.5, "Level"),
               ("crystals_collected_title", "crystal_amount", 0.7, "Crystals"))
    for title, value, x, text in columns:
        n.append(node(title, "TEXTBOX", "SmallText", None, position__x="%g" % x, position__y="0.27",
                      **({"localize": "false"} if title == "title_xp" else {"textbox__text": text})))
        n.append(node(value, "TEXTBOX", "TitleText", None, position__x="%g" % x, position__y="0.32",
                      localize="false"))
    n += [node("title_high_score", "TEXTBOX", "SmallText", None, position__x="0.87", position__y="0.27",
               visible="false", textbox__text="High Score"),
          # Under its title, so that it shows only when the title does.
          node("high_score", "TEXTBOX", "TitleText", "title_high_score", position__y="2.4", localize="false"),
          node("stats_1", "MARKER", "DefaultMarker", None, visible="false", marker__area_width="16",
               marker__area_height="16")]
    # The card areas, each over the middle of the screen; a card fades its area in and out.
    for area in ("elder_sign_parent", "quests_parent", "trophy_parent", "item_parent", "unlock_parent",
                 "crystal_parent"):
        # Unaligned, so that the children's places are fractions of the area from its top-left corner.
        n.append(node(area, "MARKER", "DefaultMarker", None, position__x="%.4f" % (0.5 - 450 / 1280),
                      position__y="%.4f" % (0.6 - 160 / 720), visible="false", marker__area_width="900",
                      marker__area_height="320"))
    n += [node("elder_sign_title", "TEXTBOX", "BodyText", "elder_sign_parent", position__x="0.5",
               position__y="0.15", textbox__text="Elder Sign"),
          node("elder_sign_image", "IMAGE", "DefaultImage", "elder_sign_parent", position__x="0.5",
               position__y="0.45", scale="2", image__bitmap="ui/gfx/crystal_shard.png"),
          node("elder_sign_reward", "TEXTBOX", "BodyText", "elder_sign_parent", position__x="0.5",
               position__y="0.75", localize="false"),
          node("elder_sign_emitter", "EMITTER", None, "elder_sign_parent", position__x="0.5", position__y="0.45"),
          node("quests_title", "TEXTBOX", "BodyText", "quests_parent", position__x="0.5", position__y="0.05",
               textbox__text="Quest Progress")]
    n += card_prototypes("quests_", "quests_parent", False)
    n.append(node("trophy_title", "TEXTBOX", "BodyText", "trophy_parent", position__x="0.5", position__y="0.05",
                  textbox__text="Monster Trophies"))
    n += card_prototypes("trophy_", "trophy_parent", True)
    n += [node("item_title", "TEXTBOX", "BodyText", "item_parent", position__x="0.5", position__y="0.1",
               localize="false"),
          node("item_image", "MARKER", "DefaultMarker", "item_parent", position__x="0.5", position__y="0.45",
               marker__area_width="16", marker__area_height="16"),
          node("item_name", "TEXTBOX", "TitleText", "item_parent", position__x="0.5", position__y="0.72",
               localize="false"),
          node("item_desc", "TEXTBOX", "SmallText", "item_parent", position__x="0.5", position__y="0.86",
               localize="false"),
          node("feature_title", "TEXTBOX", "BodyText", "unlock_parent", position__x="0.5", position__y="0.1",
               localize="false"),
          node("feature_image", "IMAGE", "DefaultImage", "unlock_parent", position__x="0.5", position__y="0.42",
               image__bitmap="ui/gfx/lock.png"),
          node("feature_model", "MODEL", None, "unlock_parent", position__x="0.5", position__y="0.42"),
          node("feature_name", "TEXTBOX", "TitleText", "unlock_parent", position__x="0.5", position__y="0.7",
               localize="false"),
          node("feature_desc", "TEXTBOX", "SmallText", "unlock_parent", position__x="0.5", position__y="0.84",
               localize="false", textbox__textbox_width="700"),
          node("perks_marker", "MARKER", "DefaultMarker", None, position__x="0.5", position__y="0.6",
               visible="false", marker__area_width="16", marker__area_height="16"),
          node("stats_marker", "MARKER", "DefaultMarker", None, position__x="0.5", position__y="0.6",
               visible="false", marker__area_width="16", marker__area_height="16"),
          node("aligner_2", "ALIGNER", None, None, position__x="0.5", position__y="0.88", align="VCENTER,HCENTER",
               visible="false", aligner__layout="GRID", aligner__area_width="760", aligner__area_height="70",
               aligner__fixed_num_rows="1", aligner__min_padding="20")]
    for name in ("retry", "ok", "leaderboards"):
        # The screen sets the caption of "ok" itself.
        values = {"localize": "false"} if name == "ok" else {"button__text": name.capitalize()}
        n.append(node(name, "BUTTON", "MenuButton", "aligner_2", button__ninepatch_width="220",
                      button__ninepatch_height="56", **values))
    text = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="COMPONENTS">']
    text += n
    text += ["\t</array>", "</root>", ""]
    write_text("ui/LevelEnded.xml", "\n".join(text))


# Texts the game's code translates by their English source (the fixed game texts, HUD lines, menus).
CODE_TEXTS = [
    "Weapon", "Perk: %s", "Multi Kill!", "Mega Kill!", "Ultra Kill!", "Monster Kill!", "%s has fallen!",
    "Mech Ready!", "Critical mass achieved", "Level Completed", "Perk: %s gained", "Stars will align in %.0f seconds",
    "Stormhaven will be fully operational in %.0f seconds", "%d/4 Time Scopes activated.", "%s LEVEL UP (x%d)!",
    "%s LEVEL UP!", "{button}Activate", "Energy %d/%d", "Ability Unlocked!", "Weapon Unlocked!", "Perk Unlocked!",
    "Feature Unlocked!", "Normal Plane", "Aether Plane", "Eldritch Plane", "Dreamlands", "Survival", "%.0f pts",
    "Level %d", "%d kills", "%.d seconds", "Bonus Powerup Spawned!", "Bonus Perk Spawned!", "Kill the Deep Ones!",
    "High", "Medium", "Low", "Version %s", "OK", "Yes", "No", "Cancel",
    # The level-ended screen's texts.
    "Quest Progress", "Quest Completed!", "Monster Trophy Gained!", "Victory!", "Defeat!", "The End", "XP", "Score",
    "Damage", "Kills", "Powerups", "Next", "Continue", "Leave", "Item Completed", "Item Piece Found",
    "%d/%d parts found", "%s Level %d", "+%d%% damage bonus", "+%d%% damage", "No Perks Used", "Retry",
    "Leaderboards", "LEVEL SKIPPED",
    # The level-up perk choice's counters.
    "Rerolls left:", "Level-ups to spend:",
    # The co-op screen's gamepad count.
    "No gamepad connected: plug one in for each player after the first.", "Gamepads connected:",
    # The profiles screen's texts.
    "Empty", "Yes, Delete", "Delete Profile in Slot #%d?", "Time played %s",
    # The intro's skip hint and the lines of tutorial-intro.xml.
    "Tap and hold to skip intro.", "Beyond the last harbour, the ember line still burns.",
    "Something old is waking beneath the waves.", "Hold the line. Keep the lights burning.",
    "Quillon, the first lantern has gone dark.", "Walk the ember line and light it again.",
]


def english_texts():
    """The English language file: every text the UI files and the campaign show, translated to itself."""
    import re

    texts = []

    def add(text):
        if text and text not in texts:
            texts.append(text)

    ui = os.path.join(ROOT, "ui")
    for name in sorted(os.listdir(ui)):
        if not name.endswith(".xml"):
            continue
        with open(os.path.join(ui, name)) as source:
            for block in re.findall(r"<node\b(.*?)/>", source.read(), re.S):
                if 'localize="false"' in block:
                    continue
                for text in re.findall(r'\b(?:textbox|button|checkbox)\.text="([^"]*)"', block):
                    add(text)
    for title in LEVEL_TITLES:
        add(title)
    for text in CODE_TEXTS:
        add(text)
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="STRINGS">']
    for text in texts:
        quoted = text.replace("\\", "\\\\").replace('"', '\\"')
        lines.append('\t\t<node id="%s" to="%s"/>' % (quoted, quoted))
    lines += ["\t</array>", "</root>", ""]
    full = os.path.join(ROOT, "..", "data-en", "language.xml")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", newline="\n") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    images()
    ui_images()
    hud_images()
    world_map_images()
    campaign()
    world_map_ui()
    hud_icons()
    stage_ui()
    level_ended_ui()
    monsterpedia_ui()
    english_texts()
    models()
