#!/usr/bin/env python3
"""The game's XML models under assets/data, built from boxes: the hero and his guns, the monsters, the mech and
its cockpit and guns, pick-ups, projectiles and props. Each names its texture (make_textures.py); the engine
saves each as a .model container (ContentBuildTest, see make_content.sh). The arenas' ground and wall models
are made by make_arenas.py.

Models face +x; z grows downwards, so a box's top sits at z = -height.

Usage: make_models.py [--out DIR]   (see content_common.py)
"""
import sys

import content_common
from content_common import bone_at, bone_upright, box, write_model


def first_models():
    # The hero: body and head; its weapon is a prop of its own, held on the right and pointing along +x,
    # the facing direction.
    # The hand bone sits at the origin, as the blaster's own boxes are placed in the hero's frame; a prop hangs
    # from its root bone, so the blaster's root stays at the origin and its muzzle, the barrel's tip where shots
    # start, is a child.
    # The twin-stick controller turns "root" (the hips) and "hip-root" (the torso, through the twist animation
    # of content/pipeline/make_animations.py) about their own y axes: both are bound with y pointing up. The hand hangs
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


def texture(name):
    return "models/textures/%s.png" % name


def monster_pickup_and_prop_models():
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
    # hero's blaster does. Its twin-stick controller turns "root" (the legs) and "chest" about their own y
    # axes, as the hero's turns "root" and "hip-root": both are bound with y pointing up, and the hands hang
    # from the chest, so the guns turn with the aim while the legs walk where the stick points.
    mech_bones = [("root", None, bone_upright()), ("chest", "root", bone_upright()),
                  ("hand.R", "chest", bone_at(0, 0, 0)), ("hand.L", "chest", bone_at(0, 0, 0))]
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


def weapon_skeleton(name, muzzle):
    return (name, [("root", None, bone_at(0, 0, 0)), ("muzzle", "root", bone_at(*muzzle, along_x=True))])


def ground_weapon_models():
    # Held like the blaster: in the hero's frame, pointing along +x, the muzzle at the barrel's tip.
    write_model("models/weapons/shotgun.xml", "shotgun", "models/textures/shotgun.png",
                box(2, 8, -26, 30, 14, -21) + box(2, 9, -21, 8, 13, -15),
                weapon_skeleton("shotgun", (30, 11, -24)))
    write_model("models/weapons/grenade-launcher.xml", "grenade_launcher", "models/textures/grenade-launcher.png",
                box(2, 7, -28, 22, 15, -20) + box(22, 9, -26, 28, 13, -22) + box(6, 9, -20, 10, 13, -15),
                weapon_skeleton("grenade_launcher", (28, 11, -24)))


def model(path, name, faces, skeleton=None):
    write_model(path, name.replace("-", "_"), texture(name), faces, skeleton)


def holder(name):
    """A monster skeleton whose props hang from a hand at the origin, as the mech's guns do."""
    return (name, [("root", None, bone_at(0, 0, 0)), ("hand", "root", bone_at(0, 0, 0))])


