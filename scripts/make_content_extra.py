#!/usr/bin/env python3
"""The rest of the game's generated content under assets/data, beside make_content.py's:

- the actor types the rules, the HUD and the mech use (monsters, pick-ups, the mech and its cockpit, the
  projectiles with their fire and frost variants, props, the mech's guns), each with a box model and a
  small texture;
- the particle effects the director preloads, the HUD's bitmap sequences (.bms) and pictures;
- icons of the unlocks screen, the planes screen's pictures;
- the music loop of the playlist (MP3, encoded with lame); the sound effects come from make_sounds.py.

The XML databases of the meta game (achievements, quests, collectibles, unlock queue, playlist) are written
by hand. Run from anywhere; the .model containers of the new models are then made by the engine, see
scripts/make_content.sh.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content import (ROOT, bone_at, box, disc, framed_box, padlock, write_model,  # noqa: E402
                          write_png, _clamp01, _mix)


def write_bytes(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as out:
        out.write(data)


def write_text(path, text):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", newline="\n") as out:
        out.write(text)


def png_bytes(width, height, pixel):
    """An 8-bit RGBA PNG as bytes; pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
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


def write_music(path, notes, drone, rate=11025, seconds=8):
    """A short loop: a low drone under a slow arpeggio, one note a second, at a low rate to stay small."""
    out = []
    for i in range(seconds * rate):
        t = i / rate
        note = notes[int(t) % len(notes)]
        local = t - int(t)
        low = 0.18 * math.sin(2 * math.pi * drone * t) + 0.08 * math.sin(2 * math.pi * drone * 1.5 * t)
        lead = 0.22 * math.sin(2 * math.pi * note * t) * math.exp(-2.5 * local)
        out.append(low + lead)
    pcm = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 30000)) for s in out)
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(pcm))
    # Music plays from MP3 (the music decoder reads nothing else): the loop is encoded with lame.
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with tempfile.NamedTemporaryFile(suffix=".wav") as wav:
        wav.write(header + pcm)
        wav.flush()
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "32", wav.name, full], check=True)


def music():
    # The playlist's loop, and the title theme the intro ends on.
    write_music("music/ember-theme.mp3", [110.0, 130.81, 164.81, 196.0, 164.81, 130.81, 98.0, 123.47], 55.0)
    write_music("music/main_title.mp3", [146.83, 174.61, 220.0, 261.63, 220.0, 196.0, 174.61, 164.81], 73.42)


# --- Pictures ---

def glow(size, colour):
    def pixel(x, y):
        d = ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5 / (size / 2)
        a = max(0.0, 1.0 - d) ** 2
        return colour[:3] + (int(round(a * 255)),)

    return pixel


