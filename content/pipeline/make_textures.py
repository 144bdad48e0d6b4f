#!/usr/bin/env python3
"""The textures of the game world under assets/data: the models' small textures, the flat pictures the bitmap
renderers and beams draw, the particle bitmaps, the light highlight, and the colour grading tables and screen
filters. The UI's pictures are made by make_ui.py, each arena's ground and walls by make_arenas.py.

Usage: make_textures.py [--out DIR]   (see content_common.py)
"""
import math
import random
import struct
import sys

import content_common
from content_common import _clamp01, _mix, light_falloff, pointer, write_bms, write_bytes, write_png


def model_textures():
    write_png("models/textures/black.png", 4, 4, lambda x, y: (0, 0, 0))
    write_png("models/textures/white.png", 4, 4, lambda x, y: (255, 255, 255))
    write_png("models/textures/up_normals.png", 4, 4, lambda x, y: (128, 128, 255))
    write_png("models/textures/quillon.png", 8, 8, lambda x, y: (60, 140, 220) if y < 6 else (230, 230, 240))
    write_png("models/textures/dagon.png", 8, 8, lambda x, y: (150, 50, 60) if (x + y) % 4 else (90, 30, 40))
    write_png("models/textures/quillon-projectile.png", 4, 4, lambda x, y: (255, 220, 90))
    write_png("models/textures/quillon-blaster.png", 4, 4, lambda x, y: (70, 70, 80) if y < 2 else (255, 200, 60))
    write_png("models/textures/spawner.png", 8, 8,
              lambda x, y: (120, 40, 160) if 2 <= x <= 5 and 2 <= y <= 5 else (40, 30, 50))
    for name, pixel in TEXTURES.items():
        write_png(texture(name), 8, 8, pixel)
    write_png("models/textures/shotgun.png", 4, 4, lambda x, y: (60, 48, 40) if y < 2 else (150, 150, 160))
    write_png("models/textures/grenade-launcher.png", 4, 4, lambda x, y: (50, 70, 45) if y < 2 else (200, 120, 40))


def flat(colour):
    return lambda x, y: colour


def two_tone(a, b):
    return lambda x, y: a if y < 4 else b


# The first kinds, pick-ups, the mech, projectiles and props: 8x8, a colour or two.
TEXTURES = {
    "crab": two_tone((200, 80, 50), (240, 180, 140)),
    "cultist": two_tone((60, 40, 70), (150, 130, 90)),
    "giant-tentacle": two_tone((90, 40, 110), (170, 110, 160)),
    "battery": two_tone((250, 210, 60), (60, 60, 70)),
    "crystal": flat((120, 220, 255)),
    "crystal-green": flat((120, 255, 150)),
    "mech-part": two_tone((150, 150, 160), (230, 140, 50)),
    "perk": two_tone((250, 200, 90), (120, 70, 160)),
    "instant-nuke": two_tone((255, 80, 40), (250, 230, 80)),
    "mech": two_tone((120, 125, 135), (230, 140, 50)),
    "quillon-cockpit": two_tone((60, 140, 220), (200, 220, 240)),
    "backpack": two_tone((90, 80, 70), (120, 200, 255)),
    "mech-minigun": two_tone((60, 60, 66), (180, 180, 190)),
    "fire": flat((255, 120, 30)),
    "frost": flat((150, 210, 255)),
    "epic-fire": flat((255, 60, 200)),
    "epic-frost": flat((110, 120, 255)),
    "gauss": flat((120, 255, 240)),
    "grenade": two_tone((70, 90, 60), (40, 50, 40)),
    "laser": flat((255, 60, 60)),
    "lightning": flat((190, 220, 255)),
    "revolver": flat((220, 200, 120)),
    "shell": flat((200, 150, 80)),
    "ion": flat((140, 120, 255)),
    "cthulhu-statue": two_tone((70, 110, 90), (40, 60, 50)),
    "timescope": two_tone((190, 160, 90), (90, 70, 50)),
}


