#!/usr/bin/env python3
"""The UI: its pictures under assets/data (panels, buttons, icons, the HUD, the world map, the unlocks', perks'
and trophies' icons, the controller art of the input hints, the editor's few pictures), the UI files that
follow the game's data (the world map's level buttons, the monster encyclopedia's rows, one per entry of
monsterpedia.xml) and the English language file (data-en), every text the UI files and the campaign show.

The other UI files (ui/*.xml) are written by hand; see content/pipeline/README.md.

Usage: make_ui.py [--out DIR]   (see content_common.py)
"""
import math
import os
import random
import re
import sys

import content_common
from content_common import (_clamp01, _mix, light_falloff, pointer, read_bytes, read_text, write_bms, write_bytes,
                            write_png, write_text)


# --- Shapes with soft edges ---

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


# --- Menus, HUD and world map ---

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
    # The editors' nine-patch slider frame (the value bars are among the HUD's pictures).
    write_png("ui/gfx/slider.png", 48, 24, framed_box(24, 10, 2, NIGHT, NIGHT_DEEP, EMBER, width=48), alpha=True)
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


SLIDER_SIZE = (320, 24)
SLIDER_INSET = 4


def inset_bar(w, h, inset, fill):
    """A solid rounded bar that fills a w x h frame of bar() inside its edge, inset pixels from every side."""
    inner = bar(w - 2 * inset, h - 2 * inset, fill, None)

    def pixel(x, y):
        if inset <= x < w - inset and inset <= y < h - inset:
            return inner(x - inset, y - inset)
        return (0, 0, 0, 0)

    return pixel


def diamond(size, colour, edge):
    def pixel(x, y):
        d = abs(x + 0.5 - size / 2) / (size * 0.32) + abs(y + 0.5 - size / 2) / (size * 0.48) - 1
        if d > 0.04:
            return (0, 0, 0, 0)
        return colour if d < -0.18 else edge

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


def hud_images():
    white = (255, 255, 255, 255)
    write_png("ui/gfx/bracket.png", 32, 32,
              lambda x, y: EMBER_LIGHT if (x < 5 or y < 5) and x < 24 and y < 24 else (0, 0, 0, 0), alpha=True)
    # The value bars (the options' sliders, the level bar, the level-ended cards' progress): one frame and
    # fills of its size that sit inside its edge, cut at the value from the left.
    w, h = SLIDER_SIZE
    write_png("ui/gfx/slider-panel.png", w, h, bar(w, h, None, EMBER, False), alpha=True)
    write_png("ui/gfx/slider-full.png", w, h, inset_bar(w, h, SLIDER_INSET, EMBER), alpha=True)
    write_png("ui/gfx/slider-highlight.png", w, h, inset_bar(w, h, SLIDER_INSET, (255, 240, 200, 255)), alpha=True)
    write_png("ui/gfx/slider-red-full.png", w, h, inset_bar(w, h, SLIDER_INSET, (210, 40, 40, 255)), alpha=True)
    write_png("ui/gfx/xp-bar.png", 128, 12, bar(128, 12, (120, 200, 255, 255), None), alpha=True)
    # The co-op chart's bar: grey, as the chart tints each player's bars with his own colour.
    write_png("ui/gfx/statsbar.png", 128, 16, bar(128, 16, white, None), alpha=True)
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
    # The hero's pin on the map, the gamepad cursor, the boss mark and the path's texture.
    write_png("ui/gfx/avatar.png", 32, 32, disc(32, (60, 140, 220, 255), (230, 230, 240, 255), 3), alpha=True)
    write_png("ui/gfx/vcursor.png", 48, 48, ring(48, 4, (255, 255, 255, 230)), alpha=True)
    write_png("ui/gfx/danger.png", 32, 32, skull(32, (255, 90, 70, 255)), alpha=True)
    write_png("ui/gfx/line-grey.png", 4, 16,
              lambda x, y: (255, 255, 255, int(255 * max(0.0, 1 - abs(y + 0.5 - 8) / 8))), alpha=True)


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


