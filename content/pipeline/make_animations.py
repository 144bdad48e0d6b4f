#!/usr/bin/env python3
"""The skeletal animations under assets/data/animations: the hero's leg cycles, which the twin-stick
controller chooses from, the horned charger's walk and the mech's stride.

The hero's skeleton (make_models.py): "root" and "hip-root" are bound with their y axis pointing up
(-z), so a turn about a bone's own y axis turns it about the vertical; the blaster hangs from "weapon-primary"
under "hip-root". The skeleton has no "TorsoOnly" bone group, so the controller turns "root" by the hips'
offset and "hip-root" by the rest of the aim: the blaster on the torso points where the hero aims.

Usage: make_animations.py [--out DIR]   (see content_common.py)
"""
import math
import sys

import content_common
from content_common import write_text

SKELETON = "quillon"


def animation(path, name, fps, bones, frames):
    """frames: one list per frame of (px, py, pz, (qw, qx, qy, qz)) in the order of bones."""
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", ' <array id="INFO">',
             '  <node id="animation_name" value="%s" />' % name,
             '  <node id="frames_per_second" value="%g" />' % fps,
             '  <node id="skeleton" value="%s" />' % SKELETON, " </array>", ' <array id="BONES">']
    lines += ['  <node id="%s" />' % bone for bone in bones]
    lines.append(" </array>")
    for n, keys in enumerate(frames):
        lines.append(' <array id="FRAME_%d">' % n)
        for (px, py, pz, q) in keys:
            lines.append('  <node px="%.4f" py="%.4f" pz="%.4f" qw="%.6f" qx="%.6f" qy="%.6f" qz="%.6f" s="1" />'
                         % (px, py, pz, q[0], q[1], q[2], q[3]))
        lines.append(" </array>")
    lines.append("</root>")
    write_text(path, "\n".join(lines) + "\n")


def hero_cycles():
    still = (1.0, 0.0, 0.0, 0.0)
    # Leg cycles: the body bobs twice a cycle; the strides differ only in their sway. Keys are in the
    # upright root's own axes: x forward, y up, z to the side.
    cycles = {"walk_forward": (0.0, 0.0), "walk_backward": (0.0, 0.0), "strafe_left": (0.0, -1.5),
              "strafe_right": (0.0, 1.5)}
    for name, (sway_x, sway_y) in cycles.items():
        frames = []
        for n in range(8):
            phase = 2.0 * math.pi * n / 8.0
            frames.append([(sway_x * math.sin(phase), 1.5 * abs(math.sin(phase)), sway_y * math.sin(phase),
                            still)])
        animation("animations/quillon/%s.xml" % name, name, 8, ["root"], frames)


def charger_walk():
    """The charger's walk: its body bobs and rocks as its legs carry it; the controller plays one cycle per
    200 units covered."""
    frames = []
    for n in range(8):
        phase = 2.0 * math.pi * n / 8.0
        rock = 0.06 * math.sin(phase)
        frames.append((0.0, 2.5 * abs(math.sin(phase)), 0.0, (math.cos(rock / 2), math.sin(rock / 2), 0.0, 0.0)))
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", ' <array id="INFO">',
             '  <node id="animation_name" value="walk" />', '  <node id="frames_per_second" value="8" />',
             '  <node id="skeleton" value="charger" />', " </array>", ' <array id="BONES">',
             '  <node id="root" />', " </array>"]
    for n, (px, py, pz, q) in enumerate(frames):
        lines += [' <array id="FRAME_%d">' % n,
                  '  <node px="%.4f" py="%.4f" pz="%.4f" qw="%.6f" qx="%.6f" qy="%.6f" qz="%.6f" s="1" />'
                  % ((px, py, pz) + q), " </array>"]
    lines.append("</root>")
    write_text("animations/charger/walk.xml", "\n".join(lines) + "\n")


def mech_walk():
    """The mech's stride: its body dips at each heavy step. Its skeleton (make_models.py) binds "root" and
    "chest" upright as the hero's "root" and "hip-root" are; the controller turns the chest, and the guns on
    its hands, toward the aim."""
    frames = []
    for n in range(8):
        phase = 2.0 * math.pi * n / 8.0
        frames.append((0.0, 2.0 * abs(math.sin(phase)), 0.0, (1.0, 0.0, 0.0, 0.0)))
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", ' <array id="INFO">',
             '  <node id="animation_name" value="walk" />', '  <node id="frames_per_second" value="6" />',
             '  <node id="skeleton" value="mech" />', " </array>", ' <array id="BONES">',
             '  <node id="root" />', " </array>"]
    for n, (px, py, pz, q) in enumerate(frames):
        lines += [' <array id="FRAME_%d">' % n,
                  '  <node px="%.4f" py="%.4f" pz="%.4f" qw="%.6f" qx="%.6f" qy="%.6f" qz="%.6f" s="1" />'
                  % ((px, py, pz) + q), " </array>"]
    lines.append("</root>")
    write_text("animations/mech/walk.xml", "\n".join(lines) + "\n")


if __name__ == "__main__":
    content_common.run(sys.argv[1:], hero_cycles, charger_walk, mech_walk)
