#!/usr/bin/env python3
"""The last pictures the game asks for, after make_content.py, make_content_extra.py and make_content_more.py:

- the controller art of the input hints: the gamepad's shoulder, trigger, pad, stick, start and back buttons
  beside its face buttons, a cap for every keyboard key an action can be bound to, and the mouse buttons;
- the elder sign shown beside the planes' sign counts;
- the default actor types the behaviours fall back on (the whirlwind, the beam and the piggy), the
  co-op players' character files and the decal tab of the actor type editor.

Run from anywhere.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content import EMBER_LIGHT, _clamp01, _mix, framed_box, write_png, write_text  # noqa: E402
from make_content_extra import MONSTER_FLAGS, actor_type, attributes, melee, projectile  # noqa: E402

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


def default_actor_types():
    """The types the behaviours name when a stage gives them none."""
    actor_type("actors/monsters/piggy.xml", "Piggy", "MONSTER",
               attributes(MONSTER_FLAGS, "ENEMIES", hp=15, mass=30, speed=190, accel=1400, damage=4, range_=28,
                          turn=9, radius=22, aggro=800, scale=0.8, effect_on_death="effects/death-piggy.xml",
                          material="hide"),
               "models/monsters/crab.xml", "Monster", ("SeekEnemies", "ChaseTarget", "MeleeAttack"),
               (melee(0.35),), (("monster_type", "STRING", "piggy"), ("experience", "FLOAT", "40")),
               collider=("CYLINDER", 12, -24))
    projectile("actors/projectiles/beam.xml", "Beam", "laser", 6, 500, 1500, 4, "ELECTRIC")
    actor_type("actors/props/whirlwind.xml", "Whirlwind", "",
               attributes("FRIEND_OR_FOE", "ENEMIES", hp=1, mass=1, gravity=0, damping=0, radius=0),
               "models/projectiles/lightning-ball.xml", "Behavioral", ("Whirlwind",),
               (("idle", (("wrap_mode", "LOOP"), ("play_on_create", "true"),
                          ("forced_animation_length_in_seconds", "1"))),),
               collider=("CYLINDER", 30, -60), casts_shadow=False, shadow=(1.2, 0.3))


def piggy_entry():
    """The piggy's encyclopedia entry, in the crab's pictures; the encyclopedia's UI is made from the book."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "data", "monsterpedia.xml")
    with open(path) as source:
        book = source.read()
    if '<array id="piggy">' not in book:
        entry = ('\t<array id="piggy">\n\t\t<node id="base" value="40" />\n'
                 '\t\t<node id="title" value="Piggy" />\n'
                 '\t\t<node id="desc" value="A squealing runt a spawner sends when it is told of nothing worse." />\n'
                 '\t\t<node id="icon" value="ui/gfx/monsters/crab.png" />\n'
                 '\t\t<node id="actor" value="actors/monsters/piggy.xml" />\n'
                 '\t\t<node id="model" value="models/monsters/crab.xml" />\n'
                 '\t\t<node id="animation" value="melee_attack" />\n'
                 '\t\t<node id="model_scale" value="1.2" />\n\t</array>\n')
        book = book.replace("</root>", entry + "</root>", 1)
        write_text("monsterpedia.xml", book)
    from make_content import monsterpedia_ui
    monsterpedia_ui()


def coop_characters():
    """Each co-op slot plays the hero's own character; the slot's colour tells the players apart."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "data", "characters",
                           "quillon.xml")) as source:
        text = source.read()
    for slot in range(1, 5):
        write_text("characters/quillon-coop-%d.xml" % slot, text)


if __name__ == "__main__":
    controller_art()
    default_actor_types()
    piggy_entry()
    coop_characters()
    write_png("editor/ui/gfx/tab-decals.png", 32, 32, decal_tab(32), alpha=True)
    write_png("localization/en.png", 160, 96, english_flag(160, 96))
    # The display options' mark on the chosen resolution: the check boxes' own mark.
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "data", "ui", "gfx",
                           "checkbox-mark.png"), "rb") as source:
        mark = source.read()
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "data", "editor", "ui",
                           "gfx", "checkbox-marker.png"), "wb") as out:
        out.write(mark)
    write_png("ui/gfx/elder_sign.png", 64, 64, elder_sign(64), alpha=True)