def menu_pictures():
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
    # The selection corner of selector components, the HUD's beta badge and the editor's untranslated mark.
    write_png("ui/gfx/selector-corner.png", 16, 16,
              lambda x, y: (255, 210, 140, 255) if (x < 3 or y < 3) and x < 14 and y < 14 else (0, 0, 0, 0),
              alpha=True)
    write_png("logo/beta-logo.png", 64, 24,
              framed_box(24, 6, 2, (200, 60, 40, 230), (150, 40, 30, 230), (255, 200, 150, 255), 0.2, width=64),
              alpha=True)
    write_png("core/icon-not-localized.png", 16, 16, disc(16, (230, 60, 60, 255), (255, 255, 255, 255), 1.5),
              alpha=True)
    # Achievement and quest icons.
    for name, colour in (("level", (250, 200, 90)), ("kill", (220, 80, 70)), ("mech", (230, 140, 50)),
                         ("crystal", (120, 220, 255))):
        write_png("achievements/icons/%s.png" % name, 48, 48, emblem(48, colour), alpha=True)
    # The HUD's health bar: frame 0 the dark back, frame 1 the white fill the HUD tints.
    write_bms("ui/gfx/health-bar.bms", 32, 8, [
        lambda x, y: (20, 20, 20, 200) if 0 < x < 31 and 0 < y < 7 else (0, 0, 0, 255),
        lambda x, y: (255, 255, 255, 255) if 0 < x < 31 and 0 < y < 7 else (0, 0, 0, 0)])


# The monsters' trophies (their entries are in monsterpedia.xml): an emblem in each kind's colour.
TROPHIES = [("dagon", (150, 50, 60)), ("crab", (200, 80, 50)), ("cultist", (120, 90, 140)),
            ("giant-tentacle", (170, 110, 160)),
            ("charger", (255, 130, 30)), ("burrower", (120, 85, 50)), ("warper", (150, 70, 210)),
            ("stalker", (100, 120, 95)), ("beamer", (60, 200, 220)), ("watcher", (200, 60, 40)),
            ("spitter", (130, 210, 40)), ("bloater", (230, 210, 60)), ("mender", (235, 240, 230)),
            ("splitter", (230, 120, 40)), ("splinter", (255, 150, 60)), ("brood-mother", (220, 110, 160))]


def trophies():
    for name, colour in TROPHIES:
        write_png("ui/gfx/monsters/%s.png" % name, 64, 64, emblem(64, colour), alpha=True)


def silhouette(rects):
    def pixel(x, y):
        inside = any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in rects)
        return (235, 235, 225, 255) if inside else (0, 0, 0, 0)
    return pixel


def icon(size, colour, shape):
    """A round badge with a simple sign: 'up' an arrow, 'bolt', 'cross', 'ring', 'star'."""
    c = (size - 1) / 2.0

    def pixel(x, y):
        dx, dy = (x - c) / c, (y - c) / c
        r = (dx * dx + dy * dy) ** 0.5
        if r > 1.0:
            return (0, 0, 0, 0)
        if r > 0.86:
            return (30, 26, 22, 255)
        sign = False
        if shape == "up":
            sign = (-0.6 < dy < 0.0 and abs(dx) < (dy + 0.6) * 0.9) or (abs(dx) < 0.14 and 0.0 <= dy < 0.6)
        elif shape == "bolt":
            sign = abs(dx + dy * 0.5) < 0.14 and abs(dy) < 0.65
        elif shape == "cross":
            sign = (abs(dx) < 0.14 or abs(dy) < 0.14) and abs(dx) < 0.6 and abs(dy) < 0.6
        elif shape == "ring":
            sign = 0.35 < r < 0.55
        elif shape == "star":
            sign = abs(dx) + abs(dy) < 0.55 or (abs(dx) < 0.1 and abs(dy) < 0.7) or (abs(dy) < 0.1 and abs(dx) < 0.7)
        if sign:
            return (250, 245, 230, 255)
        shade = 1.0 - 0.35 * r
        return (int(colour[0] * shade), int(colour[1] * shade), int(colour[2] * shade), 255)
    return pixel


# The perks' icons (their scripts are in perks/): (id, colour, sign).
PERK_ICONS = [("sharp_rounds", (180, 60, 50), "up"), ("quick_trigger", (200, 150, 40), "bolt"),
              ("swift_boots", (60, 150, 90), "up"), ("thick_skin", (110, 100, 160), "cross"),
              ("deep_lore", (70, 110, 170), "star")]


