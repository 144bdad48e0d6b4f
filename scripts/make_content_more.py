#!/usr/bin/env python3
"""More of the game's content under assets/data, after make_content.py and make_content_extra.py:

- the weapons that lie on the ground (the blaster, a shotgun and a grenade launcher: each a pick-up that the
  hero carries once collected), their models and HUD silhouettes, and the loot list "loot-manager.xml";
- the hero's ability scripts in abilities/ and an ability pick-up;
- perk, powerup and elite scripts with their icons;
- the sand and moss ground tiles and the ruin wall tileset of the smaller arenas, whose stage files (and the
  prefabs of the statues) are written by the engine's stage writer (ArenaBuildTest, see make_content.sh);
- the campaign levels that play on those arenas.

Run from anywhere.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content import ROOT, bone_at, box, stone, write_model, write_png  # noqa: E402
from make_content_extra import actor_type, attributes, write_text  # noqa: E402


# --- Pictures ---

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


def stage_walls(stage, width, height, ground):
    """The stage seen from above on the ground picture: its walls dark, the stage a square in the middle. Read
    from the shipped stage file, so the picture shows the gaps a player finds there."""
    with open(os.path.join(ROOT, stage)) as source:
        text = source.read()
    cells = int(re.search(r'id="cells_width" value="(\d+)"', text).group(1)) * 60
    walls = [(float(x), float(y)) for x, y in
             re.findall(r'<node x="([-\d.]+)" y="([-\d.]+)" type="actors/walls/[^"]*"', text)]
    left = (width - height) // 2
    scale = cells / float(height)

    def pixel(x, y):
        shade = ground(x, y)  # drawn for every pixel, so the ground's pattern stays the same
        wx, wy = (x - left + 0.5) * scale, (y + 0.5) * scale
        if any(abs(wx - cx) < 30.0 and abs(wy - cy) < 30.0 for cx, cy in walls):
            return (34, 36, 32)
        return shade
    return pixel


def pictures():
    write_png("models/textures/shotgun.png", 4, 4, lambda x, y: (60, 48, 40) if y < 2 else (150, 150, 160))
    write_png("models/textures/grenade-launcher.png", 4, 4, lambda x, y: (50, 70, 45) if y < 2 else (200, 120, 40))
    write_png("models/textures/ruin-wall.png", 64, 64, stone((96, 104, 92), 64, 21, 11))
    write_png("ground-tiles/sand-diffuse.png", 120, 120, stone((150, 132, 96), 120, 40, 5))
    write_png("ground-tiles/moss-diffuse.png", 120, 120, stone((62, 86, 58), 120, 24, 9))
    write_png("stages/preview/sunken-court.png", 64, 36, stone((150, 132, 96), 64, 12, 5))
    write_png("stages/preview/moss-gate.png", 64, 36, stone((62, 86, 58), 64, 12, 9))
    write_png("stages/preview/ruined-ring.png", 64, 36, stage_walls("stages/ruined-ring.xml", 64, 36,
                                                                   stone((96, 104, 92), 64, 12, 11)))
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


# --- Models ---

def weapon_skeleton(name, muzzle):
    return (name, [("root", None, bone_at(0, 0, 0)), ("muzzle", "root", bone_at(*muzzle, along_x=True))])


def models():
    # Held like the blaster: in the hero's frame, pointing along +x, the muzzle at the barrel's tip.
    write_model("models/weapons/shotgun.xml", "shotgun", "models/textures/shotgun.png",
                box(2, 8, -26, 30, 14, -21) + box(2, 9, -21, 8, 13, -15),
                weapon_skeleton("shotgun", (30, 11, -24)))
    write_model("models/weapons/grenade-launcher.xml", "grenade_launcher", "models/textures/grenade-launcher.png",
                box(2, 7, -28, 22, 15, -20) + box(22, 9, -26, 28, 13, -22) + box(6, 9, -20, 10, 13, -15),
                weapon_skeleton("grenade_launcher", (28, 11, -24)))
    write_model("models/arena/ruin-wall.xml", "ruin_wall", "models/textures/ruin-wall.png",
                box(-30, -30, -44, 30, 30, 0) + box(-22, -22, -60, 14, 14, -44))


# --- Ground tiles, walls and tileset ---

def arena_kit():
    for ident in ("sand", "moss"):
        write_text("ground-tiles/%s.xml" % ident, "\n".join([
            '<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="INFO">',
            '\t\t<node id="%s" diffuse="ground-tiles/%s-diffuse.png" depth="0" tags="" />' % (ident, ident),
            "\t</array>", "</root>", ""]))
    # The ruin wall is the stone wall's type with a broken-top model.
    with open(os.path.join(ROOT, "actors/walls/stone-wall.xml")) as source:
        wall = source.read()
    wall = wall.replace("Stone Wall", "Ruin Wall").replace("models/arena/stone-wall.xml", "models/arena/ruin-wall.xml")
    write_text("actors/walls/ruin-wall.xml", wall)
    write_text("tilesets/tileset-ruins.xml", "\n".join([
        '<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="INFO">',
        '\t\t<node id="patterns" value="tilesets/patterns.xml" />', '\t\t<node id="category" value="ruins" />',
        '\t\t<node id="tile_size" value="60" />', "\t</array>", '\t<array id="wall">',
        '\t\t<node id="block" output="actors/walls/ruin-wall.xml" />', "\t</array>", "</root>", ""]))


# --- Weapons and loot ---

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


# (file stem, probability, tier)
WEAPON_LOOT = [("quillon-blaster", 2, 0), ("shotgun", 3, 1), ("grenade-launcher", 2, 2)]
# Boosters: the battery names no script; the speed boost's powerup and the repulse ability exist below.
BOOSTER_LOOT = [("actors/pick-ups/battery.xml", 4), ("actors/pick-ups/speed-boost.xml", 2),
                ("actors/pick-ups/ability-repulse.xml", 1)]


def weapons():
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
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="WEAPON_LIST">']
    lines += ['\t\t<node actor_type="actors/weapons/%s.xml" probability="%d" tier="%d" />' % w for w in WEAPON_LOOT]
    lines += ["\t</array>", '\t<array id="BOOSTER_LIST">']
    lines += ['\t\t<node actor_type="%s" probability="%d" />' % b for b in BOOSTER_LOOT]
    lines += ["\t</array>", "</root>", ""]
    write_text("loot-manager.xml", "\n".join(lines))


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


# --- Scripts ---

NOVA = """// Nova: a ring of plasma bursts from the hero and burns every enemy close by.
// Each use runs in a VM of its own, so these globals belong to one burst.
user <- 0;
elapsed <- 0.0;