def texture(name):
    return "models/textures/%s.png" % name


def tex(name, top, bottom, stripe=None):
    """An 8x8 texture: the top colour above, the bottom colour below, an optional stripe across."""
    def pixel(x, y):
        if stripe is not None and y in (3, 4):
            return stripe
        return top if y < 4 else bottom
    write_png(texture(name), 8, 8, pixel)


def picture(path, size, colour, shape):
    """An RGBA picture: a soft disc ("disc"), a ring ("ring"), a horizontal glow strip ("strip") or a star."""
    def pixel(x, y):
        u = (x + 0.5) / size[0] * 2 - 1
        v = (y + 0.5) / size[1] * 2 - 1
        d = math.hypot(u, v)
        if shape == "disc":
            a = max(0.0, 1.0 - d) ** 0.7
        elif shape == "ring":
            a = max(0.0, 1.0 - abs(d - 0.75) * 6)
        elif shape == "strip":
            a = max(0.0, 1.0 - abs(v)) ** 1.5
        else:
            angle = math.atan2(v, u)
            a = max(0.0, 1.0 - d / (0.45 + 0.45 * abs(math.cos(3 * angle)))) ** 0.6
        core = min(1.0, a * 1.6)
        return tuple(int(round(c + (255 - c) * core * 0.5)) for c in colour) + (int(round(255 * a)),)
    write_png(path, size[0], size[1], pixel, alpha=True)


def later_kinds_textures():
    """The later monster kinds (actor types in make_actor_types.py) and the hero's beam, spinner and seeker."""
    tex("charger", (60, 58, 70), (30, 30, 36), (255, 130, 30))
    tex("burrower", (120, 85, 50), (70, 50, 30))
    tex("warper", (150, 70, 210), (60, 30, 90), (230, 180, 255))
    tex("stalker", (100, 120, 95), (50, 60, 50))
    tex("beamer", (60, 200, 220), (30, 70, 90), (240, 255, 255))
    tex("spitter", (130, 210, 40), (50, 90, 20))
    tex("watcher", (200, 60, 40), (60, 40, 50), (255, 200, 120))
    tex("bloater", (230, 210, 60), (160, 120, 30), (255, 120, 40))
    tex("mender", (235, 240, 230), (80, 190, 110), (140, 255, 170))
    tex("splitter", (230, 120, 40), (120, 60, 20), (255, 210, 120))
    tex("brood-mother", (220, 110, 160), (110, 50, 80))
    tex("arc-beam-gun", (40, 60, 80), (90, 220, 255))
    tex("spinner-gun", (80, 60, 40), (250, 170, 60))
    tex("spinner-disc", (250, 170, 60), (255, 230, 150))
    tex("seeker-gun", (50, 70, 60), (120, 255, 160))
    # The flat pictures of the bitmap renderers and the beams.
    # Drawn at its pixel size in world units: about a crab's width, so that a handful reads at a glance.
    picture("models/textures/splinter.png", (40, 40), (255, 150, 60), "star")
    picture("models/textures/acid-pool.png", (96, 96), (120, 230, 40), "disc")
    picture("models/textures/warp-bolt.png", (16, 16), (200, 120, 255), "disc")
    picture("models/textures/warp-bolt-trail.png", (16, 16), (160, 80, 255), "strip")
    picture("models/textures/spinner-shard.png", (12, 12), (255, 200, 90), "disc")
    picture("models/textures/spinner-shard-trail.png", (16, 8), (255, 160, 60), "strip")
    picture("models/textures/eye-beam.png", (32, 24), (90, 240, 255), "strip")
    picture("models/textures/arc-beam.png", (32, 16), (150, 200, 255), "strip")
    picture("models/textures/mender-halo.png", (48, 48), (140, 255, 170), "ring")


def glow(size, colour):
    def pixel(x, y):
        d = ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5 / (size / 2)
        a = max(0.0, 1.0 - d) ** 2
        return colour[:3] + (int(round(a * 255)),)

    return pixel


