#!/usr/bin/env python3
"""Particle effects under assets/data/effects made from tables: the warnings the later monster kinds give
before they strike, and their deaths (each with its kind's sound, made by make_sounds.py). The other effects
are written by hand (the effect editor writes them too); the arenas' drifting particles are made by
make_arenas.py.

Usage: make_effects.py [--out DIR]   (see content_common.py)
"""
import sys

import content_common
from content_common import write_text


def numbers(*values):
    """Curve values as the effect editor writes them back: two decimals at most, no trailing zeros."""
    return ",".join("%g" % round(v, 2) for v in values)


# The warnings a kind gives before it strikes: a glow that swells on it and a ring on the ground, in its colour.
TELEGRAPHS = {
    "charge": (255, 140, 40), "burst": (255, 230, 60), "blink": (200, 120, 255), "spit": (150, 255, 60),
    "heal": (140, 255, 170), "dig": (170, 130, 80),
}


def telegraph_effects():
    for name, colour in TELEGRAPHS.items():
        r, g, b = (c / 255.0 for c in colour)
        curve = "0,%s;1,%s" % (numbers(r, g, b), numbers(r, g, b))
        glow = ('class="BITMAP" bitmaps="effects/gfx/spark.png" number_of_particles="1" age_to_die="0.6" '
                'blend_mode="ADDITIVE" position_offset="0,0,-24" move_speed="0" gravity_multiplier="0" '
                'scale_curve="0,2;1,6" alpha_curve="0,0.2;0.6,1;1,0" color_curve="%s"' % curve)
        ring = ('class="BITMAP" bitmaps="effects/gfx/ring.png" number_of_particles="1" age_to_die="0.6" '
                'blend_mode="ADDITIVE" align_to_camera="false" position_offset="0,0,-2" move_speed="0" '
                'gravity_multiplier="0" scale_curve="0,2.2;1,0.6" alpha_curve="0,0;0.3,0.9;1,0" color_curve="%s"'
                % curve)
        write_text("effects/telegraph-%s.xml" % name, "\n".join([
            '<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="DEFAULT">',
            "\t\t<node %s />" % glow, "\t\t<node %s />" % ring, "\t</array>", '\t<array id="LOW">',
            "\t\t<node %s />" % ring, "\t</array>", "</root>", ""]))


# The later kinds' deaths: sparks and a ring in the kind's colour, with its death sound "sfx/deaths/<kind>".
DEATHS = [("charger", (255, 130, 30)), ("burrower", (120, 85, 50)), ("warper", (150, 70, 210)),
          ("stalker", (100, 120, 95)), ("beamer", (60, 200, 220)), ("watcher", (255, 90, 60)),
          ("spitter", (130, 210, 40)), ("bloater", (230, 210, 60)), ("mender", (235, 240, 230)),
          ("splitter", (230, 120, 40)), ("splinter", (255, 150, 60)), ("brood-mother", (220, 110, 160))]


def death_effect(kind, colour, sound):
    r, g, b = (c / 255.0 for c in colour)
    curve = "0,%s;1,%s" % (numbers(min(1, r + 0.3), min(1, g + 0.3), min(1, b + 0.3)),
                           numbers(r * 0.5, g * 0.5, b * 0.5))
    spark = ('class="BITMAP" sounds="%s" bitmaps="effects/gfx/spark.png" number_of_particles="%s" '
             'age_to_die="0.3;0.6" blend_mode="ADDITIVE" position_offset="0,0,-20" move_speed="100;240" '
             'move_angle_z="0;360" move_angle_y="-34;34" dampening_factor="3" gravity_multiplier="0" '
             'scale_multiplier="1.5;2.5" alpha_curve="0,1;1,0" color_curve="%s"')
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="DEFAULT">',
             "\t\t<node %s />" % (spark % (sound, "14;20", curve)),
             '\t\t<node class="BITMAP" bitmaps="effects/gfx/ring.png" number_of_particles="1" age_to_die="0.35" '
             'blend_mode="ADDITIVE" align_to_camera="false" position_offset="0,0,-2" move_speed="0" '
             'gravity_multiplier="0" scale_curve="0,0.5;1,2.5" alpha_curve="0,0.8;1,0" color_curve="%s" />' % curve,
             "\t</array>", '\t<array id="LOW">', "\t\t<node %s />" % (spark % (sound, "6", curve)), "\t</array>",
             "</root>", ""]
    write_text("effects/death-%s.xml" % kind, "\n".join(lines))


def deaths():
    for kind, colour in DEATHS:
        death_effect(kind, colour, "sfx/deaths/%s" % kind)


if __name__ == "__main__":
    content_common.run(sys.argv[1:], telegraph_effects, deaths)