function OnMetaDataRead()
{
    return {
        id = "abilities/nova.nut",
        name = "Nova",
        description = "A burst of plasma around you harms every enemy close by.",
        activations_before_cooldown = 1,
        number_of_activations = 3,
        cooldown_time = 6.0,
        activation_cost = 0,
        cost_per_second = 0,
        activation_sound = "sfx/big_hit",
        icon = "abilities/icons/nova.png"
    };
}

function OnInitialize(handle, owner)
{
    user = handle;
    local at = StageObject_GetStagePosition(handle);
    if (at == null)
    {
        return false;
    }
    Game_CreateExplosion(at[0], at[1], 220.0, 90.0, "effects/explosion-plasma.xml", handle);
    Game_ShakeScreen(4.0, 20.0, 0.4);
    return true;
}

function OnUpdate(dt)
{
    elapsed += dt;
}

function IsFinished()
{
    return elapsed >= 0.5;
}

function OnTriggerDown()
{
}

function OnTriggerUp()
{
}

function OnDestroy()
{
}
"""

REPULSE = """// Repulse: throws every enemy around the hero back and stuns it with a small jolt.
user <- 0;
elapsed <- 0.0;
pushed <- false;

function OnMetaDataRead()
{
    return {
        id = "abilities/repulse.nut",
        name = "Repulse",
        description = "Pushes the enemies around you away.",
        activations_before_cooldown = 1,
        number_of_activations = 4,
        cooldown_time = 4.0,
        activation_cost = 0,
        cost_per_second = 0,
        activation_sound = "sfx/thumps",
        icon = "abilities/icons/repulse.png"
    };
}

function OnInitialize(handle, owner)
{
    user = handle;
    local near = Game_QueryActorsInRadiusNotInFriendGroup(180.0, handle);
    if (near != null && near.len() > 0)
    {
        Game_DealDamageToActors(handle, near, 15.0, "ELECTRIC", "abilities/repulse.nut");
    }
    return true;
}

function OnUpdate(dt)
{
    // The push comes a frame after the jolt: a monster stops where an electric hit finds it, and would stop
    // the push with it.
    if (!pushed)
    {
        Game_AddImpactToEnemies(user, 320.0);
        pushed = true;
    }
    elapsed += dt;
}

function IsFinished()
{
    return elapsed >= 0.25;
}

function OnTriggerDown()
{
}

function OnTriggerUp()
{
}