def ring_picture(size, width):
    def pixel(x, y):
        r = ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5
        d = abs(r - (size / 2 - width - 1)) - width / 2
        return (255, 255, 255, int(255 * _clamp01(0.5 - d)))

    return pixel


def lightning_frame(size, seed):
    rng = random.Random(seed)
    wiggle = [rng.uniform(-4, 4) for _ in range(24)]

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        a = (math.atan2(dy, dx) + math.pi) / (2 * math.pi) * 24
        i = int(a) % 24
        f = a - int(a)
        radius = size / 2 - 8 + wiggle[i] * (1 - f) + wiggle[(i + 1) % 24] * f
        d = abs((dx * dx + dy * dy) ** 0.5 - radius)
        on = _clamp01(1.5 - d)
        return (170, 210, 255, int(255 * on))

    return pixel


def altar(size):
    def grey(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        r = (dx * dx + dy * dy) ** 0.5 / (size / 2)
        a = math.atan2(dy, dx)
        ring = max(0.0, 1.0 - abs(r - 0.85) * 12) + max(0.0, 1.0 - abs(r - 0.6) * 16)
        runes = max(0.0, 1.0 - abs(r - 0.72) * 14) * (1.0 if math.sin(8 * a) > 0.3 else 0.0)
        return int(255 * min(1.0, ring + runes))

    return grey


def effect_pictures():
    # Particle bitmaps.
    write_png("effects/gfx/spark.png", 16, 16, glow(16, (255, 255, 255)), alpha=True)
    write_png("effects/gfx/smoke.png", 32, 32, glow(32, (200, 200, 200)), alpha=True)
    write_png("effects/gfx/ring.png", 64, 64, ring_picture(64, 5), alpha=True)
    # The electric aura around an actor: four jagged rings.
    write_bms("effects/gfx/lightning.bms", 64, 64, [lightning_frame(64, seed) for seed in range(4)])
    # The altar circle under a summoning actor: a ring with runes, drawn additively, so grey will do.
    write_jpeg_grey("effects/gfx/altar2.jpg", 64, 64, altar(64))
    write_png("effects/gfx/pyro-cone.png", 32, 64,
              lambda x, y: (255, 150, 50, int(200 * max(0.0, 1 - abs(x + 0.5 - 16) / (1 + y / 4)) * (1 - y / 64))),
              alpha=True)
    write_png("effects/gfx/tele-arrow.png", 32, 32, pointer(32, (120, 200, 255, 255)), alpha=True)
    # The framework's light highlight: white, fading out from the centre. Highlights and glows are drawn
    # MULTIPLY_ADD, whose colour ignores alpha: the fade is in the colour too, black at the rim.
    write_png("lights/light-white.png", 64, 64, light_falloff(64), alpha=True)
    # The sky the water reflects: dark, brighter towards the horizon, a few faint stars.
    rng = random.Random(21)
    stars = {(rng.randrange(64), rng.randrange(40)) for _ in range(24)}
    write_jpeg_grey("models/textures/water-reflection-sky-dark.jpg", 64, 64,
                    lambda x, y: 140 if (x, y) in stars else int(12 + 50 * (y / 63) ** 2))


def noise(size, seed):
    rng = random.Random(seed)
    values = [rng.randint(96, 160) for _ in range(size * size)]
    return lambda x, y: (values[y * size + x],) * 3


def screen_tables():
    # The planes' colour grading: the identity table (red across each slice, green down, blue by slice) tinted.
    for name, tint, amount in (("deep_blue", (40, 80, 200), 0.25), ("deep_green", (40, 170, 90), 0.25),
                               ("red", (220, 50, 40), 0.3), ("yellow", (240, 210, 80), 0.3)):
        write_png("color-grading/RGBTable-%s.png" % name, 256, 16,
                  lambda x, y, tint=tint, amount=amount: _mix((17 * (x % 16), 17 * y, 17 * (x // 16)), tint, amount))
    # The nuke's colour grading: the identity table washed towards a hot white.
    write_png("color-grading/RGBTable-nuke.png", 256, 16,
              lambda x, y: _mix((17 * (x % 16), 17 * y, 17 * (x // 16)), (255, 226, 190), 0.45))
    write_png("filters/filter-noise.png", 64, 64, noise(64, 11))
    write_png("filters/filter-edges.png", 64, 64,
              lambda x, y: (int(255 * (1 - max(abs(x + 0.5 - 32), abs(y + 0.5 - 32)) / 32) ** 0.3),) * 3)


# --- Baseline JPEG (greyscale, standard tables): enough for the few pictures the game names as .jpg. ---

_ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,
           7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31,
           39, 46, 53, 60, 61, 54, 47, 55, 62, 63]


_LUMA_Q = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17,
           22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78,
           87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]


_DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]


_DC_VALS = list(range(12))


_AC_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]


_AC_VALS = [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3,
    0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3,
    0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA]


def _huffman_codes(bits, values):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def write_jpeg_grey(path, width, height, grey):
    """grey(x, y) -> 0..255. Baseline DCT, one component, the standard luminance tables."""
    dc_codes, ac_codes = _huffman_codes(_DC_BITS, _DC_VALS), _huffman_codes(_AC_BITS, _AC_VALS)
    cos_table = [[math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)] for u in range(8)]
    out = bytearray()
    acc, nbits = 0, 0

    def put(code, length):
        nonlocal acc, nbits
        acc = (acc << length) | code
        nbits += length
        while nbits >= 8:
            byte = (acc >> (nbits - 8)) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
            nbits -= 8
        acc &= (1 << nbits) - 1

    def magnitude(v):
        size = 0 if v == 0 else int(abs(v)).bit_length()
        bits = v if v >= 0 else v + (1 << size) - 1
        return size, bits

    previous_dc = 0
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            block = [[grey(min(bx + x, width - 1), min(by + y, height - 1)) - 128 for x in range(8)]
                     for y in range(8)]
            coefficients = [0] * 64
            for v in range(8):
                for u in range(8):
                    s = 0.0
                    for y in range(8):
                        row, cy = block[y], cos_table[v][y]
                        for x in range(8):
                            s += row[x] * cos_table[u][x] * cy
                    cu = 1 / math.sqrt(2) if u == 0 else 1.0
                    cv = 1 / math.sqrt(2) if v == 0 else 1.0
                    coefficients[v * 8 + u] = int(round(0.25 * cu * cv * s / _LUMA_Q[v * 8 + u]))
            zz = [coefficients[i] for i in _ZIGZAG]
            size, bits = magnitude(zz[0] - previous_dc)
            previous_dc = zz[0]
            put(*dc_codes[size])
            if size:
                put(bits, size)
            run = 0
            for k in range(1, 64):
                if zz[k] == 0:
                    run += 1
                    continue
                while run > 15:
                    put(*ac_codes[0xF0])
                    run -= 16
                size, bits = magnitude(zz[k])
                put(*ac_codes[(run << 4) | size])
                put(bits, size)
                run = 0
            if run:
                put(*ac_codes[0x00])
    if nbits:
        put((1 << (8 - nbits)) - 1, 8 - nbits)

    def segment(marker, body):
        return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body

    data = b"\xFF\xD8"
    data += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    data += segment(0xDB, bytes([0]) + bytes(_LUMA_Q[i] for i in _ZIGZAG))
    data += segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + bytes([1, 0x11, 0]))
    data += segment(0xC4, bytes([0x00]) + bytes(_DC_BITS) + bytes(_DC_VALS))
    data += segment(0xC4, bytes([0x10]) + bytes(_AC_BITS) + bytes(_AC_VALS))
    data += segment(0xDA, bytes([1, 1, 0x00, 0, 63, 0]))
    data += bytes(out) + b"\xFF\xD9"
    write_bytes(path, data)


if __name__ == "__main__":
    content_common.run(sys.argv[1:], model_textures, later_kinds_textures, effect_pictures, screen_tables)
