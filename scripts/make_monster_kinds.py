#!/usr/bin/env python3
"""The later monster kinds, their props and the hero's beam and spinner weapons, beside the first kinds of
make_content_extra.py: box models with small textures, a skeletal walk cycle, flat pictures for the bitmap
renderers, the actor types, their death effects, and the waves that bring them in.

Each kind has a silhouette and a colour of its own and shows what it is about to do:

- Horned Charger (iron black with an orange band, wide horns): crouches under an orange glow, then rushes in a
  straight line; smashes walls in its way.
- Burrower (brown, flat): digs in, hides, and climbs out again with a twin beside it.
- Warp Caster (violet, tall and thin): blinks to a new place near the hero and conjures whirlwinds under him.
- Stalker (grey-green, low): hunts in packs that swarm together and come at the hero from the sides.
- Beamer (cyan, a single big eye on a stalk): turns away, then sweeps its beam back across the hero; what its
  fast turn meets is hurt too.
- Watcher (red, a squat tower with an eye on top): stands where it arrives and fires its eye in a steady
  rhythm.
- Spitter (acid green, a wide mouth): keeps its distance and spits bolts.
- Bloater (yellow, round): runs straight at the hero, swells and bursts; leaves a pool of acid.
- Mender (white and green, a halo): heals the monsters around it; shielded for a moment as it arrives.
- Splitter (orange, lumpy): breaks into splinters when killed.
- Brood Mother (pink, heavy): gives birth to splinters on a timer.

The hero's unlocks: the Arc Beam (a continuous beam that sweeps with his aim) and the Spinner (a
slow disc that spins and throws shards all around).

The waves: survival and the last levels of chapters 3 and 4 get new monster lines after their own; the
existing lines stay as make_content.py writes them. Run after the other generators (scripts/make_content.sh).
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content import ROOT, bone_at, bone_upright, box, write_model, write_png  # noqa: E402
from make_content_extra import actor_type, attributes, emblem, melee, write_text, MONSTER_FLAGS  # noqa: E402
import make_content  # noqa: E402


def texture(name):
    return "models/textures/%s.png" % name


def tex(name, top, bottom, stripe=None):
    """An 8x8 texture: the top colour above, the bottom colour below, an optional stripe across."""
    def pixel(x, y):
        if stripe is not None and y in (3, 4):
            return stripe
        return top if y < 4 else bottom
    write_png(texture(name), 8, 8, pixel)


def model(path, name, faces, skeleton=None):
    write_model(path, name.replace("-", "_"), texture(name), faces, skeleton)


def holder(name):
    """A monster skeleton whose props hang from a hand at the origin, as the mech's guns do."""
    return (name, [("root", None, bone_at(0, 0, 0)), ("hand", "root", bone_at(0, 0, 0))])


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


def images():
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


def models():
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
    model("models/projectiles/spinner-disc.xml", "spinner-disc",
          box(-10, -10, -24, 10, 10, -20) + box(-3, -14, -23, 3, 14, -21) + box(-14, -3, -23, 14, -3 + 6, -21))
    model("models/projectiles/warp-bolt.xml", "warper", box(-3, -3, -24, 3, 3, -18))
    model("models/projectiles/beam.xml", "beamer", box(-2, -2, -24, 2, 2, -20))


def animations():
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