function OnDestroy()
{
}
"""

NUKE = """
function OnActivated(handle)
{
    if (handle == 0)
    {
        return;
    }
    local near = Game_QueryActorsInRadiusNotInFriendGroup(700.0, handle);
    if (near != null && near.len() > 0)
    {
        Game_DealDamageToActors(handle, near, 100000.0, "EXPLOSION", "nuke");
    }
    Game_AddTimeDilation("nuke", 1.5, 0.3);
    Game_ShakeScreen(10.0, 20.0, 0.6);
}
"""

# (id, serial, name, description, flavour, modifiers, icon colour, icon sign)
PERKS = [
    ("sharp_rounds", 1, "Sharp Rounds", "Your weapons deal 25% more damage.", "Every round filed by hand.",
     {"weapon_damage_increase": 0.25}, (180, 60, 50), "up"),
    ("quick_trigger", 2, "Quick Trigger", "Your weapons fire 20% faster.", "A lighter spring.",
     {"weapon_fire_rate_increase": 0.2}, (200, 150, 40), "bolt"),
    ("swift_boots", 3, "Swift Boots", "You move 15% faster.", "Salt-stained, but light.",
     {"speed_increase": 0.15}, (60, 150, 90), "up"),
    ("thick_skin", 4, "Thick Skin", "You take 20% less damage.", "Scales grow where the tide touched.",
     {"damage_resistance_increase": 0.2}, (110, 100, 160), "cross"),
    ("deep_lore", 5, "Deep Lore", "Kills give 25% more experience.", "The old books were right.",
     {"xp_increase": 0.25}, (70, 110, 170), "star"),
]
PERK_ICONS = [(p[0], p[6], p[7]) for p in PERKS]


TUTORIAL = """// The tutorial levels' stage script: a tutorial level has no waves of its own, so this one brings small
// waves that grow slowly, each spread over some seconds so that a new player meets the monsters a few at a
// time, and lets the level end once they are beaten (the waves mode still waits for the last wave, its ten
// seconds and the last living enemy). Each level's creature count multiplier scales the waves, so the
// same script grows harder from one tutorial level to the next.
function OnGameStart()
{
    // Nothing else on screen says how to play.
    Game_AddUIMessage("WASD: move    Mouse: aim    Hold the left button: fire");
    // A single monster first, then pairs: one learns to aim before having to keep moving.
    Game_AddMonsterWave(1, 8.0);
    Game_AddMonsterWave(2, 10.0);
    Game_AddMonsterWave(2, 10.0);
    Game_AddMonsterWave(3, 12.0);
    Game_AddMonsterWave(3, 12.0);
    Game_AddMonsterWave(4, 14.0);
    Game_AddMonsterWave(4, 14.0);
    Game_AddMonsterWave(5, 16.0);
    Game_SetTutorialLevelCompleted();
}

function OnUpdate(dt)
{
}
"""


def squirrel_table(values, indent="        "):
    lines = []
    for key, value in values:
        if isinstance(value, bool):
            text = "true" if value else "false"
        elif isinstance(value, (int, float)):
            text = "%g" % value
        else:
            text = '"%s"' % value
        lines.append("%s%s = %s" % (indent, key, text))
    return ",\n".join(lines)


def perk_script(meta, modifiers, comment, extra=""):
    return "\n".join([
        "// %s" % comment, "function OnMetaDataRead()", "{", "    return {", squirrel_table(meta), "    };", "}", "",
        "function OnModifierRead()", "{", "    return {", squirrel_table(modifiers), "    };", "}", ""]) + extra


def scripts():
    write_text("abilities/nova.nut", NOVA)
    write_text("abilities/repulse.nut", REPULSE)
    write_text("stages/tutorial.nut", TUTORIAL)
    for ident, serial, name, desc, flavour, modifiers, _, _ in PERKS:
        meta = [("id", ident), ("name", name), ("desc", desc), ("flavor", flavour), ("serial_number", serial),
                ("icon", "perks/icons/%s.png" % ident), ("small_icon", "perks/icons/small/%s.png" % ident)]
        write_text("perks/%s.nut" % ident, perk_script(meta, sorted(modifiers.items()), "Perk: %s" % desc))
    write_text("powerups/speed_boost.nut", perk_script(
        [("id", "speed_boost"), ("name", "Speed Boost"), ("desc", "Run faster for ten seconds."), ("duration", 10.0),
         ("serial_number", 40), ("icon", "perks/icons/swift_boots.png"),
         ("small_icon", "perks/icons/small/swift_boots.png")],
        [("speed_increase", 0.5)], "Powerup: the speed boost pick-up's ten seconds of haste."))
    # The instant nuke pick-up's powerup: its blast is the whole effect, the powerup itself ends at once.
    write_text("powerups/nuke.nut", perk_script(
        [("id", "nuke"), ("name", "Nuke"), ("desc", "Destroys every monster around you."), ("duration", 0.5),
         ("serial_number", 41), ("icon", "powerups/icons/nuke.png"), ("small_icon", "powerups/icons/small/nuke.png")],
        [], "Powerup: the instant nuke, which burns out every monster around the one who takes it.", NUKE))
    write_text("elite-monsters/hardened.nut", perk_script(
        [("id", "hardened"), ("name", "Hardened"), ("serial_number", 60)],
        [("creature_health_increase", 1.0), ("creature_speed_increase", 0.15)],
        "Elite upgrade: twice the health and a little more speed."))


# --- Hero, unlocks and campaign ---

def hero():
    """The hero's actor type carries the ability behaviour; the character file names the default ability."""
    path = os.path.join(ROOT, "actors/player/quillon.xml")
    with open(path) as source:
        text = source.read()
    if '<node id="Ability"' not in text:
        text = text.replace('\t\t<node id="Player" />\n', '\t\t<node id="Player" />\n\t\t<node id="Ability" />\n', 1)
        write_text("actors/player/quillon.xml", text)
    path = os.path.join(ROOT, "characters/quillon.xml")
    with open(path) as source:
        text = source.read()
    if "default_ability" not in text:
        text = text.replace('actors/weapons/quillon-blaster.xml" />\n',
                            'actors/weapons/quillon-blaster.xml" />\n'
                            '\t\t<node id="default_ability" value="abilities/nova.nut" />\n', 1)
        write_text("characters/quillon.xml", text)