def hud_pictures():
    # The blaster's own shape (a stubby emitter with fins and a grip), so that the HUD does not show a pistol.
    write_png("ui/hud-guns/blaster_silhouette.png", 64, 24,
              silhouette([(6, 5, 44, 13), (44, 7, 58, 11), (14, 3, 20, 5), (26, 3, 32, 5), (12, 13, 22, 22),
                          (24, 13, 30, 16)]), alpha=True)
    write_png("ui/hud-guns/shotgun_silhouette.png", 64, 24,
              silhouette([(4, 6, 60, 12), (4, 12, 16, 22), (30, 12, 42, 16)]), alpha=True)
    write_png("ui/hud-guns/grenade_launcher_silhouette.png", 64, 24,
              silhouette([(4, 4, 48, 14), (48, 6, 60, 12), (10, 14, 20, 22), (26, 14, 38, 20)]), alpha=True)
    for name, colour, shape in PERK_ICONS:
        write_png("perks/icons/%s.png" % name, 64, 64, icon(64, colour, shape), alpha=True)
        write_png("perks/icons/small/%s.png" % name, 24, 24, icon(24, colour, shape), alpha=True)
    write_png("abilities/icons/repulse.png", 64, 64, icon(64, (70, 120, 200), "ring"), alpha=True)
    write_png("powerups/icons/nuke.png", 64, 64, icon(64, (230, 90, 40), "star"), alpha=True)
    write_png("powerups/icons/small/nuke.png", 24, 24, icon(24, (230, 90, 40), "star"), alpha=True)


# --- The input hints' controller art, the elder sign, the editor's and the language list's pictures ---

# 5 x 7 capitals, digits, signs and arrows: every key and button label.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    "-": [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    "*": [".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."],
    ";": [".....", "..#..", ".....", ".....", "..#..", "..#..", ".#..."],
    "<": ["...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."],
    ">": [".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."],
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    "[": [".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."],
    "]": [".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."],
    "\\": [".....", "#....", ".#...", "..#..", "...#.", "....#", "....."],
    "~": [".....", ".....", ".#...", "#.#.#", "...#.", ".....", "....."],
    "'": ["..#..", "..#..", ".#...", ".....", ".....", ".....", "....."],
    # Arrows: left, up, right, down.
    "\u2190": [".....", "..#..", ".#...", "#####", ".#...", "..#..", "....."],
    "\u2191": ["..#..", ".###.", "#.#.#", "..#..", "..#..", "..#..", "..#.."],
    "\u2192": [".....", "..#..", "...#.", "#####", "...#.", "..#..", "....."],
    "\u2193": ["..#..", "..#..", "..#..", "..#..", "#.#.#", ".###.", "..#.."],
}


