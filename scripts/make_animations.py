#!/usr/bin/env python3
"""Writes the hero's skeletal animations: the leg cycles the twin-stick controller chooses from.

The hero's skeleton (scripts/make_content.py): "root" and "hip-root" are bound with their y axis pointing up
(-z), so a turn about a bone's own y axis turns it about the vertical; the blaster hangs from "weapon-primary"
under "hip-root". The skeleton has no "TorsoOnly" bone group, so the controller turns "root" by the hips'
offset and "hip-root" by the rest of the aim: the blaster on the torso points where the hero aims.
"""
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "data")
SKELETON = "quillon"


def write(path, lines):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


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
    write(path, lines)


def main():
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


if __name__ == "__main__":
    main()