def unlocks():
    """The perks are there from the start; the new weapons come early in the unlock queue."""
    path = os.path.join(ROOT, "unlock-queue.xml")
    with open(path) as source:
        text = source.read()
    if 'id="sharp_rounds"' not in text:
        extra = "".join('\t\t<node id="%s" type="perk" />\n' % p[0] for p in PERKS)
        text = text.replace('\t\t<node id="quillon-blaster" type="weapon" />\n',
                            '\t\t<node id="quillon-blaster" type="weapon" />\n' + extra, 1)
    if 'id="shotgun"' not in text:
        text = text.replace('\t\t<node id="mech" type="meta" />\n', '\t\t<node id="mech" type="meta" />\n'
                            '\t\t<node id="shotgun" type="weapon" />\n', 1)
        text = text.replace('\t\t<node id="ability" type="meta" />\n', '\t\t<node id="ability" type="meta" />\n'
                            '\t\t<node id="grenade-launcher" type="weapon" />\n', 1)
    write_text("unlock-queue.xml", text)


# Which levels play on the smaller arenas: (chapter file, level number, stage stem). Each chapter moves
# between the arenas, so that its levels do not all play on one.
LEVEL_ARENAS = [("meta-game/chapter1.xml", 4, "sunken-court"), ("meta-game/chapter1.xml", 5, "ruined-ring"),
                ("meta-game/chapter1.xml", 6, "moss-gate"), ("meta-game/chapter1.xml", 8, "sunken-court"),
                ("meta-game/chapter1.xml", 9, "ruined-ring"), ("meta-game/chapter2.xml", 2, "ruined-ring"),
                ("meta-game/chapter2.xml", 3, "moss-gate"), ("meta-game/chapter2.xml", 5, "sunken-court"),
                ("meta-game/chapter2.xml", 6, "ruined-ring"), ("meta-game/chapter2.xml", 7, "moss-gate"),
                ("meta-game/chapter2.xml", 9, "sunken-court"),
                ("meta-game/chapter3.xml", 1, "sunken-court"), ("meta-game/chapter3.xml", 2, "ruined-ring"),
                ("meta-game/chapter3.xml", 4, "moss-gate"), ("meta-game/chapter3.xml", 5, "ruined-ring"),
                ("meta-game/chapter3.xml", 6, "sunken-court"), ("meta-game/chapter3.xml", 8, "moss-gate"),
                ("meta-game/chapter3.xml", 9, "ruined-ring")]


def campaign_arenas():
    for chapter, level, stem in LEVEL_ARENAS:
        path = os.path.join(ROOT, chapter)
        if not os.path.exists(path):
            continue
        with open(path) as source:
            text = source.read()
        pattern = re.compile(r'(<array id="LEVEL_%d">.*?</array>)' % level, re.S)
        match = pattern.search(text)
        if match is None:
            continue
        block = match.group(1)
        block = re.sub(r'(id="preview" value=")[^"]*(")', r"\1stages/preview/%s.png\2" % stem, block)
        block = re.sub(r'(id="stage" value=")[^"]*(")', r"\1stages/%s.xml\2" % stem, block)
        write_text(chapter, text[:match.start()] + block + text[match.end():])


if __name__ == "__main__":
    pictures()
    models()
    arena_kit()
    weapons()
    boosters()
    scripts()
    hero()
    unlocks()
    campaign_arenas()
