#!/usr/bin/env python3
"""The actor types under assets/data/actors made from tables: the monsters (the first kinds, the piggy the
spawners fall back on and the later kinds), pick-ups, the mech with its cockpit and guns, the hero's backpack,
the weapons the hero picks up and the monsters' guns, projectiles and beams, and props; and the co-op players'
character files, copies of the hero's. Each names its model (make_models.py), its sounds (make_sounds.py) and
its death effect. The hero's own type (actors/player/quillon.xml), his character file and the walls' types
are written by hand; the arenas' wall types are made by make_arenas.py.

Usage: make_actor_types.py [--out DIR]   (see content_common.py)
"""
import sys

import content_common
from content_common import read_text, write_text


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
               collider=("CYLINDER", 12, -20), renderer="Model", shadow=(1, 0.6), casts_shadow=True,
               renderer_values=()):
    """renderer_values: more (key, value) pairs of the renderer, e.g. the pictures of the bitmap renderers."""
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
    lines += ['\t\t<node id="%s" value="%s" />' % kv for kv in renderer_values]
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


# --- The first kinds, pick-ups, the mech, projectiles and props ---

def first_monsters():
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
               "models/player/mech.xml", "Player",
               # The hero's teleport key makes the mech dash along the stick (or the aim) instead.
               ("Player", ("Collector", (("FLOAT_collect_radius", "140"),)),
                ("Teleport", (("FLOAT_cooldown_time", "3"), ("FLOAT_max_charges", "3"),
                              ("PARTICLE_EFFECT_start_effect", "effects/loot-teleport-appear.xml")))),
               # The legs walk where the stick points while the chest, and the guns on its hands, turn to the aim.
               (("legs", (("animation_controller", "MechTwinStick"), ("wrap_mode", "LOOP"), ("play_on_create", "true"),
                          ("skeleton_animation", "animations/mech/walk.xml"))),
                ("shutdown", (("wrap_mode", "PLAY_ONCE"), ("pause_at_end", "true"),
                              ("forced_animation_length_in_seconds", "0.8"))),
                ("mount", (("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "0.6"))),
                ("die", (("wrap_mode", "PLAY_ONCE"), ("pause_at_end", "true"),
                         ("forced_animation_length_in_seconds", "1.0")))),
               collider=("CYLINDER", 30, -52), renderer="ModelSkinned", shadow=(1.6, 0.6))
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


def mech_weapons():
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


def first_projectiles():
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


def first_props():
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


# --- The weapons that lie on the ground, the boosters and the default types ---

def ground_weapon(path, name, model, projectile, interval, speed, spread, title, description, hud, per_shot=1,
                  fan=0.0, reload_time=0.5, loop_sound=None):
    """A weapon the hero carries as a prop and that lies on the ground as a pick-up until collected."""
    actor_type(path, name, "COLLECTIBLE,WEAPON",
               attributes("AFFECTED_BY_GRAVITY", "PLAYERS", hp=1, mass=5, damping=4, radius=0, range_=600, turn=1),
               model, "Behavioral",
               (("Collectible", (("STRING_collectible_type", "WEAPON"), ("STRING_display_name", title))),
                ("ProjectileWeapon", (("ACTOR_TYPE_projectile_actor", projectile), ("INTEGER_clip_size", "0"),
                                      ("INTEGER_ammo_cost_per_shot", "1"), ("STRING_bone_name", "muzzle"),
                                      ("FLOAT_shot_interval", interval), ("FLOAT_projectile_speed", speed),
                                      ("INTEGER_projectiles_per_shot", str(per_shot)),
                                      ("FLOAT_accuracy_spread", spread), ("FLOAT_projectile_spread", "%g" % fan),
                                      ("BOOLEAN_always_shoot_towards_target", "false"),
                                      ("FLOAT_reload_time", "%g" % reload_time)) +
                 # Looped while the weapon fires: one shot per loop, as long as the shot interval.
                 ((("SOUND_loop_snd", loop_sound),) if loop_sound else ()))),
               (("on_ground", (("wrap_mode", "LOOP"), ("play_on_create", "true"),
                               ("forced_animation_length_in_seconds", "1.5"))),),
               custom=(("title", "STRING", title), ("description", "STRING", description),
                       ("hud_image", "BITMAP", hud)),
               collider=("CYLINDER", 12, -20), shadow=(0.5, 0.4))


def ground_weapons():
    ground_weapon("actors/weapons/quillon-blaster.xml", "Quillon Blaster", "models/weapons/quillon-blaster.xml",
                  "actors/projectiles/quillon-projectile.xml", "0.15", "700", "0.05", "Blaster",
                  "Quillon's own sidearm: quick, light shots.", "ui/hud-guns/blaster_silhouette.png",
                  loop_sound="sfx/weapons/blaster-loop")
    ground_weapon("actors/weapons/shotgun.xml", "Shotgun", "models/weapons/shotgun.xml",
                  "actors/projectiles/shell-projectile.xml", "0.6", "800", "0.04", "Shotgun",
                  "A spread of six shells: deadly up close.", "ui/hud-guns/shotgun_silhouette.png",
                  per_shot=6, fan=0.5, reload_time=0.8, loop_sound="sfx/weapons/shotgun-loop")
    ground_weapon("actors/weapons/grenade-launcher.xml", "Grenade Launcher", "models/weapons/grenade-launcher.xml",
                  "actors/projectiles/grenade.xml", "0.9", "500", "0.02", "Grenade Launcher",
                  "Slow, heavy grenades that break up crowds.", "ui/hud-guns/grenade_launcher_silhouette.png",
                  reload_time=1.0, loop_sound="sfx/weapons/grenade-loop")


def boosters():
    def pickup(path, name, model, kind, keys, tags):
        behavior = ("Collectible", (("STRING_collectible_type", kind),) + keys)
        actor_type(path, name, tags, attributes("AFFECTED_BY_GRAVITY", "PLAYERS", hp=1, mass=5, damping=4, radius=0),
                   model, "Behavioral", (behavior,),
                   (("on_ground", (("wrap_mode", "LOOP"), ("play_on_create", "true"),
                                   ("forced_animation_length_in_seconds", "1.5"))),),
                   renderer="CollectibleModel", collider=("CYLINDER", 10, -20), shadow=(0.5, 0.5))

    pickup("actors/pick-ups/speed-boost.xml", "Speed Boost", "models/pick-ups/battery.xml", "POWERUP",
           (("STRING_display_name", "Speed Boost"), ("STRING_value_string", "speed_boost")), "COLLECTIBLE,POWERUP")
    pickup("actors/pick-ups/ability-repulse.xml", "Repulse", "models/pick-ups/perk.xml", "ABILITY",
           (("STRING_display_name", "Repulse"), ("STRING_value_string", "abilities/repulse.nut")), "COLLECTIBLE")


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


def coop_characters():
    """Each co-op slot plays the hero's own character; the slot's colour tells the players apart."""
    text = read_text("characters/quillon.xml")
    for slot in range(1, 5):
        write_text("characters/quillon-coop-%d.xml" % slot, text)


# --- The later kinds, their guns and projectiles, and the hero's beam, spinner and seeker ---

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


def loop(name, seconds, on_create=False):
    values = [("wrap_mode", "LOOP"), ("forced_animation_length_in_seconds", "%g" % seconds)]
    if on_create:
        values.append(("play_on_create", "true"))
    return (name, tuple(values))


def monster(stem, name, attrs, behaviors, anims=(), experience=100, tags="MONSTER", props=(),
            renderer="Model", collider=("CYLINDER", 14, -28), brain="Monster", extra_renderer=()):
    actor_type("actors/monsters/%s.xml" % stem, name, tags, attrs, "models/monsters/%s.xml" % stem, brain,
               behaviors, anims, (("monster_type", "STRING", stem), ("experience", "FLOAT", "%g" % experience)),
               props, collider=collider, renderer=renderer, renderer_values=extra_renderer)


def mattr(hp, speed, damage=8, range_=34, mass=60, accel=1000, turn=6, radius=26, aggro=900, material="flesh",
          stem=None, flags=MONSTER_FLAGS):
    return attributes(flags, "ENEMIES", hp=hp, mass=mass, speed=speed, accel=accel, damage=damage, range_=range_,
                      turn=turn, radius=radius, aggro=aggro, effect_on_death="effects/death-%s.xml" % stem,
                      material=material)


# The hero's rounds (and the mech's) leave their muzzles 23 to 24 units above the ground and fly level, and a
# round hits what its path crosses in height too: a kind lower than that (the burrower, the stalker, the
# spitter, the splinter) was never hit and lived for ever. Their colliders reach this high, as the default's.
HIT_HEIGHT = -28


def later_monsters():
    monster("charger", "Horned Charger",
            mattr(70, 70, damage=10, range_=40, mass=120, turn=5, radius=30, material="horn", stem="charger"),
            ("SeekEnemies", ("ChaseTarget", (("BOOLEAN_allow_wall_breaking", "true"),)), "MeleeAttack",
             ("ChargeAttack", (("FLOAT_damage", "18"), ("FLOAT_charge_minimum_range", "140"),
                               ("FLOAT_charge_maximum_range", "520"))), "Breaker"),
            # The telegraph: it crouches for most of a second, then rushes along the way it faces.
            (melee(0.6), once("crouch", 0.9, (0.0, None, "effects/telegraph-charge.xml")), loop("lurk", 1.0), once("charge", 0.9, (0.05, "charge")),
             ("walk", (("wrap_mode", "LOOP"), ("play_on_create", "true"), ("animation_controller", "EnemyMove"),
                       ("skeleton_animation", "animations/charger/walk.xml"))),
             # A skinned body stays while it holds its model: at its death it sinks into the ground instead.
             ("death", (("category", "DEATH"), ("wrap_mode", "PLAY_ONCE"), ("forced_animation_length_in_seconds", "0.5"),
                        ("event_0_trigger_time", "0.05"), ("event_0_command_word", "death_slide_body_underground")))),
            experience=220, renderer="ModelSkinned", collider=("CYLINDER", 20, -32))
    monster("burrower", "Burrower",
            mattr(40, 110, damage=7, material="earth", stem="burrower"),
            ("SeekEnemies", "ChaseTarget", "MeleeAttack",
             ("Dig", (("INTEGER_hiding_time_max", "2500"), ("INTEGER_dig_interval", "7000")))),
            (melee(0.5), once("dig_in", 0.8, (0.0, None, "effects/telegraph-dig.xml")), loop("hiding", 1.0), once("dig_out", 0.8, (0.7, "dug_out")),
             once("birth", 0.5)),
            experience=120, collider=("CYLINDER", 16, HIT_HEIGHT))
    monster("warper", "Warp Caster",
            mattr(50, 90, damage=6, turn=6, material="aether", stem="warper"),
            ("SeekEnemies", ("ChaseTarget", (("FLOAT_preferred_minimum_distance", "220"),)),
             ("MonsterTeleport", (("FLOAT_preferred_distance", "260"), ("FLOAT_interval", "4"),
                                  ("PARTICLE_EFFECT_teleport_start", "effects/loot-teleport-appear.xml"))),
             ("WhirlwindAttack", (("FLOAT_attack_interval", "9000"), ("FLOAT_attack_duration", "1.2")))),
            # The blink: it flickers for half a second before it goes.
            (once("teleport_start", 0.6, (0.0, None, "effects/telegraph-blink.xml"), (0.5, "teleport")), once("teleport_end", 0.4)),
            experience=200, collider=("CYLINDER", 10, -60))
    monster("stalker", "Stalker",
            mattr(22, 190, damage=5, range_=30, mass=35, accel=1400, turn=9, radius=22, material="horn",
                  stem="stalker"),
            ("SeekEnemies", "ChaseTarget", "Flanking", ("Swarm", (("FLOAT_max_distance", "260"),)), "AvoidFriends",
             "MeleeAttack"),
            (melee(0.35),), experience=50, collider=("CYLINDER", 14, HIT_HEIGHT))
    monster("beamer", "Beamer",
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
    monster("watcher", "Watcher",
            mattr(80, 0, damage=0, mass=400, accel=0, turn=1.2, material="aether", stem="watcher"),
            ("SeekEnemies", ("BeamerAttack", (("FLOAT_attack_interval", "3.5"), ("FLOAT_attack_duration", "1.2")))),
            experience=180, tags="MONSTER,IMMUNE_TO_IMPULSE",
            props=(("eye", "hand", "actors/weapons/watcher-eye.xml"),), collider=("CYLINDER", 14, -70))
    monster("spitter", "Spitter",
            mattr(35, 100, damage=0, turn=5, material="ooze", stem="spitter"),
            ("SeekEnemies", ("ChaseTarget", (("FLOAT_preferred_minimum_distance", "240"),)),
             ("ShooterAttack", (("FLOAT_preferred_attack_range", "420"), ("INTEGER_attack_interval", "1600")))),
            (once("ranged_attack", 0.5, (0.0, None, "effects/telegraph-spit.xml")),), experience=110,
            props=(("mouth", "hand", "actors/weapons/spitter-mouth.xml"),), collider=("CYLINDER", 14, HIT_HEIGHT))
    monster("bloater", "Bloater",
            mattr(30, 150, damage=0, mass=50, turn=6, material="ooze", stem="bloater"),
            ("SeekEnemies", "MoveTowards",
             ("ExplodeOnContact", (("FLOAT_trigger_radius", "55"), ("FLOAT_damage", "25"), ("FLOAT_range", "110"))),
             ("ExplodeOnDeath", (("FLOAT_damage", "15"), ("FLOAT_range", "90"), ("FLOAT_wave_speed", "400"),
                                 ("PARTICLE_EFFECT_explosion_effect", "effects/explosion.xml"))),
             ("SpawnOnDeath", (("STRING_actor_type", "actors/props/acid-pool.xml"),))),
            # The telegraph: it swells for half a second before it bursts.
            (once("trigger", 0.5, (0.0, None, "effects/telegraph-burst.xml"), (0.45, "self_destruct")),), experience=80, collider=("CYLINDER", 18, -34))
    monster("mender", "Mender",
            mattr(45, 80, damage=4, turn=5, material="aether", stem="mender"),
            ("SeekEnemies", ("ChaseTarget", (("FLOAT_preferred_minimum_distance", "280"),)),
             ("AreaHeal", (("FLOAT_heal_interval", "2"), ("FLOAT_heal_per_second", "12"),
                           ("FLOAT_heal_circle_radius", "220"), ("STRING_heal_type", "ELECTRIC"),
                           ("PARTICLE_EFFECT_heal_fx", "effects/timescope-center.xml"))),
             ("SummoningProtection", (("FLOAT_protection_length", "1.5"),))),
            (once("healer", 0.6, (0.0, None, "effects/telegraph-heal.xml")),), experience=160, tags="MONSTER,HEALER", collider=("CYLINDER", 12, -54))
    monster("splitter", "Splitter",
            mattr(50, 100, damage=8, mass=80, material="ooze", stem="splitter"),
            ("SeekEnemies", "ChaseTarget", "MeleeAttack",
             ("FragmentsOnDeath", (("ACTOR_TYPE_fragment_actor", "actors/monsters/splinter.xml"),
                                   ("INTEGER_fragment_count_minimum", "3"), ("INTEGER_fragment_count_maximum", "4")))),
            (melee(0.6),), experience=120, collider=("CYLINDER", 16, -36))
    monster("splinter", "Splinter",
            mattr(8, 200, damage=3, range_=24, mass=15, accel=1600, turn=10, radius=14, material="ooze",
                  stem="splinter"),
            (), experience=20, brain="SimpleChasePlayer", renderer="BitmapBillboard",
            collider=("CYLINDER", 8, HIT_HEIGHT), extra_renderer=(("initial_bitmap_a", "models/textures/splinter.png"),))
    monster("brood-mother", "Brood Mother",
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
               collider=("NONE",), renderer="Beam", casts_shadow=False, shadow=(0.3, 0),
               renderer_values=(("initial_bitmap_a", picture_path),))


def later_projectiles():
    beam("actors/projectiles/eye-beam.xml", "Eye Beam", 14, 520, "models/textures/eye-beam.png", "ENEMIES")
    beam("actors/projectiles/arc-beam.xml", "Arc Beam", 40, 420, "models/textures/arc-beam.png", "PROJECTILES")
    # The spitter's bolt: a glowing ball with a fading trail.
    actor_type("actors/projectiles/warp-bolt.xml", "Spit Bolt", "",
               attributes("SOLID,PROJECTILE", "ENEMIES", hp=1, mass=1, speed=380, turn=1, gravity=0, damping=0,
                          radius=0, damage=8, range_=520, material="shot"),
               "models/projectiles/warp-bolt.xml", "Projectile",
               custom=(("trail_length", "FLOAT", "90"), ("trail_thickness", "FLOAT", "0.8"),
                       ("trail_alpha", "FLOAT", "0.7")),
               collider=("SPHERE", 6), renderer="BitmapPlasmaProjectile", casts_shadow=False, shadow=(0.3, 0.4),
               renderer_values=(("initial_bitmap_a", "models/textures/warp-bolt.png"),
                                ("initial_bitmap_b", "models/textures/warp-bolt-trail.png")))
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
               collider=("SPHERE", 4), renderer="BitmapProjectile", casts_shadow=False, shadow=(0.3, 0.4),
               renderer_values=(("initial_bitmap_a", "models/textures/spinner-shard.png"),
                                ("initial_bitmap_b", "models/textures/spinner-shard-trail.png")))


def seeker_bolt():
    # The seeker's bolt: slow, it picks the monster nearest its shooter's aim and, once it sees it (its first
    # look comes about half a second out), steers onto it. A shot's pull is its dampening times its speed: its
    # flight bends toward where its behaviours steer within an eighth of a second.
    actor_type("actors/projectiles/seeker-bolt.xml", "Seeker Bolt", "",
               attributes("SOLID,PROJECTILE", "PROJECTILES", hp=1, mass=1, speed=280, turn=1, gravity=0,
                          damping=8, radius=0, damage=16, range_=900, material="shot"),
               "models/projectiles/lightning-ball.xml", "Projectile",
               (("SeekMonsters", (("FLOAT_radius", "500"),)), "MoveTowards"),
               custom=(("damage_type", "STRING", "ELECTRIC"),), collider=("SPHERE", 7), casts_shadow=False,
               shadow=(0.3, 0.4))


def later_props():
    # A pool of acid the bloater leaves: it burns what stands in it, lying flat on the ground.
    actor_type("actors/props/acid-pool.xml", "Acid Pool", "",
               attributes("STATIC,INDESTRUCTIBLE", "ENEMIES", hp=1, mass=1000, gravity=0, damping=0, radius=0),
               "models/props/acid-pool.xml", "Behavioral",
               (("AreaDamage", (("FLOAT_damage_per_second", "6"), ("FLOAT_damage_circle_radius", "40"),
                                ("STRING_damage_type", "FIRE"))),),
               (loop("idle", 1.0, True),), collider=("NONE",), renderer="Bitmap", casts_shadow=False,
               shadow=(0.3, 0), renderer_values=(("initial_bitmap_a", "models/textures/acid-pool.png"),))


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
    actor_type("actors/weapons/seeker.xml", "Seeker", "COLLECTIBLE,WEAPON", ground,
               "models/weapons/seeker-gun.xml", "Behavioral",
               (("Collectible", (("STRING_collectible_type", "WEAPON"), ("STRING_display_name", "Seeker"))),
                ("ProjectileWeapon", (("ACTOR_TYPE_projectile_actor", "actors/projectiles/seeker-bolt.xml"),
                                      ("INTEGER_clip_size", "0"), ("INTEGER_ammo_cost_per_shot", "1"),
                                      ("STRING_bone_name", "muzzle"), ("FLOAT_shot_interval", "0.35"),
                                      ("FLOAT_projectile_speed", "280"), ("INTEGER_projectiles_per_shot", "1"),
                                      ("FLOAT_accuracy_spread", "0.05"), ("FLOAT_projectile_spread", "0"),
                                      ("BOOLEAN_always_shoot_towards_target", "false"), ("FLOAT_reload_time", "0.8"),
                                      ("SOUND_loop_snd", "sfx/weapons/spit")))),
               on_ground,
               custom=(("title", "STRING", "Seeker"),
                       ("description", "STRING", "Slow bolts that turn onto the monster nearest your aim."),
                       ("hud_image", "BITMAP", "ui/hud-guns/pistol_silhouette.png")),
               collider=("CYLINDER", 12, -20), shadow=(0.5, 0.4))


if __name__ == "__main__":
    content_common.run(sys.argv[1:], first_monsters, pickups, player_types, backpack, mech_weapons, first_projectiles,
                       first_props, ground_weapons, boosters, default_actor_types, coop_characters, later_monsters,
                       monster_guns, later_projectiles, seeker_bolt, later_props, hero_weapons)