def plane_picture(size, sky, ring_colour, seed):
    """A round window on a plane of existence: a sky gradient, a few stars and a ring."""
    rng = random.Random(seed)
    stars = {(rng.randrange(size), rng.randrange(size)) for _ in range(size // 2)}

    def pixel(x, y):
        d = ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5
        r = size / 2 - 1
        if d > r:
            return (0, 0, 0, 0)
        colour = _mix(sky[0], sky[1], y / (size - 1))
        if (x, y) in stars:
            colour = (255, 255, 230)
        edge = _clamp01(1.0 - (r - d) / 4.0)
        colour = _mix(colour, ring_colour, edge)
        return colour + (int(255 * _clamp01(r - d + 0.5)),)

    return pixel


def images():
    # Icons of the unlocks screen: an empty slot and a locked one.
    empty = framed_box(64, 10, 2, (30, 30, 40, 120), (20, 20, 30, 120), (90, 90, 110, 200))
    write_png("ui/gfx/empty.png", 64, 64, empty, alpha=True)
    write_png("perks/icons/empty.png", 64, 64, empty, alpha=True)
    lock = padlock(64, (200, 190, 180, 255))
    slot = framed_box(64, 10, 2, (40, 30, 30, 220), (24, 20, 20, 220), (120, 90, 70, 255))

    def locked(x, y):
        top, under = lock(x, y), slot(x, y)
        a = top[3] / 255.0
        return _mix(under[:3], top[:3], a) + (max(under[3], top[3]),)

    write_png("abilities/icons/locked-icon.png", 64, 64, locked, alpha=True)
    write_png("perks/icons/locked-icon.png", 64, 64, locked, alpha=True)
    # The energy icon of the news lines: a small yellow bolt on a disc.
    bolt = disc(24, (255, 214, 64, 255), (150, 100, 20, 255), 1.5)
    write_png("ui/gfx/energy.png", 24, 24, bolt, alpha=True)
    # The planes screen's pictures.
    planes = [("normal-plane", ((90, 150, 220), (30, 60, 110)), (220, 220, 230)),
              ("aether-plane", ((160, 120, 230), (50, 30, 110)), (200, 170, 255)),
              ("eldritch-plane", ((60, 150, 90), (10, 40, 30)), (150, 230, 150)),
              ("plane-dreamlands-1", ((230, 150, 90), (90, 30, 60)), (255, 200, 140)),
              ("plane-dreamlands-2", ((230, 110, 160), (60, 20, 70)), (255, 170, 210))]
    for i, (name, sky, ring) in enumerate(planes):
        write_png("achievements/%s.png" % name, 96, 96, plane_picture(96, sky, ring, 11 + i), alpha=True)
    # The collection's pictures: a disc per meta perk with a simple emblem, and the mech's background.
    for name, colour in (("mech", (230, 140, 50)), ("mech_armor", (150, 150, 170)), ("ability", (120, 200, 255)),
                         ("teleport", (170, 120, 255)), ("quests", (250, 220, 120)), ("survival", (230, 70, 60)),
                         ("crystal_collector", (120, 220, 255)), ("health_boost", (90, 220, 110)),
                         ("damage_boost", (255, 110, 60))):
        write_png("meta-game/collectibles/icons/%s.png" % name, 64, 64, emblem(64, colour), alpha=True)
    write_png("meta-game/collectibles/icons/mech-bg.png", 64, 64,
              framed_box(64, 8, 2, (40, 40, 50, 230), (25, 25, 32, 230), (110, 110, 130, 255)), alpha=True)
    # The planes' colour grading: the identity table (red across each slice, green down, blue by slice) tinted.
    for name, tint, amount in (("deep_blue", (40, 80, 200), 0.25), ("deep_green", (40, 170, 90), 0.25),
                               ("red", (220, 50, 40), 0.3), ("yellow", (240, 210, 80), 0.3)):
        write_png("color-grading/RGBTable-%s.png" % name, 256, 16,
                  lambda x, y, tint=tint, amount=amount: _mix((17 * (x % 16), 17 * y, 17 * (x // 16)), tint, amount))
    # The selection corner of selector components, the HUD's beta badge and the editor's untranslated mark.
    write_png("ui/gfx/selector-corner.png", 16, 16,
              lambda x, y: (255, 210, 140, 255) if (x < 3 or y < 3) and x < 14 and y < 14 else (0, 0, 0, 0),
              alpha=True)
    write_png("logo/beta-logo.png", 64, 24,
              framed_box(24, 6, 2, (200, 60, 40, 230), (150, 40, 30, 230), (255, 200, 150, 255), 0.2, width=64),
              alpha=True)
    write_png("core/icon-not-localized.png", 16, 16, disc(16, (230, 60, 60, 255), (255, 255, 255, 255), 1.5),
              alpha=True)
    # The monsters' trophies.
    for name, colour in (("dagon", (150, 50, 60)), ("crab", (200, 80, 50)), ("cultist", (120, 90, 140)),
                         ("giant-tentacle", (170, 110, 160))):
        write_png("ui/gfx/monsters/%s.png" % name, 64, 64, emblem(64, colour), alpha=True)
    # The sky the water reflects: dark, brighter towards the horizon, a few faint stars.
    rng = random.Random(21)
    stars = {(rng.randrange(64), rng.randrange(40)) for _ in range(24)}
    write_jpeg_grey("models/textures/water-reflection-sky-dark.jpg", 64, 64,
                    lambda x, y: 140 if (x, y) in stars else int(12 + 50 * (y / 63) ** 2))
    # Achievement and quest icons.
    for name, colour in (("level", (250, 200, 90)), ("kill", (220, 80, 70)), ("mech", (230, 140, 50)),
                         ("crystal", (120, 220, 255))):
        write_png("achievements/icons/%s.png" % name, 48, 48, emblem(48, colour), alpha=True)
    # Particle bitmaps.
    write_png("effects/gfx/spark.png", 16, 16, glow(16, (255, 255, 255)), alpha=True)
    write_png("effects/gfx/smoke.png", 32, 32, glow(32, (200, 200, 200)), alpha=True)
    write_png("effects/gfx/ring.png", 64, 64, ring_picture(64, 5), alpha=True)

    # The HUD's health bar: frame 0 the dark back, frame 1 the white fill the HUD tints.
    write_bms("ui/gfx/health-bar.bms", 32, 8, [
        lambda x, y: (20, 20, 20, 200) if 0 < x < 31 and 0 < y < 7 else (0, 0, 0, 255),
        lambda x, y: (255, 255, 255, 255) if 0 < x < 31 and 0 < y < 7 else (0, 0, 0, 0)])
    # The electric aura around an actor: four jagged rings.
    write_bms("effects/gfx/lightning.bms", 64, 64, [lightning_frame(64, seed) for seed in range(4)])
    # The altar circle under a summoning actor: a ring with runes, drawn additively, so grey will do.
    write_jpeg_grey("effects/gfx/altar2.jpg", 64, 64, altar(64))


def emblem(size, colour):
    """A dark disc with a bright diamond in the middle, edged in the emblem's colour."""
    back = disc(size, (30, 28, 40, 240), colour + (255,), 2.5)

    def pixel(x, y):
        under = back(x, y)
        d = (abs(x + 0.5 - size / 2) + abs(y + 0.5 - size / 2)) / (size * 0.28)
        a = _clamp01((1.0 - d) * size * 0.2)
        if a <= 0.0:
            return under
        return _mix(under[:3], colour, a) + (under[3],)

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


# --- Models and their textures ---

def flat(colour):
    return lambda x, y: colour


def two_tone(a, b):
    return lambda x, y: a if y < 4 else b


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


def model_files():
    for name, pixel in TEXTURES.items():
        write_png(texture(name), 8, 8, pixel)

    def simple(path, tex, faces, skeleton=None):
        write_model(path, tex.replace("-", "_"), texture(tex), faces, skeleton)

    # Monsters: facing +x, z grows downwards.
    simple("models/monsters/crab.xml", "crab",
           box(-12, -12, -10, 12, 12, -2) + box(-4, -18, -8, 10, -12, -4) + box(-4, 12, -8, 10, 18, -4)
           + box(-10, -14, -2, 10, 14, 0))
    simple("models/monsters/cultist.xml", "cultist",
           box(-9, -11, -32, 9, 11, 0) + box(-6, -6, -42, 6, 6, -32) + box(4, -3, -40, 8, 3, -36))
    simple("models/monsters/giant-tentacle.xml", "giant-tentacle",
           box(-20, -20, -30, 20, 20, 0) + box(-14, -14, -70, 14, 14, -30) + box(-8, -8, -110, 8, 8, -70)
           + box(-4, -4, -130, 12, 4, -110))
    # Pick-ups.
    simple("models/pick-ups/battery.xml", "battery", box(-6, -4, -18, 6, 4, 0) + box(-2, -2, -21, 2, 2, -18))
    simple("models/pick-ups/crystal.xml", "crystal", box(-4, -4, -16, 4, 4, 0) + box(-2, -2, -22, 2, 2, -16))
    simple("models/pick-ups/perk.xml", "perk", box(-7, -7, -14, 7, 7, 0) + box(-3, -3, -20, 3, 3, -14))
    simple("models/pick-ups/instant-nuke.xml", "instant-nuke", box(-6, -6, -12, 6, 6, 0) + box(-8, -2, -10, 8, 2, -2)
           + box(-2, -8, -10, 2, 8, -2))
    for i in range(1, 7):
        w = 6 + i
        simple("models/pick-ups/mech-part-%d.xml" % i, "mech-part",
               box(-w, -6, -12, w, 6, 0) + box(-3, -3, -12 - 2 * i, 3, 3, -12))
    # The mech: legs, a body and two arms. Props hang from their bone at its bind place, so every bone sits at
    # the origin and the cockpit and the guns carry their place in the mech's frame in their own boxes, as the
    # hero's blaster does.
    mech_bones = [("root", None, bone_at(0, 0, 0)), ("chest", "root", bone_at(0, 0, 0)),
                  ("hand.R", "root", bone_at(0, 0, 0)), ("hand.L", "root", bone_at(0, 0, 0))]
    simple("models/player/mech.xml", "mech",
           box(-10, -18, -24, 10, -8, 0) + box(-10, 8, -24, 10, 18, 0) + box(-16, -20, -52, 14, 20, -24)
           + box(-6, 20, -46, 6, 28, -30) + box(-6, -28, -46, 6, -20, -30), ("mech", mech_bones))
    # The hero's teleport pack on his back; it hangs from the chest bone at the origin like the blaster.
    simple("models/player/backpack.xml", "backpack", box(-16, -7, -32, -10, 7, -16) + box(-18, -4, -30, -16, 4, -20))
    simple("models/player/quillon-cockpit.xml", "quillon-cockpit",
           box(-8, -9, -66, 8, 9, -52) + box(-5, -5, -74, 5, 5, -66))
    # The guns under the arms (+y is the right arm), barrels along +x close to the body's middle line with the
    # muzzle at the tip, as low as the hero's, so that the rounds of both meet the monster the mech faces.
    for path, side in (("models/weapons/mech-minigun.xml", 1), ("models/weapons/mech-minigun-left.xml", -1)):
        y = 13 * side
        gun_bones = [("root", None, bone_at(0, 0, 0)), ("muzzle", "root", bone_at(36, y, -23, along_x=True))]
        mount = sorted((16 * side, 24 * side))
        simple(path, "mech-minigun", box(14, y - 4, -27, 36, y + 4, -19) + box(8, y - 6, -29, 16, y + 6, -17)
               + box(0, mount[0] - 3, -31, 10, mount[1] + 3, -27),
               ("mech_minigun", gun_bones))
    # Projectiles, all small bars along +x.
    for name, tex, half, thick in (("fire", "fire", 6, 3), ("frost", "frost", 6, 3),
                                   ("epic-fire", "epic-fire", 8, 4), ("epic-frost", "epic-frost", 8, 4),
                                   ("gauss", "gauss", 10, 2), ("laser", "laser", 14, 1),
                                   ("lightning-ball", "lightning", 6, 6), ("revolver", "revolver", 5, 2),
                                   ("shell", "shell", 4, 3), ("ion-discharge", "ion", 9, 7),
                                   ("grenade", "grenade", 4, 4)):
        simple("models/projectiles/%s.xml" % name, tex,
               box(-half, -thick, -20 - thick, half, thick, -20 + thick))
    # Props.
    simple("models/props/crystal-sprout.xml", "crystal",
           box(-10, -10, -6, 10, 10, 0) + box(-5, -5, -30, 5, 5, -6) + box(4, -2, -20, 10, 4, -6))
    simple("models/props/crystal-sprout-green.xml", "crystal-green",
           box(-10, -10, -6, 10, 10, 0) + box(-5, -5, -30, 5, 5, -6) + box(-10, -4, -18, -4, 2, -6))
    simple("models/props/cthulhu-statue.xml", "cthulhu-statue",
           box(-22, -22, -10, 22, 22, 0) + box(-14, -14, -60, 14, 14, -10) + box(-10, -10, -78, 10, 10, -60))
    scope_bones = [("root", None, bone_at(0, 0, 0)), ("fork", "root", bone_at(0, 0, -30)),
                   ("ring-outer", "fork", bone_at(0, 0, -50)), ("ring-inner", "ring-outer", bone_at(0, 0, -50))]
    simple("models/props/timescope.xml", "timescope",
           box(-16, -16, -8, 16, 16, 0) + box(-4, -4, -30, 4, 4, -8) + box(-20, -3, -70, 20, 3, -30),
           ("timescope", scope_bones))


# --- Actor types ---

def attributes(flags, group, hp=100, mass=100, speed=0, accel=0, damage=0, range_=0, turn=4, gravity=1,
               damping=6, radius=30, aggro=0, scale=1, effect_on_death=None, material=None):
    lines = ['\t<array id="ATTRIBUTES">',
             '\t\t<node id="initial_flags" value="%s" />' % flags]
    if material:
        lines.append('\t\t<node id="physics_material" value="%s" />' % material)
    lines += [
             '\t\t<node id="mass" value="%g" />' % mass,
             '\t\t<node id="gravity_multiplier" value="%g" />' % gravity,
             '\t\t<node id="turn_speed" value="%g" />' % turn,
             '\t\t<node id="move_acceleration" value="%g" />' % accel,
             '\t\t<node id="max_move_speed" value="%g" />' % speed,
             '\t\t<node id="dampening_factor" value="%g" />' % damping,
             '\t\t<node id="restitution_coefficient" value="0.2" />',
             '\t\t<node id="friction" value="0.5" />',
             '\t\t<node id="minimum_damage_threshold" value="0" />',
             '\t\t<node id="aggro_radius" value="%g" />' % aggro,
             '\t\t<node id="friend_avoidance_radius" value="%g" />' % radius,
             '\t\t<node id="initial_scale" value="%g" />' % scale,
             '\t\t<node id="damage" value="%g" />' % damage,
             '\t\t<node id="range" value="%g" />' % range_,
             '\t\t<node id="max_hit_points" value="%g" />' % hp,
             '\t\t<node id="friend_group" value="%s" />' % group]
    if effect_on_death:
        lines.append('\t\t<node id="effect_on_death" value="%s" />' % effect_on_death)
    lines += ['\t\t<node id="color" r="1" g="1" b="1" a="1" />', "\t</array>"]
    return lines


def actor_type(path, name, tags, attrs, model, brain, behaviors=(), animations=(), custom=(), props=(),
               collider=("CYLINDER", 12, -20), renderer="Model", shadow=(1, 0.6), casts_shadow=True):
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="INFO">',
             '\t\t<node id="version" value="1" />', '\t\t<node id="name" value="%s" />' % name]
    if tags:
        lines.append('\t\t<node id="tags" value="%s" />' % tags)
    lines.append("\t</array>")
    lines += attrs
    lines += ['\t<array id="RENDERER_PARAMETERS">', '\t\t<node id="renderer" value="%s" />' % renderer,
              '\t\t<node id="model" value="%s" />' % model, '\t\t<node id="shadow_angle" value="0" />',
              '\t\t<node id="shadow_scale" value="%g" />' % shadow[0],
              '\t\t<node id="shadow_alpha" value="%g" />' % shadow[1], '\t\t<node id="blend_mode" value="NORMAL" />']
    if not casts_shadow:
        lines.append('\t\t<node id="casts_shadow" value="false" />')
    lines += ["\t</array>", '\t<array id="AI_PARAMETERS" ai="%s">' % brain, "\t</array>", '\t<array id="AI_BEHAVIORS">']
    for behavior in behaviors:
        if isinstance(behavior, str):
            lines.append('\t\t<node id="%s" />' % behavior)
        else:
            ident, keys = behavior
            lines.append('\t\t<node id="%s"' % ident)
            lines += ['\t\t key_%s="%s"' % (k, v) for k, v in keys]
            lines.append("\t\t/>")
    lines.append("\t</array>")
    if animations:
        lines.append('\t<array id="ANIMATIONS">')
        for ident, values in animations:
            lines.append('\t\t<node id="%s" %s />' % (ident, " ".join('%s="%s"' % kv for kv in values)))
        lines.append("\t</array>")
    if custom:
        lines.append('\t<array id="CUSTOM_KEY_VALUES">')
        lines += ['\t\t<node id="%s" type="%s" value="%s" />' % c for c in custom]
        lines.append("\t</array>")
    lines.append('\t<array id="PROPS">')
    for ident, bone, prop_type in props:
        lines.append('\t\t<node id="%s" bone_id="%s" actor_type="%s" />' % (ident, bone, prop_type))
    lines.append("\t</array>")
    lines.append('\t<array id="COLLIDER">')
    kind = collider[0]
    lines.append('\t\t<node id="type" value="%s" />' % kind)
    if kind == "CYLINDER":
        lines += ['\t\t<node id="radius_xy" value="%.1f" />' % collider[1],
                  '\t\t<node id="min_z" value="%.1f" />' % collider[2], '\t\t<node id="max_z" value="0.0" />']
    elif kind == "SPHERE":
        lines.append('\t\t<node id="radius" value="%.1f" />' % collider[1])
    lines += ["\t</array>", "</root>", ""]
    write_text(path, "\n".join(lines))


def melee(attack_time):
    return ("melee_attack", (("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "%g" % attack_time),
                             ("event_0_trigger_time", "%g" % (attack_time / 2)),
                             ("event_0_command_word", "melee_attack"),
                             ("event_1_trigger_time", "%g" % (attack_time * 0.9)),
                             ("event_1_command_word", "melee_attack_end")))


MONSTER_FLAGS = "SOLID,FRIEND_OR_FOE,AFFECTED_BY_GRAVITY,COLLIDE_AGAINST_STATIC_EDGES"


def monsters():
    actor_type("actors/monsters/crab.xml", "Crab", "MONSTER",
               attributes(MONSTER_FLAGS, "ENEMIES", hp=20, mass=40, speed=170, accel=1200, damage=5, range_=30,
                          turn=8, radius=24, aggro=800, effect_on_death="effects/death-crab.xml", material="chitin"),
               "models/monsters/crab.xml", "Monster", ("SeekEnemies", "ChaseTarget", "MeleeAttack"),
               (melee(0.4),), (("monster_type", "STRING", "crab"), ("experience", "FLOAT", "60")),
               # Taller than the crab's shell: the hero's rounds fly at about his hip and must meet it.
               collider=("CYLINDER", 14, -28))
    actor_type("actors/monsters/cultist.xml", "Cultist", "MONSTER",
               attributes(MONSTER_FLAGS, "ENEMIES", hp=45, mass=80, speed=120, accel=800, damage=8, range_=36,
                          turn=5, radius=30, aggro=700, effect_on_death="effects/death-cultist.xml", material="flesh"),
               "models/monsters/cultist.xml", "Monster", ("SeekEnemies", "ChaseTarget", "MeleeAttack"),
               (melee(0.7),), (("monster_type", "STRING", "Cultist"), ("experience", "FLOAT", "150")), collider=("CYLINDER", 12, -42))
    actor_type("actors/monsters/giant-tentacle.xml", "Giant Tentacle", "MONSTER,IMMUNE_TO_IMPULSE",
               attributes("STATIC,SOLID,FRIEND_OR_FOE", "ENEMIES", hp=400, mass=2000, damage=15, range_=140,
                          turn=2, gravity=0, radius=40, aggro=500, effect_on_death="effects/death-tentacle.xml",
                          material="slime"),
               "models/monsters/giant-tentacle.xml", "Behavioral",
               ("SeekEnemies", ("TentacleAttack", (("FLOAT_damage", "15"), ("FLOAT_damage_range", "140"),
                                                   ("FLOAT_width", "60")))),
               # The strike: its behaviour plays "melee_attack", whose events land the blow and free it again;
               # a move near the hero plays "relocation_start", whose event moves it, then "relocation_end".
               (("idle", (("wrap_mode", "LOOP"), ("play_on_create", "true"),
                          ("forced_animation_length_in_seconds", "2"))),
                ("melee_attack", (("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "1.2"),
                                  ("event_0_trigger_time", "0.7"), ("event_0_command_word", "tentacle_attack"),
                                  ("event_1_trigger_time", "1.1"), ("event_1_command_word", "tentacle_attack_end"))),
                ("relocation_start", (("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "1"),
                                      ("event_0_trigger_time", "0.9"), ("event_0_command_word", "relocate"))),
                ("relocation_end", (("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "1")))),
               (("monster_type", "STRING", "GiantTentacle"), ("experience", "FLOAT", "500")), collider=("CYLINDER", 22, -130))


def pickups():
    flags = "AFFECTED_BY_GRAVITY"

    def pickup(path, name, model, kind, keys, extra_custom=(), tags="COLLECTIBLE"):
        behavior = ("Collectible", (("STRING_collectible_type", kind),) + keys)
        actor_type(path, name, tags, attributes(flags, "PLAYERS", hp=1, mass=5, damping=4, radius=0),
                   model, "Behavioral", (behavior,),
                   (("on_ground", (("wrap_mode", "LOOP"), ("play_on_create", "true"),
                                   ("forced_animation_length_in_seconds", "1.5"))),),
                   extra_custom, renderer="CollectibleModel", collider=("CYLINDER", 10, -20), shadow=(0.5, 0.5))

    pickup("actors/pick-ups/battery.xml", "Battery", "models/pick-ups/battery.xml", "ENERGY",
           (("STRING_display_name", "Battery"), ("INTEGER_value_integer", "5")))
    pickup("actors/pick-ups/crystal.xml", "Crystal", "models/pick-ups/crystal.xml", "CRYSTAL",
           (("STRING_display_name", "Crystal"), ("INTEGER_value_integer", "1")))
    # A perk drop: the loot logic names the perk when it places one.
    pickup("actors/pick-ups/perk.xml", "Perk", "models/pick-ups/perk.xml", "PERK", (("STRING_display_name", "Perk"),))
    # What every powerup drop becomes under the perk that turns powerups into nukes.
    pickup("actors/pick-ups/instant-nuke.xml", "Instant Nuke", "models/pick-ups/instant-nuke.xml", "POWERUP",
           (("STRING_display_name", "Nuke"), ("STRING_value_string", "nuke")), tags="COLLECTIBLE,POWERUP")
    for i in range(1, 7):
        pickup("actors/pick-ups/mech-part-%d.xml" % i, "Mech Part %d" % i, "models/pick-ups/mech-part-%d.xml" % i,
               "MECH_PART", (("STRING_display_name", "Mech Part"), ("INTEGER_value_integer", str(i))))


def player_types():
    actor_type("actors/player/mech.xml", "Mech", "MECH",
               attributes("SOLID,FRIEND_OR_FOE,AFFECTED_BY_GRAVITY,COLLIDE_AGAINST_STATIC_EDGES", "PLAYERS", hp=400,
                          mass=600, speed=170, accel=1000, turn=12, damping=8, radius=40, aggro=600,
                          material="metal"),
               "models/player/mech.xml", "Player", ("Player", ("Collector", (("FLOAT_collect_radius", "140"),))),
               (("shutdown", (("wrap_mode", "PLAY_ONCE"), ("pause_at_end", "true"),
                              ("forced_animation_length_in_seconds", "0.8"))),
                ("mount", (("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "0.6"))),
                ("die", (("wrap_mode", "PLAY_ONCE"), ("pause_at_end", "true"),
                         ("forced_animation_length_in_seconds", "1.0")))),
               collider=("CYLINDER", 30, -52), shadow=(1.6, 0.6))
    actor_type("actors/player/quillon-cockpit.xml", "Quillon Cockpit", "",
               attributes("PROP", "PLAYERS", hp=1, mass=1, gravity=0, damping=0, radius=0),
               "models/player/quillon-cockpit.xml", "Behavioral", collider=("NONE",), casts_shadow=False,
               shadow=(0.3, 0))


def backpack():
    actor_type("actors/player/backpack.xml", "Backpack", "",
               attributes("PROP", "PLAYERS", hp=1, mass=1, gravity=0, damping=0, radius=0),
               "models/player/backpack.xml", "Behavioral", collider=("NONE",), casts_shadow=False, shadow=(0.3, 0))


def weapon(path, name, model, projectile, interval, speed, spread, title, description, per_shot=1, fan=0,
           loop_sound=None):
    actor_type(path, name, "WEAPON", attributes("PROP", "PLAYERS", hp=1, mass=1, gravity=0, damping=0, radius=0,
                                                range_=600),
               model, "Behavioral",
               (("ProjectileWeapon", (("ACTOR_TYPE_projectile_actor", projectile), ("INTEGER_clip_size", "0"),
                                      ("INTEGER_ammo_cost_per_shot", "1"), ("STRING_bone_name", "muzzle"),
                                      ("FLOAT_shot_interval", interval), ("FLOAT_projectile_speed", speed),
                                      ("INTEGER_projectiles_per_shot", str(per_shot)),
                                      ("FLOAT_accuracy_spread", spread), ("FLOAT_projectile_spread", str(fan)),
                                      ("BOOLEAN_always_shoot_towards_target", "false"),
                                      ("FLOAT_reload_time", "0.5")) +
                 ((("SOUND_loop_snd", loop_sound),) if loop_sound else ())),),
               custom=(("title", "STRING", title), ("description", "STRING", description),
                       ("hud_image", "BITMAP", "ui/hud-guns/pistol_silhouette.png")),
               collider=("NONE",), casts_shadow=False, shadow=(0.3, 0))


def weapons():
    # The first of the mech's weapons hangs on its right hand, the second (".R") on its left. Each shot is a fan of
    # three rounds: the mech turns slowly, and the fan still finds what it turns towards.
    weapon("actors/weapons/mech-minigun.xml", "Mech Minigun", "models/weapons/mech-minigun.xml",
           "actors/projectiles/revolver-projectile.xml", "0.12", "1100", "0.03", "Mech Minigun",
           "The mech's right-arm gun: a fast stream of heavy rounds.", per_shot=3, fan=0.3,
           loop_sound="sfx/weapons/minigun-loop")
    weapon("actors/weapons/mech-minigun.R.xml", "Mech Minigun (Left)", "models/weapons/mech-minigun-left.xml",
           "actors/projectiles/revolver-projectile.xml", "0.12", "1100", "0.03", "Mech Minigun",
           "The mech's left-arm gun: a fast stream of heavy rounds.", per_shot=3, fan=0.3,
           loop_sound="sfx/weapons/minigun-loop-r")


# (file, name, model, damage, range, speed, radius, damage type, on-death effect)
PROJECTILES = [
    ("gauss-projectile", "Gauss Projectile", "gauss", 40, 700, 1200, 5, None),
    ("lightning-ball", "Lightning Ball", "lightning-ball", 18, 450, 400, 7, "ELECTRIC"),
    ("revolver-projectile", "Revolver Projectile", "revolver", 22, 800, 1100, 4, None),
    ("shell-projectile", "Shell Projectile", "shell", 9, 300, 800, 4, None),
    ("laser", "Laser", "laser", 14, 600, 1500, 3, None),
    ("grenade", "Grenade", "grenade", 60, 400, 500, 6, "EXPLOSION"),
    ("ion-discharge", "Ion Discharge", "ion-discharge", 80, 500, 600, 9, "ELECTRIC"),
]
ELEMENT_VARIANTS = [
    # (prefix, model, damage type, suffixes of the base types)
    ("fire", "fire", "FIRE"),
    ("frost", "frost", "FROST"),
]
VARIANT_BASES = [("", 12, 500, 700), ("-gauss", 40, 700, 1200), ("-shell", 9, 300, 800),
                 ("-shell-short-range", 9, 180, 800), ("-ball", 18, 450, 400), ("-quillon", 12, 500, 700),
                 ("-revolver", 22, 550, 900), ("-bfg", 80, 500, 600), ("-grenade", 60, 400, 500),
                 ("-laser", 14, 600, 1500)]


def projectile(path, name, model, damage, range_, speed, radius, damage_type):
    custom = (("damage_type", "STRING", damage_type),) if damage_type else ()
    # Every shot is of the material "shot", to which each target's material answers with its hit sound.
    actor_type(path, name, "", attributes("SOLID,PROJECTILE", "PROJECTILES", hp=1, mass=1, speed=speed, turn=1,
                                          gravity=0, damping=0, radius=0, damage=damage, range_=range_,
                                          material="shot"),
               "models/projectiles/%s.xml" % model, "Projectile", custom=custom,
               collider=("SPHERE", radius), casts_shadow=False, shadow=(0.3, 0.4))


def projectiles():
    for stem, name, model, damage, range_, speed, radius, damage_type in PROJECTILES:
        projectile("actors/projectiles/%s.xml" % stem, name, model, damage, range_, speed, radius, damage_type)
    for prefix, model, damage_type in ELEMENT_VARIANTS:
        for suffix, damage, range_, speed in VARIANT_BASES:
            stem = "%s-bullets%s" % (prefix, suffix)
            if prefix == "frost" and suffix in ("-gauss", "-shell-short-range"):
                continue  # no frost form of these
            title = "%s Bullets%s" % (prefix.capitalize(), suffix.replace("-", " ").title())
            projectile("actors/projectiles/%s.xml" % stem, title, model, damage, range_, speed, 5, damage_type)
        projectile("actors/projectiles/epic-%s-bullets.xml" % prefix, "Epic %s Bullets" % prefix.capitalize(),
                   "epic-" + model, 30, 600, 900, 7, damage_type)


def props():
    sprout_flags = "STATIC,SOLID,FRIEND_OR_FOE"
    for stem, name, hp in (("crystal-sprout", "Crystal Sprout", 30), ("crystal-sprout-green", "Green Crystal Sprout",
                                                                      60)):
        actor_type("actors/props/%s.xml" % stem, name, "CRYSTAL",
                   attributes(sprout_flags, "ENEMIES", hp=hp, mass=1000, gravity=0, damping=0, radius=0,
                              effect_on_death="effects/death-crystal.xml", material="crystal"),
                   "models/props/%s.xml" % stem, "Behavioral", collider=("CYLINDER", 12, -30))
    actor_type("actors/props/cthulhu-statue.xml", "Cthulhu Statue", "STATUE,IMMUNE_TO_IMPULSE",
               attributes("STATIC,SOLID,FRIEND_OR_FOE", "ENEMIES", hp=600, mass=5000, gravity=0, damping=0, radius=0,
                          effect_on_death="effects/death-statue.xml", material="stone"),
               "models/props/cthulhu-statue.xml", "Behavioral", (("Statue", (("FLOAT_spawn_interval", "5"),)),),
               (("spawn", (("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "1.0"))),
                ("long_spawn", (("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "2.0")))),
               collider=("CYLINDER", 22, -78), shadow=(1.4, 0.6))
    actor_type("actors/props/timescope.xml", "Timescope", "USABLE",
               attributes("STATIC,SOLID,INDESTRUCTIBLE", "PLAYERS", hp=1000, mass=5000, gravity=0, damping=0,
                          radius=0),
               "models/props/timescope.xml", "Behavioral", (("TimeScope", (("BOOLEAN_always_spin", "false"),)),),
               (("ready_for_activation", (("wrap_mode", "LOOP"), ("forced_animation_length_in_seconds", "2.0"))),
                ("activation", (("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "1.5")))),
               collider=("CYLINDER", 18, -70), shadow=(1.2, 0.6))


def actor_types():
    monsters()
    pickups()
    player_types()
    backpack()
    weapons()
    projectiles()
    props()


if __name__ == "__main__":
    images()
    model_files()
    actor_types()
    music()