def later_kinds_models():
    # Monsters face +x; z grows downwards. The charger: a wide, low body, a head with two horns forward.
    model("models/monsters/charger.xml", "charger",
          box(-20, -16, -30, 14, 16, -6) + box(-18, -14, -6, -10, -6, 0) + box(-18, 6, -6, -10, 14, 0)
          + box(4, -14, -6, 12, -6, 0) + box(4, 6, -6, 12, 14, 0) + box(14, -10, -30, 26, 10, -14)
          + box(22, -22, -32, 40, -16, -26) + box(22, 16, -32, 40, 22, -26),
          ("charger", [("root", None, bone_upright())]))
    model("models/monsters/burrower.xml", "burrower",
          box(-18, -14, -14, 18, 14, 0) + box(18, -8, -12, 28, 8, -2) + box(-14, -18, -6, 14, -14, 0)
          + box(-14, 14, -6, 14, 18, 0) + box(26, -10, -6, 32, -6, 0) + box(26, 6, -6, 32, 10, 0))
    model("models/monsters/warper.xml", "warper",
          box(-7, -7, -50, 7, 7, 0) + box(-5, -5, -62, 5, 5, -50) + box(-3, -12, -66, 3, 12, -62)
          + box(-2, -2, -74, 2, 2, -66))
    model("models/monsters/stalker.xml", "stalker",
          box(-16, -7, -16, 14, 7, -6) + box(14, -5, -16, 24, 5, -8) + box(-14, -9, -6, -10, 9, 0)
          + box(8, -9, -6, 12, 9, 0) + box(-24, -2, -16, -16, 2, -12))
    model("models/monsters/beamer.xml", "beamer",
          box(-10, -10, -14, 10, 10, 0) + box(-3, -3, -40, 3, 3, -14) + box(-12, -12, -62, 12, 12, -40)
          + box(12, -5, -56, 18, 5, -46))
    model("models/monsters/watcher.xml", "watcher",
          box(-16, -16, -8, 16, 16, 0) + box(-5, -5, -52, 5, 5, -8) + box(-14, -14, -72, 14, 14, -52)
          + box(-20, -4, -8, 20, 4, -2) + box(-4, -20, -8, 4, 20, -2), holder("watcher"))
    model("models/weapons/watcher-eye.xml", "watcher",
          box(14, -5, -68, 20, 5, -56), ("watcher_eye", [("root", None, bone_at(0, 0, 0)),
                                                         ("muzzle", "root", bone_at(20, 0, -62, along_x=True))]))
    model("models/monsters/spitter.xml", "spitter",
          box(-14, -14, -22, 10, 14, 0) + box(10, -16, -22, 18, 16, -16) + box(10, -16, -8, 18, 16, -2),
          holder("spitter"))
    model("models/monsters/bloater.xml", "bloater",
          box(-16, -16, -34, 16, 16, -4) + box(-12, -20, -30, 12, 20, -8) + box(-20, -12, -30, 20, 12, -8)
          + box(-4, -10, -4, 4, -4, 0) + box(-4, 4, -4, 4, 10, 0))
    model("models/monsters/mender.xml", "mender",
          box(-8, -10, -36, 8, 10, 0) + box(-5, -5, -46, 5, 5, -36) + box(-12, -12, -54, 12, 12, -52)
          + box(-2, -16, -30, 2, -10, -20) + box(-2, 10, -30, 2, 16, -20))
    model("models/monsters/splitter.xml", "splitter",
          box(-14, -14, -28, 14, 14, 0) + box(-8, -20, -24, 8, -14, -8) + box(-8, 14, -24, 8, 20, -8)
          + box(-6, -6, -36, 6, 6, -28) + box(14, -6, -20, 20, 6, -10),
          # Its splinters fly out from its middle: the launcher fires from a bone above the ground.
          ("splitter", [("root", None, bone_at(0, 0, 0)), ("muzzle", "root", bone_at(0, 0, -20, along_x=True))]))
    model("models/monsters/splinter.xml", "splitter",
          box(-6, -6, -12, 6, 6, 0) + box(6, -3, -10, 10, 3, -4))
    model("models/monsters/brood-mother.xml", "brood-mother",
          box(-30, -24, -40, 24, 24, 0) + box(24, -12, -34, 36, 12, -16) + box(-36, -8, -30, -30, 8, -10)
          + box(-20, -28, -20, 10, -24, 0) + box(-20, 24, -20, 10, 28, 0))
    # Props and the guns the monsters hold (in their owner's frame, as the hero's blaster is).
    model("models/props/acid-pool.xml", "spitter", box(-30, -30, -1, 30, 30, 0))
    model("models/weapons/spitter-mouth.xml", "spitter",
          box(16, -6, -14, 20, 6, -10), ("spitter_mouth", [("root", None, bone_at(0, 0, 0)),
                                                          ("muzzle", "root", bone_at(20, 0, -12, along_x=True))]))
    # The hero's guns: held like the blaster, the muzzle at the barrel's tip.
    model("models/weapons/arc-beam-gun.xml", "arc-beam-gun",
          box(2, 7, -27, 26, 15, -19) + box(26, 9, -25, 32, 13, -21) + box(6, 9, -19, 10, 13, -14),
          ("arc_beam_gun", [("root", None, bone_at(0, 0, 0)), ("muzzle", "root", bone_at(32, 11, -23, along_x=True))]))
    model("models/weapons/spinner-gun.xml", "spinner-gun",
          box(2, 6, -28, 20, 16, -18) + box(20, 4, -30, 26, 18, -16) + box(6, 9, -18, 10, 13, -13),
          ("spinner_gun", [("root", None, bone_at(0, 0, 0)), ("muzzle", "root", bone_at(26, 11, -23, along_x=True))]))
    model("models/weapons/seeker-gun.xml", "seeker-gun",
          box(2, 7, -27, 22, 15, -19) + box(22, 8, -26, 30, 14, -20) + box(8, 15, -26, 16, 18, -20)
          + box(6, 9, -19, 10, 13, -14),
          ("seeker_gun", [("root", None, bone_at(0, 0, 0)), ("muzzle", "root", bone_at(30, 11, -23, along_x=True))]))
    model("models/projectiles/spinner-disc.xml", "spinner-disc",
          box(-10, -10, -24, 10, 10, -20) + box(-3, -14, -23, 3, 14, -21) + box(-14, -3, -23, 14, -3 + 6, -21))
    model("models/projectiles/warp-bolt.xml", "warper", box(-3, -3, -24, 3, 3, -18))
    model("models/projectiles/beam.xml", "beamer", box(-2, -2, -24, 2, 2, -20))


if __name__ == "__main__":
    content_common.run(sys.argv[1:], first_models, monster_pickup_and_prop_models, ground_weapon_models,
                       later_kinds_models)
