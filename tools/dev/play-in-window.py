#!/usr/bin/python3
"""Plays the campaign in a real window the way a player does: it reads the screen, moves with W, A, S and D,
aims with the mouse, holds the left button to fire, takes a level-up gadget (with Tab and 1, or with clicks on
"LEVEL UP!" and on a gadget's card, or each way in turn), and goes on from each level's summary (Continue after a win, Retry after a loss, Play on the world map).

It needs an X display with the game already at the start of a level (e.g. Play pressed on a fresh profile),
and Debian's python3-numpy and python3-xlib (apt-get install python3-numpy python3-xlib imagemagick).
    DISPLAY=:77 tools/dev/play-in-window.py --levels 8 --out shots/
writes a screenshot every 10 s of play and one of each level's summary into the folder, and a line per level
to standard output: won or lost (read from the summary's buttons: Continue alone after a win, Retry and
Leave after a loss), the seconds played and the gadgets taken, and how. The player is simple: it finds the
hero by his blue, monsters by warm colours (red, orange, pink), keeps away from the crowd, the spawners (violet
diamonds) and the walls, and uses the ability when a monster comes close. It is meant to show what a player
sees, not to measure difficulty; the win-rate tests do that."""
import argparse
import math
import os
import subprocess
import sys
import time

import numpy as np
from Xlib import X, XK, display
from Xlib.ext import xtest

W, H = 1280, 720

parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
parser.add_argument("--levels", type=int, default=8, help="how many levels to play (retries count)")
parser.add_argument("--out", default="play-shots", help="folder for the screenshots")
parser.add_argument("--perk-by", choices=["key", "mouse", "turns"], default="turns",
                    help="how a level-up gadget is taken: Tab and 1, two clicks, or each way in turn")
parser.add_argument("--level-time", type=float, default=330.0, help="longest play of one level, seconds")
args = parser.parse_args()
os.makedirs(args.out, exist_ok=True)

dpy = display.Display()
root = dpy.screen().root
KEYS = {k: dpy.keysym_to_keycode(ord(k)) for k in "wasd1"}
TAB = dpy.keysym_to_keycode(XK.string_to_keysym("Tab"))
held = set()


def shot(name):
    subprocess.run(["import", "-window", "root", os.path.join(args.out, name + ".png")], check=False)


def grab():
    raw = root.get_image(0, 0, W, H, X.ZPixmap, 0xFFFFFFFF).data
    a = np.frombuffer(raw, dtype=np.uint8).reshape(H, W, 4)
    return a[:, :, 2].astype(np.int16), a[:, :, 1].astype(np.int16), a[:, :, 0].astype(np.int16)


def tap(code):
    xtest.fake_input(dpy, X.KeyPress, code)
    dpy.sync()
    time.sleep(0.12)
    xtest.fake_input(dpy, X.KeyRelease, code)
    dpy.sync()


def set_keys(want):
    for k in "wasd":
        if k in want and k not in held:
            xtest.fake_input(dpy, X.KeyPress, KEYS[k])
            held.add(k)
        elif k not in want and k in held:
            xtest.fake_input(dpy, X.KeyRelease, KEYS[k])
            held.discard(k)
    dpy.sync()


def point(x, y):
    xtest.fake_input(dpy, X.MotionNotify, x=int(x), y=int(y))
    dpy.sync()


def fire(down):
    xtest.fake_input(dpy, X.ButtonPress if down else X.ButtonRelease, 1)
    dpy.sync()


def press(button, down):
    xtest.fake_input(dpy, X.ButtonPress if down else X.ButtonRelease, button)
    dpy.sync()


def click(x, y):
    # The pointer rests on the button for a few frames first, as a hand's does.
    point(x, y)
    time.sleep(0.3)
    fire(True)
    time.sleep(0.15)
    fire(False)


