#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/data/sfx (16-bit mono PCM WAV at 22050 Hz).

Each sound is one entry of SOUNDS: its layers are summed, the sum is scaled so that its peak reaches the
entry's level (below full scale, so nothing clips), and the last milliseconds fade to silence. A layer is
an oscillator ("sine", "triangle", "square", "saw") or "noise", with:
  at, length     start and length in seconds
  f0, f1         frequency at the start and at the end (Hz), swept exponentially
  attack, decay  a linear attack, then an exponential fall with that time constant (seconds)
  gain           the layer's share of the mix
  lowpass, highpass  one-pole filter corner frequencies (Hz), for noise and harsh waves
  vibrato        (rate Hz, depth as a frequency ratio)
  repeat         (count, spacing seconds): the layer sounds that many times
Only the standard library is used; the output depends on nothing but this table (noise has fixed seeds).

Usage: make_sounds.py [--out DIR]   (DIR defaults to assets/data; the files go under DIR/sfx)
"""
import math
import os
import random
import struct
import sys

RATE = 22050
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "data")


def L(wave, length, f0=440.0, f1=None, at=0.0, attack=0.003, decay=None, gain=1.0, lowpass=None,
      highpass=None, vibrato=None, repeat=None, seed=1):
    return dict(wave=wave, length=length, f0=f0, f1=f0 if f1 is None else f1, at=at, attack=attack,
                decay=decay, gain=gain, lowpass=lowpass, highpass=highpass, vibrato=vibrato, repeat=repeat,
                seed=seed)


def notes(wave, freqs, step, length, gain=1.0, decay=None, at=0.0, lowpass=None):
    """An arpeggio: one layer per note, step seconds apart."""
    return [L(wave, length, f, at=at + i * step, decay=decay or length / 3, gain=gain, lowpass=lowpass)
            for i, f in enumerate(freqs)]


# name (under sfx/, no extension): (peak level, total seconds or None for the layers' end, layers)
# Levels: a fight plays many at once (a mech's two guns land a dozen hits a second), and the mix is their sum.
# The frequent ones (shots of the fast guns, hits, the mech's own hit) stay low, so that a crowd of them and a
# death or two over the music still stay below full scale; deaths and events stand above them.
SOUNDS = {
    # --- Weapons: the loop of a weapon plays while it fires, one shot per loop, so its length is the
    # weapon's shot interval. ---
    "weapons/blaster-loop": (0.4, 0.15, [
        L("square", 0.07, 1500, 420, decay=0.02, gain=0.5, lowpass=5000),
        L("sine", 0.09, 900, 220, decay=0.03, gain=0.8),
        L("noise", 0.03, decay=0.008, gain=0.35, highpass=2000, seed=11)]),
    "weapons/shotgun-loop": (0.55, 0.6, [
        L("noise", 0.35, decay=0.07, gain=1.0, lowpass=2500, seed=12),
        L("sine", 0.25, 150, 55, decay=0.06, gain=0.9),
        L("noise", 0.05, at=0.32, decay=0.01, gain=0.25, highpass=3000, seed=13),
        L("square", 0.04, 700, 600, at=0.36, decay=0.012, gain=0.15, lowpass=3000)]),
    "weapons/grenade-loop": (0.6, 0.9, [
        L("sine", 0.18, 260, 90, decay=0.05, gain=1.0),
        L("noise", 0.14, decay=0.03, gain=0.5, lowpass=1200, seed=14),
        L("triangle", 0.12, 420, 700, at=0.05, decay=0.04, gain=0.3)]),
    "weapons/minigun-loop": (0.35, 0.12, [
        L("noise", 0.06, decay=0.015, gain=0.8, lowpass=3500, highpass=300, seed=15),
        L("square", 0.05, 320, 140, decay=0.015, gain=0.35, lowpass=2500)]),
    "weapons/minigun-loop-r": (0.35, 0.12, [
        L("noise", 0.06, at=0.06, decay=0.015, gain=0.8, lowpass=3200, highpass=300, seed=16),
        L("square", 0.05, 300, 130, at=0.06, decay=0.015, gain=0.35, lowpass=2500)]),
    "weapons/death-ray-loop": (0.45, 0.32, [
        L("saw", 0.32, 180, 180, attack=0.0, decay=10, gain=0.5, lowpass=1800, vibrato=(12.5, 0.04)),
        L("sine", 0.32, 720, 720, attack=0.0, decay=10, gain=0.3, vibrato=(25, 0.02)),
        L("noise", 0.03, decay=0.01, gain=0.2, highpass=2500, repeat=(4, 0.08), seed=17)]),
    # --- Hits: the target's physics material reacts to a shot. ---
    "hits/dagon": (0.3, None, [
        L("noise", 0.09, decay=0.025, gain=0.7, lowpass=1400, seed=21),
        L("sine", 0.1, 210, 120, decay=0.03, gain=0.8)]),
    "hits/crab": (0.3, None, [
        L("noise", 0.05, decay=0.01, gain=0.6, highpass=2500, seed=22),
        L("triangle", 0.07, 1300, 900, decay=0.02, gain=0.6)]),
    "hits/cultist": (0.3, None, [
        L("noise", 0.08, decay=0.02, gain=0.6, lowpass=900, seed=23),
        L("sine", 0.12, 330, 260, decay=0.04, gain=0.6, vibrato=(30, 0.05))]),
    "hits/tentacle": (0.3, None, [
        L("noise", 0.12, decay=0.04, gain=0.6, lowpass=600, seed=24),
        L("sine", 0.15, 140, 70, decay=0.05, gain=0.8, vibrato=(18, 0.08))]),
    "hits/piggy": (0.3, None, [
        L("noise", 0.06, decay=0.02, gain=0.5, lowpass=1600, seed=25),
        L("square", 0.08, 520, 380, decay=0.025, gain=0.4, lowpass=2200)]),
    "hits/hero": (0.4, None, [
        L("sine", 0.14, 300, 160, decay=0.05, gain=0.8),
        L("noise", 0.06, decay=0.02, gain=0.5, lowpass=2000, seed=26),
        L("triangle", 0.1, 620, 520, at=0.02, decay=0.04, gain=0.3)]),
    "hits/stone": (0.3, None, [
        L("noise", 0.1, decay=0.03, gain=0.8, lowpass=1800, highpass=150, seed=27),
        L("sine", 0.08, 160, 110, decay=0.02, gain=0.5)]),
    "hits/crystal": (0.28, None, [
        L("sine", 0.25, 2093, 2093, decay=0.07, gain=0.6),
        L("sine", 0.25, 3136, 3136, decay=0.05, gain=0.4),
        L("noise", 0.03, decay=0.008, gain=0.3, highpass=4000, seed=28)]),
    # --- Deaths: each kind's death effect plays its own. ---
    "deaths/dagon": (0.65, None, [
        L("saw", 0.45, 240, 60, decay=0.15, gain=0.5, lowpass=1200),
        L("noise", 0.35, decay=0.1, gain=0.7, lowpass=1500, seed=31),
        L("sine", 0.3, 110, 45, decay=0.1, gain=0.7)]),
    "deaths/crab": (0.6, None, [
        L("noise", 0.2, decay=0.05, gain=0.7, highpass=1800, seed=32),
        L("triangle", 0.06, 1800, 1200, decay=0.02, gain=0.5, repeat=(3, 0.06)),
        L("sine", 0.2, 180, 80, decay=0.06, gain=0.5)]),
    "deaths/cultist": (0.6, None, [
        L("sine", 0.6, 440, 180, decay=0.25, gain=0.6, vibrato=(6, 0.03)),
        L("triangle", 0.6, 660, 270, decay=0.25, gain=0.3, vibrato=(6, 0.03)),
        L("noise", 0.25, decay=0.08, gain=0.4, lowpass=1000, seed=33)]),
    "deaths/tentacle": (0.7, None, [
        L("sine", 0.9, 90, 30, decay=0.35, gain=0.9, vibrato=(9, 0.1)),
        L("noise", 0.7, decay=0.25, gain=0.6, lowpass=500, seed=34),
        L("saw", 0.5, 180, 60, decay=0.2, gain=0.3, lowpass=700)]),
    "deaths/piggy": (0.6, None, [
        L("square", 0.22, 700, 1100, decay=0.1, gain=0.4, lowpass=2500, vibrato=(20, 0.06)),
        L("noise", 0.25, at=0.05, decay=0.06, gain=0.6, lowpass=1800, seed=35)]),
    "deaths/hero": (0.65, None, [
        L("triangle", 1.0, 392, 98, decay=0.4, gain=0.6),
        L("sine", 1.0, 196, 49, decay=0.45, gain=0.6),
        L("noise", 0.4, decay=0.12, gain=0.4, lowpass=800, seed=36)]),
    "deaths/statue": (0.7, None, [
        L("noise", 0.8, decay=0.25, gain=1.0, lowpass=900, seed=37),
        L("sine", 0.6, 80, 35, decay=0.2, gain=0.8),
        L("noise", 0.06, at=0.25, decay=0.02, gain=0.4, lowpass=2500, repeat=(3, 0.12), seed=38)]),
    "deaths/crystal": (0.5, None,
                       notes("sine", [2637, 2093, 1568, 1319], 0.05, 0.3, gain=0.5, decay=0.09) +
                       [L("noise", 0.12, decay=0.03, gain=0.4, highpass=3500, seed=39)]),
    # --- Level and game events. ---
    # The later kinds (their actor types in make_actor_types.py): hits by material, a death each, their guns.
    "hits/horn": (0.3, None, [
        L("noise", 0.07, decay=0.02, gain=0.7, lowpass=2200, highpass=300, seed=71),
        L("square", 0.06, 260, 180, decay=0.02, gain=0.4, lowpass=1500)]),
    "hits/earth": (0.3, None, [
        L("noise", 0.12, decay=0.04, gain=0.9, lowpass=700, seed=72),
        L("sine", 0.1, 120, 80, decay=0.03, gain=0.5)]),
    "hits/aether": (0.28, None, [
        L("sine", 0.14, 1200, 1600, decay=0.05, gain=0.6, vibrato=(40, 0.04)),
        L("noise", 0.04, decay=0.01, gain=0.3, highpass=3000, seed=73)]),
    "hits/ooze": (0.3, None, [
        L("noise", 0.1, decay=0.03, gain=0.6, lowpass=900, seed=74),
        L("sine", 0.12, 240, 420, decay=0.04, gain=0.6)]),
    "deaths/charger": (0.65, None, [
        L("saw", 0.5, 160, 50, decay=0.18, gain=0.6, lowpass=1000),
        L("noise", 0.4, decay=0.12, gain=0.7, lowpass=1200, seed=75),
        L("sine", 0.35, 90, 40, decay=0.12, gain=0.7)]),
    "deaths/burrower": (0.6, None, [
        L("noise", 0.5, decay=0.15, gain=0.9, lowpass=600, seed=76),
        L("triangle", 0.2, 500, 200, decay=0.06, gain=0.4)]),
    "deaths/warper": (0.55, None, [
        L("sine", 0.6, 1800, 200, decay=0.2, gain=0.6, vibrato=(25, 0.05)),
        L("triangle", 0.6, 900, 100, decay=0.2, gain=0.3),
        L("noise", 0.2, decay=0.06, gain=0.3, highpass=2500, seed=77)]),
    "deaths/stalker": (0.6, None, [
        L("square", 0.18, 900, 300, decay=0.06, gain=0.4, lowpass=2500),
        L("noise", 0.2, decay=0.05, gain=0.6, highpass=1200, seed=78)]),
    "deaths/beamer": (0.55, None, [
        L("sine", 0.7, 600, 1800, decay=0.25, gain=0.5),
        L("sine", 0.7, 300, 60, decay=0.25, gain=0.5),
        L("noise", 0.3, decay=0.08, gain=0.3, highpass=2000, seed=79)]),
    "deaths/spitter": (0.6, None, [
        L("noise", 0.3, decay=0.08, gain=0.7, lowpass=1400, seed=80),
        L("sine", 0.25, 500, 150, decay=0.08, gain=0.6, vibrato=(30, 0.08))]),
    "deaths/bloater": (0.7, None, [
        L("noise", 0.6, decay=0.18, gain=1.0, lowpass=1000, seed=81),
        L("sine", 0.5, 110, 35, decay=0.15, gain=0.9)]),
    "deaths/mender": (0.55, None,
                      notes("sine", [1047, 880, 698, 523], 0.07, 0.35, gain=0.5, decay=0.12) +
                      [L("noise", 0.2, decay=0.06, gain=0.2, highpass=3000, seed=82)]),
    "deaths/splitter": (0.6, None, [
        L("noise", 0.25, decay=0.06, gain=0.7, lowpass=1800, seed=83),
        L("triangle", 0.06, 1400, 900, decay=0.02, gain=0.5, repeat=(4, 0.05))]),
    "deaths/splinter": (0.5, None, [
        L("triangle", 0.08, 2000, 1200, decay=0.02, gain=0.6),
        L("noise", 0.06, decay=0.015, gain=0.4, highpass=2500, seed=84)]),
    "deaths/brood-mother": (0.7, None, [
        L("saw", 0.9, 120, 40, decay=0.3, gain=0.6, lowpass=800, vibrato=(7, 0.05)),
        L("noise", 0.8, decay=0.25, gain=0.7, lowpass=700, seed=85),
        L("sine", 0.6, 70, 30, decay=0.2, gain=0.8)]),
    "deaths/watcher": (0.6, None, [
        L("square", 0.5, 500, 90, decay=0.18, gain=0.4, lowpass=1800),
        L("noise", 0.4, decay=0.12, gain=0.7, lowpass=1300, seed=89),
        L("sine", 0.3, 1400, 700, decay=0.08, gain=0.3)]),
    "weapons/eye-beam-loop": (0.4, 0.4, [
        L("saw", 0.4, 220, 220, attack=0.0, decay=10, gain=0.4, lowpass=1500, vibrato=(9, 0.05)),
        L("sine", 0.4, 880, 880, attack=0.0, decay=10, gain=0.3, vibrato=(18, 0.03))]),
    "weapons/arc-beam-loop": (0.45, 0.3, [
        L("saw", 0.3, 140, 140, attack=0.0, decay=10, gain=0.4, lowpass=2500, vibrato=(15, 0.05)),
        L("noise", 0.3, attack=0.0, decay=10, gain=0.25, highpass=2500, seed=86),
        L("sine", 0.3, 1100, 1100, attack=0.0, decay=10, gain=0.2, vibrato=(30, 0.02))]),
    "weapons/spinner-loop": (0.55, 0.9, [
        L("triangle", 0.35, 300, 900, decay=0.12, gain=0.6),
        L("noise", 0.2, decay=0.05, gain=0.4, lowpass=3000, seed=87)]),
    "weapons/spit": (0.5, None, [
        L("noise", 0.12, decay=0.03, gain=0.7, lowpass=1600, seed=88),
        L("sine", 0.1, 300, 600, decay=0.03, gain=0.5)]),
    "ui/level-up": (0.5, None, notes("triangle", [523, 659, 784, 1047], 0.07, 0.35, gain=0.7) +
                    [L("sine", 0.5, 2093, 2093, at=0.28, decay=0.2, gain=0.25)]),
    "ui/perk-choose": (0.5, None, notes("sine", [784, 1175], 0.06, 0.3, gain=0.8) +
                       [L("noise", 0.25, at=0.02, attack=0.1, decay=0.06, gain=0.15, highpass=3000, seed=41)]),
    "ui/wave-start": (0.55, None, [
        L("saw", 0.7, 110, 110, attack=0.15, decay=0.3, gain=0.45, lowpass=900, vibrato=(5, 0.02)),
        L("saw", 0.7, 165, 165, attack=0.15, decay=0.3, gain=0.35, lowpass=900, vibrato=(5, 0.02)),
        L("sine", 0.4, 55, 55, decay=0.15, gain=0.6)]),
    "ui/level-won": (0.55, None, notes("triangle", [523, 659, 784], 0.12, 0.3, gain=0.6) +
                     [L("triangle", 0.8, 1047, 1047, at=0.36, decay=0.3, gain=0.6),
                      L("sine", 0.8, 523, 523, at=0.36, decay=0.3, gain=0.4)]),
    # --- Menus. ---
    "ui/hover": (0.25, None, [L("sine", 0.04, 1800, 2100, decay=0.012, gain=1.0)]),
    "ui/click": (0.4, None, [
        L("triangle", 0.06, 1200, 800, decay=0.015, gain=0.8),
        L("noise", 0.015, decay=0.004, gain=0.3, highpass=3000, seed=51)]),
    "ui/release": (0.4, None, notes("sine", [880, 1320], 0.04, 0.09, gain=0.8, decay=0.03)),
    "ui/back": (0.4, None, notes("sine", [1100, 740], 0.05, 0.1, gain=0.8, decay=0.03)),
    # --- The intro's scenes. ---
    "intro/swell": (0.45, None, [
        L("sine", 1.4, 110, 110, attack=0.7, decay=0.5, gain=0.5, vibrato=(0.7, 0.01)),
        L("sine", 1.4, 165, 165, attack=0.7, decay=0.5, gain=0.35, vibrato=(0.9, 0.01)),
        L("noise", 1.2, attack=0.8, decay=0.3, gain=0.12, lowpass=600, seed=61)]),
    "intro/boom": (0.6, None, [
        L("sine", 1.2, 70, 30, decay=0.4, gain=1.0),
        L("noise", 0.9, decay=0.25, gain=0.5, lowpass=400, seed=62)]),
    # --- Sounds the game names in its code. ---
    "pickup": (0.45, None, notes("square", [988, 1319], 0.05, 0.12, gain=0.5, decay=0.05, lowpass=4000)),
    "mech-piece-get": (0.5, None, notes("triangle", [659, 880, 1319], 0.07, 0.25, gain=0.7, decay=0.08)),
    "big_hit": (0.7, None, [
        L("sine", 0.5, 140, 40, decay=0.15, gain=0.9),
        L("noise", 0.3, decay=0.06, gain=0.6, lowpass=1500, seed=3)]),
    "scroll-bar": (0.25, None, [L("square", 0.03, 2200, 1800, decay=0.01, gain=1.0, lowpass=5000)]),
    "invention_upgrade": (0.5, None, notes("triangle", [523, 659, 784, 1047], 0.09, 0.35, gain=0.7)),
    "locked": (0.4, None, notes("square", [220, 165], 0.09, 0.14, gain=0.6, decay=0.06, lowpass=1800)),
    "achievement-unlock": (0.5, None, notes("sine", [784, 988, 1175, 1568], 0.08, 0.45, gain=0.6)),
    "thumps": (0.55, None, [
        L("sine", 0.3, 90, 45, decay=0.08, gain=1.0),
        L("sine", 0.35, 80, 40, at=0.24, decay=0.1, gain=1.0),
        L("noise", 0.12, decay=0.03, gain=0.3, lowpass=500, repeat=(2, 0.24), seed=4)]),
    "timescope-woosh": (0.45, None, [
        L("noise", 0.6, attack=0.2, decay=0.2, gain=0.8, lowpass=2500, highpass=300, seed=5),
        L("sine", 0.6, 300, 1200, attack=0.2, decay=0.2, gain=0.3)]),
    "mech/mech-hit": (0.35, None, [
        L("saw", 0.15, 320, 120, decay=0.05, gain=0.5, lowpass=2500),
        L("noise", 0.1, decay=0.03, gain=0.5, highpass=800, seed=7),
        L("sine", 0.2, 1700, 1650, decay=0.06, gain=0.2)]),
    "mech/mech-powerup": (0.5, None, [
        L("saw", 0.7, 110, 660, attack=0.05, decay=0.5, gain=0.5, lowpass=2000),
        L("sine", 0.7, 220, 1320, attack=0.05, decay=0.5, gain=0.3)]),
    "mech/mech-powerdown": (0.5, None, [
        L("saw", 0.8, 660, 80, attack=0.01, decay=0.4, gain=0.5, lowpass=2000),
        L("sine", 0.8, 330, 40, attack=0.01, decay=0.4, gain=0.3)]),
    "mech/mech-unmount": (0.5, None, [
        L("square", 0.12, 300, 200, decay=0.05, gain=0.4, lowpass=2000),
        L("noise", 0.25, at=0.1, decay=0.07, gain=0.5, lowpass=1500, seed=9)]),
    # --- Arena ambience: loops an arena's sound source plays under the music, quiet and without a swell, so
    # the loop's seam is not heard. ---
    "ambience/forge": (0.3, 4.0, [
        L("noise", 4.0, gain=1.0, lowpass=180, seed=71),
        L("sine", 4.0, 46, 46, gain=0.35, vibrato=(0.5, 0.04)),
        L("noise", 0.03, at=0.6, decay=0.01, gain=0.5, highpass=2500, repeat=(7, 0.53), seed=72)]),
    "ambience/wind": (0.3, 4.0, [
        L("noise", 4.0, gain=1.0, lowpass=600, highpass=150, seed=73),
        L("sine", 4.0, 520, 380, gain=0.06, vibrato=(0.25, 0.15))]),
    "ambience/drips": (0.3, 4.0, [
        L("noise", 4.0, gain=0.5, lowpass=300, seed=74),
        L("sine", 0.12, 1400, 700, at=0.3, decay=0.04, gain=0.6, repeat=(3, 1.3)),
        L("sine", 0.1, 1900, 1100, at=0.95, decay=0.03, gain=0.4, repeat=(2, 1.7))]),
    "ambience/hollow": (0.3, 4.0, [
        L("noise", 4.0, gain=1.0, lowpass=400, highpass=60, seed=75),
        L("triangle", 4.0, 98, 92, gain=0.12, vibrato=(0.3, 0.02))]),
}


def render_layer(layer, out):
    start = int(layer["at"] * RATE)
    n = int(layer["length"] * RATE)
    count, spacing = layer["repeat"] or (1, 0.0)
    rng = random.Random(layer["seed"])
    for k in range(count):
        offset = start + int(k * spacing * RATE)
        phase = 0.0
        low = 0.0
        high_in = 0.0
        high_out = 0.0
        a_low = 1.0 - math.exp(-2 * math.pi * layer["lowpass"] / RATE) if layer["lowpass"] else None
        a_high = math.exp(-2 * math.pi * layer["highpass"] / RATE) if layer["highpass"] else None
        ratio = layer["f1"] / layer["f0"] if layer["f0"] > 0 else 1.0
        for i in range(n):
            t = i / RATE
            u = i / n
            f = layer["f0"] * ratio ** u
            if layer["vibrato"]:
                rate, depth = layer["vibrato"]
                f *= 1.0 + depth * math.sin(2 * math.pi * rate * t)
            phase = (phase + f / RATE) % 1.0
            wave = layer["wave"]
            if wave == "sine":
                v = math.sin(2 * math.pi * phase)
            elif wave == "triangle":
                v = 4.0 * abs(phase - 0.5) - 1.0
            elif wave == "square":
                v = 1.0 if phase < 0.5 else -1.0
            elif wave == "saw":
                v = 2.0 * phase - 1.0
            else:
                v = rng.random() * 2.0 - 1.0
            if a_low is not None:
                low += a_low * (v - low)
                v = low
            if a_high is not None:
                high_out = a_high * (high_out + v - high_in)
                high_in = v
                v = high_out
            env = min(1.0, t / layer["attack"]) if layer["attack"] > 0 else 1.0
            if layer["decay"]:
                env *= math.exp(-t / layer["decay"])
            # Every layer ends at silence, so no layer clicks where it stops.
            env *= min(1.0, (n - i) / (0.004 * RATE))
            j = offset + i
            if j >= len(out):
                out.extend([0.0] * (j + 1 - len(out)))
            out[j] += v * env * layer["gain"]


def render(level, seconds, layers):
    out = []
    for layer in layers:
        render_layer(layer, out)
    if seconds is not None:
        total = int(seconds * RATE)
        out = (out + [0.0] * total)[:total]
    peak = max(abs(s) for s in out) or 1.0
    scale = level / peak
    return [s * scale for s in out]


def wav_bytes(samples):
    pcm = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(pcm))
    return header + pcm


def main(argv):
    root = ROOT
    if len(argv) >= 2 and argv[0] == "--out":
        root = argv[1]
    for name, (level, seconds, layers) in sorted(SOUNDS.items()):
        path = os.path.join(root, "sfx", name + ".wav")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(wav_bytes(render(level, seconds, layers)))


if __name__ == "__main__":
    main(sys.argv[1:])