def once(name, seconds, *events):
    """A PLAY_ONCE animation with its events: (time, command word) or (time, command word or None, effect)."""
    values = [("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "%g" % seconds)]
    for n, event in enumerate(events):
        values.append(("event_%d_trigger_time" % n, "%g" % event[0]))
        if event[1]:
            values.append(("event_%d_command_word" % n, event[1]))
        if len(event) > 2:
            values.append(("event_%d_effect" % n, event[2]))
    return (name, tuple(values))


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


def loop(name, seconds, on_create=False):
    values = [("wrap_mode", "LOOP"), ("forced_animation_length_in_seconds", "%g" % seconds)]
    if on_create:
        values.append(("play_on_create", "true"))
    return (name, tuple(values))


def numbers(*values):
    """Curve values as the effect editor writes them back: two decimals at most, no trailing zeros."""
    return ",".join("%g" % round(v, 2) for v in values)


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


def monster(stem, name, colour, attrs, behaviors, anims=(), experience=100, tags="MONSTER", props=(),
            renderer="Model", collider=("CYLINDER", 14, -28), brain="Monster", extra_renderer=()):
    death_effect(stem, colour, "sfx/deaths/%s" % stem)
    actor_type("actors/monsters/%s.xml" % stem, name, tags, attrs, "models/monsters/%s.xml" % stem, brain,
               behaviors, anims, (("monster_type", "STRING", stem), ("experience", "FLOAT", "%g" % experience)),
               props, collider=collider, renderer=renderer)
    if extra_renderer:
        add_renderer_values("actors/monsters/%s.xml" % stem, extra_renderer)


def add_renderer_values(path, values):
    """Adds keys to a type's RENDERER_PARAMETERS (pictures of the bitmap renderers)."""
    full = os.path.join(ROOT, path)
    with open(full) as source:
        text = source.read()
    extra = "".join('\t\t<node id="%s" value="%s" />\n' % kv for kv in values)
    text = text.replace('\t</array>\n\t<array id="AI_PARAMETERS"', extra + '\t</array>\n\t<array id="AI_PARAMETERS"', 1)
    with open(full, "w", newline="\n") as out:
        out.write(text)


def mattr(hp, speed, damage=8, range_=34, mass=60, accel=1000, turn=6, radius=26, aggro=900, material="flesh",
          stem=None, flags=MONSTER_FLAGS):
    return attributes(flags, "ENEMIES", hp=hp, mass=mass, speed=speed, accel=accel, damage=damage, range_=range_,
                      turn=turn, radius=radius, aggro=aggro, effect_on_death="effects/death-%s.xml" % stem,
                      material=material)


def monsters():
    monster("charger", "Horned Charger", (255, 130, 30),
            mattr(70, 70, damage=10, range_=40, mass=120, turn=5, radius=30, material="horn", stem="charger"),
            ("SeekEnemies", ("ChaseTarget", (("BOOLEAN_allow_wall_breaking", "true"),)), "MeleeAttack",
             ("ChargeAttack", (("FLOAT_damage", "18"), ("FLOAT_charge_minimum_range", "140"),
                               ("FLOAT_charge_maximum_range", "520"))), "Breaker"),
            # The telegraph: it crouches for most of a second, then rushes along the way it faces.
            (melee(0.6), once("crouch", 0.9, (0.0, None, "effects/telegraph-charge.xml")), loop("lurk", 1.0), once("charge", 0.9, (0.05, "charge")),
             ("walk", (("wrap_mode", "LOOP"), ("play_on_create", "true"), ("animation_controller", "EnemyMove"),
                       ("skeleton_animation", "animations/charger/walk.xml")))),
            experience=220, renderer="ModelSkinned", collider=("CYLINDER", 20, -32))
    monster("burrower", "Burrower", (120, 85, 50),
            mattr(40, 110, damage=7, material="earth", stem="burrower"),
            ("SeekEnemies", "ChaseTarget", "MeleeAttack",
             ("Dig", (("INTEGER_hiding_time_max", "2500"), ("INTEGER_dig_interval", "7000")))),
            (melee(0.5), once("dig_in", 0.8, (0.0, None, "effects/telegraph-dig.xml")), loop("hiding", 1.0), once("dig_out", 0.8, (0.7, "dug_out")),
             once("birth", 0.5)),
            experience=120, collider=("CYLINDER", 16, -16))
    monster("warper", "Warp Caster", (150, 70, 210),
            mattr(50, 90, damage=6, turn=6, material="aether", stem="warper"),
            ("SeekEnemies", ("ChaseTarget", (("FLOAT_preferred_minimum_distance", "220"),)),
             ("MonsterTeleport", (("FLOAT_preferred_distance", "260"), ("FLOAT_interval", "4"),
                                  ("PARTICLE_EFFECT_teleport_start", "effects/loot-teleport-appear.xml"))),
             ("WhirlwindAttack", (("FLOAT_attack_interval", "9000"), ("FLOAT_attack_duration", "1.2")))),
            # The blink: it flickers for half a second before it goes.
            (once("teleport_start", 0.6, (0.0, None, "effects/telegraph-blink.xml"), (0.5, "teleport")), once("teleport_end", 0.4)),
            experience=200, collider=("CYLINDER", 10, -60))
    monster("stalker", "Stalker", (100, 120, 95),
            mattr(22, 190, damage=5, range_=30, mass=35, accel=1400, turn=9, radius=22, material="horn",
                  stem="stalker"),
            ("SeekEnemies", "ChaseTarget", "Flanking", ("Swarm", (("FLOAT_max_distance", "260"),)), "AvoidFriends",
             "MeleeAttack"),
            (melee(0.35),), experience=50, collider=("CYLINDER", 14, -18))
    monster("beamer", "Beamer", (60, 200, 220),
            mattr(60, 70, damage=0, turn=3, material="aether", stem="beamer"),
            ("SeekEnemies", ("ChaseTarget", (("FLOAT_preferred_minimum_distance", "300"),)),
             # It turns away, then sweeps its beam back across the hero.
             ("SweepAttack", (("FLOAT_attack_interval", "3"), ("FLOAT_sweep_speed", "1.2"),
                              ("FLOAT_max_distance", "420"))),
             ("Swing", (("FLOAT_radius", "60"), ("FLOAT_damage_per_second", "20"))),
             # Its eye is its gun: the sweep's start and end switch the beam on and off.
             ("BeamWeapon", (("ACTOR_TYPE_beam_actor", "actors/projectiles/eye-beam.xml"), ("INTEGER_energy_max", "0"),
                             ("SOUND_loop_snd", "sfx/weapons/eye-beam-loop")))),
            experience=220, collider=("CYLINDER", 12, -62))
    # The watcher stands where it arrives and fires its eye in a fixed rhythm, whoever is in the way.
    monster("watcher", "Watcher", (255, 90, 60),
            mattr(80, 0, damage=0, mass=400, accel=0, turn=1.2, material="aether", stem="watcher"),
            ("SeekEnemies", ("BeamerAttack", (("FLOAT_attack_interval", "3.5"), ("FLOAT_attack_duration", "1.2")))),
            experience=180, tags="MONSTER,IMMUNE_TO_IMPULSE",
            props=(("eye", "hand", "actors/weapons/watcher-eye.xml"),), collider=("CYLINDER", 14, -70))
    monster("spitter", "Spitter", (130, 210, 40),
            mattr(35, 100, damage=0, turn=5, material="ooze", stem="spitter"),
            ("SeekEnemies", ("ChaseTarget", (("FLOAT_preferred_minimum_distance", "240"),)),
             ("ShooterAttack", (("FLOAT_preferred_attack_range", "420"), ("INTEGER_attack_interval", "1600")))),
            (once("ranged_attack", 0.5, (0.0, None, "effects/telegraph-spit.xml")),), experience=110,
            props=(("mouth", "hand", "actors/weapons/spitter-mouth.xml"),), collider=("CYLINDER", 14, -22))
    monster("bloater", "Bloater", (230, 210, 60),
            mattr(30, 150, damage=0, mass=50, turn=6, material="ooze", stem="bloater"),
            ("SeekEnemies", "MoveTowards",
             ("ExplodeOnContact", (("FLOAT_trigger_radius", "55"), ("FLOAT_damage", "25"), ("FLOAT_range", "110"))),
             ("ExplodeOnDeath", (("FLOAT_damage", "15"), ("FLOAT_range", "90"), ("FLOAT_wave_speed", "400"),
                                 ("PARTICLE_EFFECT_explosion_effect", "effects/explosion.xml"))),
             ("SpawnOnDeath", (("STRING_actor_type", "actors/props/acid-pool.xml"),))),
            # The telegraph: it swells for half a second before it bursts.
            (once("trigger", 0.5, (0.0, None, "effects/telegraph-burst.xml"), (0.45, "self_destruct")),), experience=80, collider=("CYLINDER", 18, -34))
    monster("mender", "Mender", (235, 240, 230),
            mattr(45, 80, damage=4, turn=5, material="aether", stem="mender"),
            ("SeekEnemies", ("ChaseTarget", (("FLOAT_preferred_minimum_distance", "280"),)),
             ("AreaHeal", (("FLOAT_heal_interval", "2"), ("FLOAT_heal_per_second", "12"),
                           ("FLOAT_heal_circle_radius", "220"), ("STRING_heal_type", "ELECTRIC"),
                           ("PARTICLE_EFFECT_heal_fx", "effects/timescope-center.xml"))),
             ("SummoningProtection", (("FLOAT_protection_length", "1.5"),))),
            (once("healer", 0.6, (0.0, None, "effects/telegraph-heal.xml")),), experience=160, tags="MONSTER,HEALER", collider=("CYLINDER", 12, -54))
    monster("splitter", "Splitter", (230, 120, 40),
            mattr(50, 100, damage=8, mass=80, material="ooze", stem="splitter"),
            ("SeekEnemies", "ChaseTarget", "MeleeAttack",
             ("FragmentsOnDeath", (("ACTOR_TYPE_fragment_actor", "actors/monsters/splinter.xml"),
                                   ("INTEGER_fragment_count_minimum", "3"), ("INTEGER_fragment_count_maximum", "4")))),
            (melee(0.6),), experience=120, collider=("CYLINDER", 16, -36))
    monster("splinter", "Splinter", (255, 150, 60),
            mattr(8, 200, damage=3, range_=24, mass=15, accel=1600, turn=10, radius=14, material="ooze",
                  stem="splinter"),
            (), experience=20, brain="SimpleChasePlayer", renderer="BitmapBillboard",
            collider=("CYLINDER", 8, -14), extra_renderer=(("initial_bitmap_a", "models/textures/splinter.png"),))
    monster("brood-mother", "Brood Mother", (220, 110, 160),
            mattr(160, 50, damage=12, range_=44, mass=300, turn=3, radius=40, material="ooze", stem="brood-mother"),
            ("SeekEnemies", "ChaseTarget", "MeleeAttack",
             ("SpawnOnTimer", (("ACTOR_TYPE_actor_type", "actors/monsters/splinter.xml"),
                               ("FLOAT_spawn_interval", "5")))),
            (melee(0.8),), experience=300, collider=("CYLINDER", 26, -40))


def monster_guns():
    actor_type("actors/weapons/watcher-eye.xml", "Watcher Eye", "", attributes("PROP", "ENEMIES", hp=1, mass=1,
                                                                                gravity=0, damping=0, radius=0),
               "models/weapons/watcher-eye.xml", "Behavioral",
               (("BeamWeapon", (("ACTOR_TYPE_beam_actor", "actors/projectiles/eye-beam.xml"),
                                ("INTEGER_energy_max", "0"), ("SOUND_loop_snd", "sfx/weapons/eye-beam-loop"))),),
               collider=("NONE",), casts_shadow=False, shadow=(0.3, 0))
    actor_type("actors/weapons/spitter-mouth.xml", "Spitter Mouth", "", attributes("PROP", "ENEMIES", hp=1, mass=1,
                                                                                   gravity=0, damping=0, radius=0,
                                                                                   range_=500),
               "models/weapons/spitter-mouth.xml", "Behavioral",
               (("ProjectileWeapon", (("ACTOR_TYPE_projectile_actor", "actors/projectiles/warp-bolt.xml"),
                                      ("INTEGER_clip_size", "0"), ("INTEGER_ammo_cost_per_shot", "1"),
                                      ("STRING_bone_name", "muzzle"), ("FLOAT_shot_interval", "0"),
                                      ("FLOAT_projectile_speed", "380"), ("INTEGER_projectiles_per_shot", "1"),
                                      ("FLOAT_accuracy_spread", "0.05"), ("FLOAT_projectile_spread", "0"),
                                      ("BOOLEAN_always_shoot_towards_target", "true"), ("FLOAT_reload_time", "0.5"),
                                      ("SOUND_loop_snd", "sfx/weapons/spit"))),),
               collider=("NONE",), casts_shadow=False, shadow=(0.3, 0))


def beam(path, name, damage, length, picture_path, friend_group, behaviors=()):
    actor_type(path, name, "", attributes("PROJECTILE", friend_group, hp=1, mass=1, speed=0, turn=1, gravity=0,
                                          damping=0, radius=0, damage=damage, range_=length, material="shot"),
               "models/projectiles/beam.xml", "Beam", behaviors,
               # A straight beam at its owner's middle height, laid out along the owner's aim: it sweeps as the
               # owner turns. (A targeted beam would end 60 units up over its target, above every kind's head.)
               custom=(("beam_max_distance", "FLOAT", "%g" % length), ("beam_speed", "FLOAT", "1500"),
                       ("animation_interval", "FLOAT", "0.05"), ("beam_max_num_points", "INTEGER", "6")),
               collider=("NONE",), renderer="Beam", casts_shadow=False, shadow=(0.3, 0))
    add_renderer_values(path, (("initial_bitmap_a", picture_path),))


def projectiles():
    beam("actors/projectiles/eye-beam.xml", "Eye Beam", 14, 520, "models/textures/eye-beam.png", "ENEMIES")
    beam("actors/projectiles/arc-beam.xml", "Arc Beam", 40, 420, "models/textures/arc-beam.png", "PROJECTILES")
    # The spitter's bolt: a glowing ball with a fading trail.
    actor_type("actors/projectiles/warp-bolt.xml", "Spit Bolt", "",
               attributes("SOLID,PROJECTILE", "ENEMIES", hp=1, mass=1, speed=380, turn=1, gravity=0, damping=0,
                          radius=0, damage=8, range_=520, material="shot"),
               "models/projectiles/warp-bolt.xml", "Projectile",
               custom=(("trail_length", "FLOAT", "90"), ("trail_thickness", "FLOAT", "0.8"),
                       ("trail_alpha", "FLOAT", "0.7")),
               collider=("SPHERE", 6), renderer="BitmapPlasmaProjectile", casts_shadow=False, shadow=(0.3, 0.4))
    add_renderer_values("actors/projectiles/warp-bolt.xml", (("initial_bitmap_a", "models/textures/warp-bolt.png"),
                                                             ("initial_bitmap_b",
                                                              "models/textures/warp-bolt-trail.png")))
    # The spinner: a slow disc that turns and throws a shard every tenth of a second.
    actor_type("actors/projectiles/spinner-disc.xml", "Spinner Disc", "",
               attributes("SOLID,PROJECTILE", "PROJECTILES", hp=1, mass=1, speed=260, turn=1, gravity=0, damping=0,
                          radius=0, damage=20, range_=520, material="shot"),
               "models/projectiles/spinner-disc.xml", "Projectile",
               (("SpinnerProjectile", (("ACTOR_TYPE_projectile_type", "actors/projectiles/spinner-shard.xml"),
                                       ("FLOAT_rps", "1.5"), ("FLOAT_shooting_interval", "0.1"))),),
               collider=("SPHERE", 10), casts_shadow=False, shadow=(0.5, 0.4))
    actor_type("actors/projectiles/spinner-shard.xml", "Spinner Shard", "",
               attributes("SOLID,PROJECTILE", "PROJECTILES", hp=1, mass=1, speed=700, turn=1, gravity=0, damping=0,
                          radius=0, damage=6, range_=220, material="shot"),
               "models/projectiles/warp-bolt.xml", "Projectile",
               custom=(("trail_length", "FLOAT", "60"), ("trail_thickness", "FLOAT", "4"),
                       ("trail_alpha", "FLOAT", "0.8")),
               collider=("SPHERE", 4), renderer="BitmapProjectile", casts_shadow=False, shadow=(0.3, 0.4))
    add_renderer_values("actors/projectiles/spinner-shard.xml",
                        (("initial_bitmap_a", "models/textures/spinner-shard.png"),
                         ("initial_bitmap_b", "models/textures/spinner-shard-trail.png")))


def props():
    # A pool of acid the bloater leaves: it burns what stands in it, lying flat on the ground.
    actor_type("actors/props/acid-pool.xml", "Acid Pool", "",
               attributes("STATIC,INDESTRUCTIBLE", "ENEMIES", hp=1, mass=1000, gravity=0, damping=0, radius=0),
               "models/props/acid-pool.xml", "Behavioral",
               (("AreaDamage", (("FLOAT_damage_per_second", "6"), ("FLOAT_damage_circle_radius", "40"),
                                ("STRING_damage_type", "FIRE"))),),
               (loop("idle", 1.0, True),), collider=("NONE",), renderer="Bitmap", casts_shadow=False,
               shadow=(0.3, 0))
    add_renderer_values("actors/props/acid-pool.xml", (("initial_bitmap_a", "models/textures/acid-pool.png"),))


def hero_weapons():
    ground = attributes("AFFECTED_BY_GRAVITY", "PLAYERS", hp=1, mass=5, damping=4, radius=0, range_=600, turn=1)
    on_ground = (("on_ground", (("wrap_mode", "LOOP"), ("play_on_create", "true"),
                                ("forced_animation_length_in_seconds", "1.5"))),)
    actor_type("actors/weapons/arc-beam.xml", "Arc Beam", "COLLECTIBLE,WEAPON", ground,
               "models/weapons/arc-beam-gun.xml", "Behavioral",
               (("Collectible", (("STRING_collectible_type", "WEAPON"), ("STRING_display_name", "Arc Beam"))),
                ("BeamWeapon", (("ACTOR_TYPE_beam_actor", "actors/projectiles/arc-beam.xml"),
                                ("INTEGER_energy_max", "3000"), ("FLOAT_reload_time", "1.2"),
                                ("SOUND_loop_snd", "sfx/weapons/arc-beam-loop")))),
               on_ground,
               custom=(("title", "STRING", "Arc Beam"),
                       ("description", "STRING", "A steady beam that sweeps with your aim and burns all it crosses."),
                       ("hud_image", "BITMAP", "ui/hud-guns/pistol_silhouette.png")),
               collider=("CYLINDER", 12, -20), shadow=(0.5, 0.4))
    actor_type("actors/weapons/spinner.xml", "Spinner", "COLLECTIBLE,WEAPON", ground,
               "models/weapons/spinner-gun.xml", "Behavioral",
               (("Collectible", (("STRING_collectible_type", "WEAPON"), ("STRING_display_name", "Spinner"))),
                ("ProjectileWeapon", (("ACTOR_TYPE_projectile_actor", "actors/projectiles/spinner-disc.xml"),
                                      ("INTEGER_clip_size", "0"), ("INTEGER_ammo_cost_per_shot", "1"),
                                      ("STRING_bone_name", "muzzle"), ("FLOAT_shot_interval", "0.9"),
                                      ("FLOAT_projectile_speed", "260"), ("INTEGER_projectiles_per_shot", "1"),
                                      ("FLOAT_accuracy_spread", "0.02"), ("FLOAT_projectile_spread", "0"),
                                      ("BOOLEAN_always_shoot_towards_target", "false"), ("FLOAT_reload_time", "0.8"),
                                      ("SOUND_loop_snd", "sfx/weapons/spinner-loop")))),
               on_ground,
               custom=(("title", "STRING", "Spinner"),
                       ("description", "STRING", "A slow disc that spins and throws shards all around."),
                       ("hud_image", "BITMAP", "ui/hud-guns/grenade_launcher_silhouette.png")),
               collider=("CYLINDER", 12, -20), shadow=(0.5, 0.4))


# The new kinds in the waves: (actor type, weight, power). Power is what one costs a wave (a dagon is 1).
WAVE_KINDS = {
    "late3": [("charger", 4, 3), ("stalker", 6, 1), ("spitter", 4, 2), ("burrower", 4, 2), ("bloater", 3, 1)],
    "final": [("charger", 4, 3), ("stalker", 6, 1), ("spitter", 4, 2), ("burrower", 4, 2), ("bloater", 4, 1),
              ("warper", 3, 3), ("beamer", 2, 4), ("mender", 2, 3), ("splitter", 3, 2), ("brood-mother", 1, 6),
              ("watcher", 1, 4)],
}


def add_wave_lines(path, levels, kinds):
    """Appends monster lines to the named levels of a campaign file, after their own lines."""
    full = os.path.join(ROOT, path)
    with open(full) as source:
        text = source.read()

    def extend(found):
        number = int(found.group(1))
        body = found.group(0)
        missing = [k for k in kinds if 'actor_type="actors/monsters/%s.xml"' % k[0] not in body]
        if number not in levels or not missing:
            return body
        lines = re.findall(r'(\s*)<node id="monster_(\d+)"[^\n]*\n', body)
        tab, last = lines[-1][0], max(int(n) for _, n in lines)
        anchor = re.findall(r'[^\n]*<node id="monster_%d"[^\n]*\n' % last, body)[0]
        added = "".join('%s<node id="monster_%d" probability="%d" actor_type="actors/monsters/%s.xml" power="%d"/>\n'
                        % (tab.strip("\n"), last + 1 + k, weight, stem, power)
                        for k, (stem, weight, power) in enumerate(missing))
        return body.replace(anchor, anchor + added, 1)

    text = re.sub(r'<array id="LEVEL_(\d+)">.*?</array>', extend, text, flags=re.S)
    with open(full, "w", newline="\n") as out:
        out.write(text)


def waves():
    # Chapter 3's levels before its boss, and survival. The boss levels (Keeper of Ash, Heart of the Flame)
    # keep their own monsters: with every new kind in them the campaign's end was lost in seconds.
    add_wave_lines("meta-game/chapter3.xml", {7, 8, 9}, WAVE_KINDS["late3"])
    add_wave_lines("meta-game/survival.xml", {1}, WAVE_KINDS["final"])


def loot():
    """The hero's new guns lie on the ground among the others, at the top tier."""
    full = os.path.join(ROOT, "loot-manager.xml")
    with open(full) as source:
        text = source.read()
    for stem, probability, tier in (("spinner", 2, 2), ("arc-beam", 2, 3)):
        line = '\t\t<node actor_type="actors/weapons/%s.xml" probability="%d" tier="%d" />\n' % (stem, probability,
                                                                                                tier)
        if line not in text:
            text = text.replace("\t</array>\n\t<array id=\"BOOSTER_LIST\">", line + "\t</array>\n\t<array id=\"BOOSTER_LIST\">", 1)
    with open(full, "w", newline="\n") as out:
        out.write(text)


# The bestiary's entries: (id, title, description, trophy colour, animation, model scale).
BESTIARY = [
    ("charger", "Horned Charger", "Crouches low, then rushes in a straight line. Step aside.", (255, 130, 30),
     "charge", 1.0),
    ("burrower", "Burrower", "Digs into the ground and climbs out again with a twin beside it.", (120, 85, 50),
     "dig_out", 1.3),
    ("warper", "Warp Caster", "Blinks from place to place and calls whirlwinds under your feet.", (150, 70, 210),
     "teleport_start", 0.9),
    ("stalker", "Stalker", "Hunts in packs that close in from the sides.", (100, 120, 95), "melee_attack", 1.4),
    ("beamer", "Beamer", "Turns away, then sweeps its beam back across you. Break its line of sight.", (60, 200, 220),
     "idle", 0.9),
    ("watcher", "Watcher", "Stands where it lands and fires its eye in a steady rhythm. Keep out of its line.",
     (200, 60, 40), "idle", 0.8),
    ("spitter", "Spitter", "Keeps its distance and spits glowing bolts.", (130, 210, 40), "ranged_attack", 1.2),
    ("bloater", "Bloater", "Runs at you, swells and bursts, and leaves a pool of acid.", (230, 210, 60),
     "trigger", 1.1),
    ("mender", "Mender", "Heals the monsters around it. Kill it first.", (235, 240, 230), "healer", 1.0),
    ("splitter", "Splitter", "Breaks into a handful of splinters when killed.", (230, 120, 40), "melee_attack", 1.1),
    ("splinter", "Splinter", "A shard of a splitter or a brood mother's child: quick and weak.", (255, 150, 60),
     "idle", 1.8),
    ("brood-mother", "Brood Mother", "Slow and heavy; gives birth to splinters every few seconds.",
     (220, 110, 160), "melee_attack", 0.7),
]


def bestiary():
    full = os.path.join(ROOT, "monsterpedia.xml")
    with open(full) as source:
        text = source.read()
    for ident, title, desc, colour, anim, scale in BESTIARY:
        write_png("ui/gfx/monsters/%s.png" % ident, 64, 64, emblem(64, colour), alpha=True)
        if '<array id="%s">' % ident in text:
            continue
        model_name = "splinter" if ident == "splinter" else ident
        entry = "\n".join([
            '\t<array id="%s">' % ident, '\t\t<node id="base" value="100" />',
            '\t\t<node id="title" value="%s" />' % title, '\t\t<node id="desc" value="%s" />' % desc,
            '\t\t<node id="icon" value="ui/gfx/monsters/%s.png" />' % ident,
            '\t\t<node id="actor" value="actors/monsters/%s.xml" />' % ident,
            '\t\t<node id="model" value="models/monsters/%s.xml" />' % model_name,
            '\t\t<node id="animation" value="%s" />' % anim, '\t\t<node id="model_scale" value="%g" />' % scale,
            "\t</array>", ""])
        text = text.replace("</root>", entry + "</root>")
    with open(full, "w", newline="\n") as out:
        out.write(text)
    # The encyclopedia's screen has a row per entry.
    make_content.monsterpedia_ui()
    make_content.english_texts()


if __name__ == "__main__":
    images()
    telegraph_effects()
    models()
    animations()
    monsters()
    monster_guns()
    projectiles()
    props()
    hero_weapons()
    waves()
    loot()
    bestiary()