def find(r, g, b):
    """The hero's place on the screen (or None) and the monsters' pixels."""
    sat = np.maximum(np.maximum(r, g), b) - np.minimum(np.minimum(r, g), b)
    hero = (b > 150) & (b > r + 80) & (b > g + 40) & (r < 90)
    hero[:150, :320] = False  # the weapon and ability icons
    hero[:60, :] = False
    hero[H - 40:, :] = False
    warm = (sat > 70) & (r > g + 50) & (r > b + 30) & ~((g > 150) & (r > 180))  # not the yellow bullets
    ys, xs = np.nonzero(hero)
    place = None
    if len(xs) > 30:
        # The densest 40-pixel cell is the hero; crystals and icons are small.
        cells = np.zeros((H // 40 + 1, W // 40 + 1), dtype=np.int32)
        np.add.at(cells, (ys // 40, xs // 40), 1)
        cy, cx = np.unravel_index(int(np.argmax(cells)), cells.shape)
        near = (abs(xs - (cx * 40 + 20)) < 50) & (abs(ys - (cy * 40 + 20)) < 50)
        if near.sum() > 30:
            place = (float(np.median(xs[near])), float(np.median(ys[near])))
    # A monster is a blob: a warm pixel counts where its neighbours 3 pixels right, down and across are warm
    # too, so the thin glowing cracks and sparks of a forge floor are not taken for monsters.
    grid = warm[50:H - 30:3, ::3]
    grid = grid[:-1, :-1] & grid[1:, :-1] & grid[:-1, 1:] & grid[1:, 1:]
    ys, xs = np.nonzero(grid)
    monsters = np.stack([xs * 3, ys * 3 + 50], axis=1) if len(xs) else np.zeros((0, 2))
    # The spawners: violet diamonds where the monsters come out, best kept away from.
    violet = (b > 90) & (r > 50) & (g < 40) & (b > r + 20)
    violet[:60, :] = False
    cells = violet.reshape(H // 80, 80, W // 80, 80).sum(axis=(1, 3))
    spawners = [((cx + 0.5) * 80, (cy + 0.5) * 80) for cy, cx in zip(*np.nonzero(cells > 200))]
    return place, monsters, spawners


def summary_up(r, g, b):
    """The level's summary is up: its orange frame's left edge stands on black from top to bottom."""
    rows = slice(100, 600, 25)
    edge = (r[rows, 121] > 180) & (g[rows, 121] > 70) & (g[rows, 121] < 130) & (b[rows, 121] < 50)
    outside = (r[rows, 116] < 20) & (g[rows, 116] < 20) & (b[rows, 116] < 20)
    return bool(edge.all() and outside.all())


def summary_result(r, g, b):
    """"won" when the summary's only button is Continue in the middle, "lost" when Retry stands on the left
    (its frame's left edge), else "?"."""
    def frame_at(x):
        return r[633, x] > 150 and 50 < g[633, x] < 110 and b[633, x] < 40
    if frame_at(342):
        return "lost"
    if frame_at(532):
        return "won"
    return "?"


taken = 0  # gadgets taken over the whole play


def play_level(tag):
    """Plays until the level's summary is up (the level ended) or the time is up."""
    global taken
    start = time.time()
    shots = 0
    summary = 0
    perks = []
    phase = 0.0
    ability_at = -10.0
    fire(True)
    while time.time() - start < args.level_time:
        t = time.time() - start
        r, g, b = grab()
        summary = summary + 1 if summary_up(r, g, b) else 0
        if summary >= 3:
            break
        if t >= shots * 10:
            shot("%s-%02d" % (tag, shots))
            shots += 1
        # "LEVEL UP!" under the wave bar: open the choice and take a gadget, by key or by mouse.
        yellow = (r[80:100, 600:740] > 200) & (g[80:100, 600:740] > 150) & (b[80:100, 600:740] < 90)
        # Its words from "LE" to "UP!", not the first hint's arrow, which points at the bar in the middle.
        if yellow.sum() > 150 and yellow[:, 12:32].sum() > 40 and yellow[:, 95:122].sum() > 40:
            set_keys(set())
            by_mouse = args.perk_by == "mouse" or (args.perk_by == "turns" and taken % 2 == 0)
            if by_mouse:
                fire(False)
                click(668, 88)  # the words "LEVEL UP!"
            else:
                tap(TAB)
            time.sleep(0.8)
            shot("%s-perk%d-%s" % (tag, len(perks), "mouse" if by_mouse else "key"))
            if by_mouse:
                click(320 + 320 * (taken % 3), 370)  # a gadget's card
                time.sleep(0.3)
                fire(True)
            else:
                tap(KEYS["1"])
            time.sleep(0.8)
            shot("%s-perk%d-taken" % (tag, len(perks)))
            perks.append("mouse" if by_mouse else "key")
            taken += 1
            time.sleep(0.5)
            continue
        hero, monsters, spawners = find(r, g, b)
        if hero is None:
            # Riding the mech (little of the hero's blue shows) or hidden in a crowd: the camera keeps him
            # near the middle of the screen.
            hero = (W / 2, H / 2)
        hx, hy = hero
        vx, vy = 0.0, 0.0
        if len(monsters):
            d = np.hypot(monsters[:, 0] - hx, monsters[:, 1] - hy)
            keep = d > 60  # the hero's own muzzle flash, hurt ring or mech
            monsters, d = monsters[keep], d[keep]
        if len(monsters):
            i = int(np.argmin(d))
            point(monsters[i, 0], monsters[i, 1])
            # A monster at arm's length: the ability (the right button), once its charge could be back.
            if d[i] < 110 and t - ability_at > 4.0:
                press(3, True)
                time.sleep(0.08)
                press(3, False)
                ability_at = t
            near = d < 260
            if near.any():
                w = 1.0 / np.maximum(d[near], 20) ** 2
                ax = float(np.sum((hx - monsters[near, 0]) * w))
                ay = float(np.sum((hy - monsters[near, 1]) * w))
                n = math.hypot(ax, ay) or 1.0
                ax, ay = ax / n, ay / n
                vx, vy = ax - 0.6 * ay, ay + 0.6 * ax  # away from the crowd and a little round it
        else:
            phase += 0.05
            point(hx + 200 * math.cos(phase * 3), hy + 200 * math.sin(phase * 3))
        if vx == 0 and vy == 0:
            phase += 0.03
            vx, vy = math.cos(phase), math.sin(phase)
        for sx, sy in spawners:
            ds = math.hypot(hx - sx, hy - sy)
            if 1 < ds < 220:
                vx += 1.5 * (hx - sx) / ds
                vy += 1.5 * (hy - sy) / ds
        # The camera stops at the arena's edge, so a hero far from the middle of the screen is near a wall.
        ex, ey = (W / 2 - hx) / (W / 2), (H / 2 - hy) / (H / 2)
        if abs(ex) > 0.25:
            vx += 4.0 * ex
        if abs(ey) > 0.25:
            vy += 4.0 * ey
        want = set()
        if vx > 0.3:
            want.add("d")
        if vx < -0.3:
            want.add("a")
        if vy > 0.3:
            want.add("s")
        if vy < -0.3:
            want.add("w")
        set_keys(want)
        time.sleep(0.03)
    set_keys(set())
    fire(False)
    return time.time() - start, perks, summary >= 3


for level in range(1, args.levels + 1):
    tag = "level%02d" % level
    seconds, perks, ended = play_level(tag)
    time.sleep(4)
    # The summary's cards wait for a click each; then its buttons come.
    result = "?"
    for _ in range(6):
        click(640, 400)
        time.sleep(2)
        result = summary_result(*grab())
        if result != "?":
            break
    shot(tag + "-summary")
    print("%s: %s, played %.0f s, %d gadget(s) taken%s, %s" % (
        tag, result, seconds, len(perks), (" (" + ", ".join(perks) + ")") if perks else "",
        "ended" if ended else "time up"), flush=True)
    if result == "lost":
        click(448, 629)  # Retry
        time.sleep(10)
    else:
        click(640, 630)  # Continue
        time.sleep(6)
        click(1083, 669)  # Play on the world map
        time.sleep(10)
sys.exit(0)