# The key art the input hints name, by the file's key name: every key an action can be bound to.
KEY_LABELS = {
    "Backspace": "BKSP", "Tab": "TAB", "Enter": "ENTER", "Shift": "SHIFT", "Ctrl": "CTRL", "Alt": "ALT",
    "ALT": "ALT", "Esc": "ESC", "Page_Up": "PGUP", "End": "END", "Home": "HOME",
    "Arrow_Left": "\u2190", "Arrow_Up": "\u2191", "Arrow_Right": "\u2192", "Arrow_Down": "\u2193",
    "Plus": "+", "Del": "DEL", "Semicolon": ";", "Mark_Left": "<", "Mark_Right": ">", "Question": "?",
    "Bracket_Left": "[", "Slash": "\\", "Bracket_Right": "]", "Tilda": "~", "Num_Lock": "NUM",
    "Quote": "'", "Asterisk": "*", "Minus": "-",
}
KEY_LABELS.update({c: c for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"})


# The gamepad's buttons beyond the face buttons, shoulders and triggers.
PAD_LABELS = {
    "right-shoulder": "RB", "button-dpad-up": "\u2191", "button-dpad-down": "\u2193",
    "button-dpad-left": "\u2190", "button-dpad-right": "\u2192", "left-stick": "LS", "right-stick": "RS",
    "left-stick-press": "L3", "right-stick-press": "R3", "button-start": "START", "button-back": "BACK",
}


KEY_TOP = (70, 66, 74, 255)
KEY_BOTTOM = (34, 32, 40, 255)
KEY_EDGE = (220, 210, 196, 255)
LABEL = (255, 244, 226, 255)
PAD_TOP = (60, 60, 68, 255)
PAD_BOTTOM = (26, 26, 32, 255)


def label(text, width, height, scale, colour):
    """pixel(x, y) -> colour or None: text drawn from GLYPHS, centred, each glyph pixel scale x scale."""
    glyph_w = 5 * scale
    gap = scale
    total = len(text) * glyph_w + (len(text) - 1) * gap
    x0 = (width - total) // 2
    y0 = (height - 7 * scale) // 2

    def pixel(x, y):
        gx, gy = x - x0, y - y0
        if gx < 0 or gy < 0 or gy >= 7 * scale or gx >= total:
            return None
        index, within = divmod(gx, glyph_w + gap)
        if within >= glyph_w:
            return None
        row = GLYPHS[text[index]][gy // scale]
        return colour if row[within // scale] == "#" else None

    return pixel


def over(base, top):
    """Draws top's pixels (None where it leaves the base) over base."""
    def pixel(x, y):
        colour = top(x, y)
        return colour if colour is not None else base(x, y)

    return pixel


def key(text, width, height=32, scale=2):
    cap = framed_box(height, 6, 2, KEY_TOP, KEY_BOTTOM, KEY_EDGE, shade=0.25, width=width)
    return over(cap, label(text, width, height, scale, LABEL))


def space_key(width, height=32):
    cap = framed_box(height, 6, 2, KEY_TOP, KEY_BOTTOM, KEY_EDGE, shade=0.25, width=width)

    def bracket(x, y):
        # A space mark: a bar with two short upright ends.
        left, right = width * 0.25, width * 0.75
        on_bar = left <= x <= right and 19 <= y <= 20
        on_end = (left <= x <= left + 1 or right - 1 <= x <= right) and 14 <= y <= 20
        return LABEL if on_bar or on_end else None

    return over(cap, bracket)


def gamepad_button(text, width, height, radius):
    """The shoulder and trigger buttons: rounded bars in the face buttons' white outline."""
    cap = framed_box(height, radius, 2, PAD_TOP, PAD_BOTTOM, (255, 255, 255, 255), shade=0.2, width=width)
    return over(cap, label(text, width, height, 2, LABEL))


def mouse(size, left):
    """A mouse seen from above, the pressed button lit in ember."""
    body_w, body_h = size * 0.62, size * 0.9
    cx, cy = size / 2, size / 2

    def pixel(x, y):
        px, py = x + 0.5 - cx, y + 0.5 - cy
        # An ellipse for the body.
        r = ((px / (body_w / 2)) ** 2 + (py / (body_h / 2)) ** 2) ** 0.5
        d = (r - 1.0) * min(body_w, body_h) / 2
        coverage = _clamp01(0.5 - d)
        if coverage <= 0.0:
            return (0, 0, 0, 0)
        inside = _clamp01(-d - 1.5)
        colour = KEY_TOP
        button_row = py < -body_h * 0.08
        if button_row and abs(px) > 0.8:
            lit = left is not None and (px < 0 if left else px > 0)
            if lit:
                colour = EMBER_LIGHT
        if abs(px) <= 0.8 and button_row or abs(py + body_h * 0.08) <= 0.6:
            colour = KEY_EDGE
        colour = _mix(KEY_EDGE, colour, inside)
        return colour[:3] + (int(colour[3] * coverage),)

    return pixel


def elder_sign(size):
    """A five-armed star inside a ring, an eye at its heart: green-grey stone with a pale glow."""
    stone = (118, 160, 120, 255)
    edge = (210, 236, 200, 255)
    eye = (250, 236, 150, 255)

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        r = (dx * dx + dy * dy) ** 0.5 / (size / 2)
        a = math.atan2(dy, dx) + math.pi / 2
        arm = 0.3 + 0.6 * ((math.cos(5 * a) + 1) / 2) ** 3
        ring_d = abs(r - 0.92) * size / 2 - 1.5
        if r < 0.16:
            return eye
        if r < 0.2:
            return edge
        star_d = (r - arm) * size / 2
        if star_d < -1.5:
            return stone
        if star_d < 0.5:
            return edge[:3] + (int(255 * _clamp01(0.5 - star_d)),)
        if ring_d < 0.5:
            return edge[:3] + (int(220 * _clamp01(0.5 - ring_d)),)
        return (0, 0, 0, 0)

    return pixel


def controller_art():
    write_png("controller-art/gamepad/left-shoulder.png", 48, 32, gamepad_button("LB", 48, 32, 8), alpha=True)
    write_png("controller-art/gamepad/left-trigger.png", 48, 32, gamepad_button("LT", 48, 32, 12), alpha=True)
    write_png("controller-art/gamepad/right-trigger.png", 48, 32, gamepad_button("RT", 48, 32, 12), alpha=True)
    for name, text in PAD_LABELS.items():
        width = max(48, 12 * len(text) + 14)
        write_png("controller-art/gamepad/%s.png" % name, width, 32, gamepad_button(text, width, 32, 8), alpha=True)
    for name, text in KEY_LABELS.items():
        # A cap as wide as its label: 12 pixels a glyph and a margin, at least square.
        width = max(32, 12 * len(text) + 14)
        write_png("controller-art/wasdmouse/button-%s.png" % name, width, 32, key(text, width), alpha=True)
    write_png("controller-art/wasdmouse/button-Space.png", 96, 32, space_key(96), alpha=True)
    write_png("controller-art/wasdmouse/mouse-left.png", 32, 32, mouse(32, True), alpha=True)
    write_png("controller-art/wasdmouse/mouse-right.png", 32, 32, mouse(32, False), alpha=True)
    write_png("controller-art/wasdmouse/mouse.png", 32, 32, mouse(32, None), alpha=True)
    write_png("controller-art/wasdmouse/button-wasd.png", 64, 32, key("WASD", 64), alpha=True)


def decal_tab(size):
    """A square sticker with a folded corner, in the line style of the stage editor's other tabs."""
    def pixel(x, y):
        fold = x + (size - 1 - y) > size * 3 // 2
        inside = 5 <= x < size - 5 and 5 <= y < size - 5 and not fold
        edge = inside and (x in (5, size - 6) or y in (5, size - 6) or x + (size - 1 - y) == size * 3 // 2)
        if edge:
            return (230, 226, 216, 255)
        if inside:
            return (150, 146, 140, 200)
        return (0, 0, 0, 0)
    return pixel


def english_flag(width, height):
    """The language list's picture for English: a red cross edged in white on blue, with both diagonals."""
    def pixel(x, y):
        cx, cy = x - width / 2, y - height / 2
        diagonal = min(abs(cx * height - cy * width), abs(cx * height + cy * width)) / max(width, height)
        if abs(cx) < height * 0.1 or abs(cy) < height * 0.1:
            return (200, 30, 40)
        if abs(cx) < height * 0.17 or abs(cy) < height * 0.17 or diagonal < height * 0.06:
            return (240, 240, 240)
        return (20, 40, 110)
    return pixel


def editor_and_language_pictures():
    write_png("editor/ui/gfx/tab-decals.png", 32, 32, decal_tab(32), alpha=True)
    # The text fields' caret: a thin upright bar.
    write_png("editor/ui/gfx/caret.png", 2, 16, lambda x, y: (255, 255, 255, 230), alpha=True)
    write_png("localization/en.png", 160, 96, english_flag(160, 96))
    # The display options' mark on the chosen resolution: the check boxes' own mark.
    write_bytes("editor/ui/gfx/checkbox-marker.png", read_bytes("ui/gfx/checkbox-mark.png"))
    write_png("ui/gfx/elder_sign.png", 64, 64, elder_sign(64), alpha=True)


# --- UI files ---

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
    n.append(node("lens_base_parent", "MARKER", "DefaultMarker", None, position__x="0.5", position__y="0.5",
                  active="false"))
    n.append(node("lens_image", "IMAGE", "DefaultImage", "lens_base_parent", visible="false", active="false",
                  scale="1.6", image__bitmap="stages/preview/eldritch-land.png"))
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
    # Achievement banners run across the map on this line, under the title and the close button and over the
    # top row of levels, not across the bottom panel's buttons.
    n.append(node("achievement_banner", "MARKER", "DefaultMarker", None, position__x="0.5", position__y="0.145",
                  align="VCENTER,HCENTER", visible="false", active="false", marker__area_width="16",
                  marker__area_height="16"))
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

    book = read_text("monsterpedia.xml")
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
    # Two columns take the panel's whole height: each row holds a name over a two-line description.
    top = 0.2 if columns == 1 else 0.13
    step = min(0.16, 0.62 / max(1, per_column)) if columns == 1 else 0.75 / max(1, per_column)
    height = int(step * 600 - 8) if columns == 1 else int(step * 720 - 2)
    width = 900 if columns == 1 else 540
    text = [
        '<?xml version="1.0" encoding="iso-8859-1"?>',
        "<root>",
        '\t<array id="COMPONENTS">',
        node("dim", "RECTANGLE", "ScreenCover", color="0,0,0,0.8"),
        # A panel under the rows, so that the world map's own title does not show through.
        node("frame", "NINEPATCH", "Panel", position__x="0.5", position__y="0.5",
             ninepatch__rectangle_width="1000" if columns == 1 else "1160",
             ninepatch__rectangle_height="640" if columns == 1 else "680"),
        node("title", "TEXTBOX", "TitleText", position__x="0.5", position__y="0.1", textbox__text="Monsters"),
    ]
    for i, (ident, title, desc, icon) in enumerate(monsters):
        row = "monster_%d" % i
        column, line = divmod(i, per_column)
        x = 0.5 if columns == 1 else (0.285 if column == 0 else 0.715)
        text.append(node(row, "NINEPATCH", "QuillonNinePatchSimple", position__x="%.3f" % x,
                         position__y="%.3f" % (top + step * line + step / 2), ninepatch__rectangle_width=str(width),
                         ninepatch__rectangle_height=str(height)))
        text.append(node("monster_icon_%d" % i, "IMAGE", "DefaultImage", row,
                         position__x="-0.38" if columns == 1 else "-0.42", position__y="0",
                         scale="0.5" if columns == 1 else "0.3", image__bitmap=icon))
        # Offsets are fractions of the row's height: the name above the middle, the description below it.
        text.append(node("monster_title_%d" % i, "TEXTBOX", "BodyText", row,
                         position__x="-0.3" if columns == 1 else "-0.34",
                         position__y="-0.22" if columns == 1 else "-0.26",
                         align="VCENTER", textbox__text_align="VCENTER", textbox__text=title))
        text.append(node("monster_desc_%d" % i, "TEXTBOX", "SmallText", row,
                         position__x="-0.3" if columns == 1 else "-0.34",
                         position__y="0.2" if columns == 1 else "0.23", align="VCENTER", textbox__text_align="VCENTER",
                         textbox__textbox_width="600" if columns == 1 else "330", textbox__text=desc))
        text.append(node("show_" + ident, "BUTTON", "SmallSquareButton", row,
                         position__x="0.36" if columns == 1 else "0.38", position__y="0",
                         button__text="On map"))
    text.append(node("hide_marks", "BUTTON", "MenuButton", position__x="0.5",
                     position__y="0.9" if columns == 1 else "0.935",
                     button__ninepatch_width="260", button__ninepatch_height="52", button__text="Clear the map"))
    text.append(node("Close", "BUTTON", "RoundButton", position__x="0.95", position__y="0.08", scale="0.8",
                     button__bm_icon="ui/gfx/icon-close.png"))
    text += ["\t</array>", "</root>", ""]
    write_text("ui/Monsterpedia.xml", "\n".join(text))


# The campaign's files, whose level titles the language file holds.
CAMPAIGN_FILES = ["meta-game/tutorial.xml", "meta-game/chapter1.xml", "meta-game/chapter2.xml",
                  "meta-game/chapter3.xml", "meta-game/chapter4.xml"]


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
    # The co-op slots' texts once the keyboard player holds a slot, and once a player accepted.
    "Gamepad: press A to join.", "Ready",
    # The controls screen's binding while it waits for the new key.
    "Press a key or button", "Press a button",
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

    # The UI files of assets/data, and of the output folder (its generated ones).
    names = set(os.listdir(os.path.join(content_common.ROOT, "ui")))
    if os.path.isdir(os.path.join(content_common.OUT, "ui")):
        names |= set(os.listdir(os.path.join(content_common.OUT, "ui")))
    for name in sorted(names):
        if not name.endswith(".xml"):
            continue
        for block in re.findall(r"<node\b(.*?)/>", read_text("ui/" + name), re.S):
            if 'localize="false"' in block:
                continue
            for text in re.findall(r'\b(?:textbox|button|checkbox)\.text="([^"]*)"', block):
                add(text)
    # The campaign's level titles, in the order of its files.
    for chapter in CAMPAIGN_FILES:
        for title in re.findall(r'<node id="title" value="([^"]*)"', read_text(chapter)):
            add(title)
    for text in CODE_TEXTS:
        add(text)
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="STRINGS">']
    for text in texts:
        quoted = text.replace("\\", "\\\\").replace('"', '\\"')
        lines.append('\t\t<node id="%s" to="%s"/>' % (quoted, quoted))
    lines += ["\t</array>", "</root>", ""]
    write_text("../data-en/language.xml", "\n".join(lines))


if __name__ == "__main__":
    # The language file comes last: it gathers the texts of every UI file, the generated ones too.
    content_common.run(sys.argv[1:], ui_images, hud_images, world_map_images, hud_icons, menu_pictures, trophies,
                       hud_pictures, controller_art, editor_and_language_pictures, world_map_ui, monsterpedia_ui,
                       english_texts)
