#!/usr/bin/env python3
"""The arenas under assets/data: what each is made of.

The first arenas (the first one, whose stage file ContentBuildTest writes, and the smaller ones, whose stage
files and prefabs ArenaBuildTest writes through the engine's stage writer, see make_content.sh): their ground
tiles, walls, the ruins' tileset and the preview pictures.

The arenas with a look of their own: for each of the table ARENAS below its ground
tiles, its wall (texture, model and actor type), its decal pictures, the particle effects its emitters play,
its preview picture and its stage file, with its ambient colour, static lights, decals, particle emitters and
a looping ambient sound source besides the walls and the markers the game's modes need. Their ambient loops are made by
make_sounds.py (the "ambience/" entries).

The stage files are written in the format the engine's stage reader reads (and its writer writes): cells,
markers, lights, actors, sound sources, decals, particle emitters. Walls stand on tile points, 60 units
apart; the outer ring closes the arena.

The table LEVELS says which campaign levels play on these arenas; it rewrites those levels' "stage" and
"preview" values in the chapter files and leaves the rest of those hand-written files as they are.

Usage: make_arenas.py [--out DIR]   (see content_common.py)
"""
import math
import random
import re
import sys

import content_common
from content_common import box, quad, read_text, stone, write_model, write_png, write_text

CELL = 60


def speckled(base, accent, size, seed, density=0.06):
    """Blocks of stone with bright flecks of an accent colour (embers in ash, frost in ice, shells in sand)."""
    rng = random.Random(seed)
    ground = stone(base, size, size // 4, seed)
    flecks = set()
    for _ in range(int(size * size * density / 4)):
        x, y = rng.randrange(size), rng.randrange(size)
        flecks.update({(x, y), ((x + 1) % size, y), (x, (y + 1) % size)})

    def pixel(x, y):
        shade = ground(x, y)
        return accent if (x, y) in flecks else shade
    return pixel


def veined(base, vein, size, seed):
    """Dark ground crossed by thin glowing veins (the forge's floor)."""
    rng = random.Random(seed)
    ground = stone(base, size, size // 3, seed)
    lines = [(rng.uniform(0, size), rng.uniform(0, size), rng.uniform(0, math.pi)) for _ in range(3)]

    def pixel(x, y):
        shade = ground(x, y)
        for lx, ly, a in lines:
            d = abs((x - lx) * math.sin(a) - (y - ly) * math.cos(a))
            if d < 1.2:
                return vein
        return shade
    return pixel


def radial(colour, size, shape):
    """A decal picture with alpha: 'crack' jagged rays, 'rune' a ring with marks, 'pool' a soft disc,
    'bones' a scatter of short white bars."""
    c = (size - 1) / 2.0
    rng = random.Random(size * 7 + len(shape))
    rays = [rng.uniform(0, 2 * math.pi) for _ in range(7)]
    bars = [(rng.uniform(-0.7, 0.7), rng.uniform(-0.7, 0.7), rng.uniform(0, math.pi)) for _ in range(9)]

    def pixel(x, y):
        dx, dy = (x - c) / c, (y - c) / c
        r = math.hypot(dx, dy)
        a = 0
        if shape == "crack":
            angle = math.atan2(dy, dx)
            for ray in rays:
                diff = abs((angle - ray + math.pi) % (2 * math.pi) - math.pi)
                width = 0.12 * (1.0 - r) + 0.02 * math.sin(r * 23.0 + ray * 5.0)
                if r < 0.95 and diff < width:
                    a = max(a, 1.0 - r)
            if r < 0.22:
                a = max(a, 1.0 - r * 3.0)
        elif shape == "rune":
            if 0.78 < r < 0.9 or 0.5 < r < 0.56:
                a = 0.9
            angle = math.atan2(dy, dx) % (math.pi / 3)
            if 0.56 <= r <= 0.78 and abs(angle - math.pi / 6) < 0.08:
                a = 0.9
        elif shape == "pool":
            a = max(0.0, 1.0 - r) ** 0.6 * 0.85 if r < 1.0 else 0
        elif shape == "bones":
            for bx, by, ba in bars:
                along = (dx - bx) * math.cos(ba) + (dy - by) * math.sin(ba)
                across = -(dx - bx) * math.sin(ba) + (dy - by) * math.cos(ba)
                if abs(along) < 0.22 and abs(across) < 0.035 or (abs(abs(along) - 0.22) < 0.05 and abs(across) < 0.07):
                    a = 1.0
        a = max(0.0, min(1.0, a))
        return (colour[0], colour[1], colour[2], int(round(a * 255)))
    return pixel


# The arenas. Walls are runs of tile points (x0, y0, x1, y1, inclusive) inside the outer ring; markers,
# lights, decals, emitters and sound sources are in world units. Lights are static point lights (x, y, radius,
# colour, intensity) 80 units above the ground: the ground's lighting adds their pools (scaled by the
# intensity) and each draws a soft highlight on the floor in its colour.
ARENAS = [
    dict(
        ident="ember-forge", name="Ember Forge", width=18, height=14,
        ground=("ash", speckled((96, 82, 72), (190, 90, 40), 120, 31, 0.025)),
        accent=("forge-vein", veined((92, 78, 70), (200, 90, 30), 120, 32)),
        wall=("basalt", stone((92, 86, 88), 64, 16, 33), [(-30, -30, -44, 30, 30, 0), (-20, -20, -58, 20, 20, -44)]),
        ambient=(0.72, 0.62, 0.58),
        # Six pillars of two points each in two rows: lanes between them.
        walls=[(5, 4, 5, 5), (9, 4, 9, 5), (13, 4, 13, 5), (5, 9, 5, 10), (9, 9, 9, 10), (13, 9, 13, 10)],
        markers=[("player_1", 540, 420), ("spawn_enemies", 180, 180), ("spawn_enemies", 900, 180),
                 ("spawn_enemies", 900, 660), ("spawn_enemies", 180, 660), ("crystal_spawn", 360, 420),
                 ("crystal_spawn", 720, 420), ("crystal_spawn", 540, 170), ("statue_spawn", 540, 680)],
        decals=[("crack", (255, 130, 40), 300, 270, 1.4), ("crack", (255, 110, 30), 780, 570, 1.2),
                ("crack", (255, 120, 40), 540, 420, 1.0), ("crack", (255, 140, 50), 780, 270, 0.9)],
        effect=("embers", "effects/gfx/spark.png", "0,0,-1", "0,1,0.6,0.2;1,1,0.2,0"),
        emitters=[(300, 270), (780, 270), (300, 570), (780, 570)],
        # In the lanes between the pillars, so that their red does not wash the stone out.
        lights=[(420, 270, 190, (0.55, 0.26, 0.08), 1.0), (660, 570, 190, (0.55, 0.26, 0.08), 1.0),
                (660, 270, 170, (0.5, 0.22, 0.06), 0.9), (420, 570, 170, (0.5, 0.22, 0.06), 0.9)],
        sound="ambience/forge",
    ),
    dict(
        ident="frost-hollow", name="Frost Hollow", width=18, height=12,
        ground=("frost", speckled((150, 170, 188), (235, 245, 255), 120, 41)),
        accent=None,
        wall=("ice", stone((170, 205, 230), 64, 21, 43), [(-30, -30, -44, 30, 30, 0), (-14, -24, -56, 22, 18, -44)]),
        ambient=(0.8, 0.86, 0.95),
        # Two long diagonal-ish ridges leave a wide lane in the middle and a gap at each end.
        walls=[(4, 3, 7, 3), (7, 4, 7, 4), (11, 8, 14, 8), (11, 7, 11, 7), (4, 8, 6, 8), (12, 3, 14, 3)],
        markers=[("player_1", 540, 360), ("spawn_enemies", 170, 170), ("spawn_enemies", 910, 170),
                 ("spawn_enemies", 910, 550), ("spawn_enemies", 170, 550), ("crystal_spawn", 300, 360),
                 ("crystal_spawn", 780, 360), ("crystal_spawn", 540, 160), ("statue_spawn", 540, 560)],
        decals=[("rune", (190, 230, 255), 540, 360, 2.0), ("pool", (220, 240, 255), 260, 240, 1.6),
                ("pool", (220, 240, 255), 820, 480, 1.6)],
        effect=("snowfall", "effects/gfx/spark.png", "0,0,1", "0,0.9,0.95,1;1,0.7,0.8,1"),
        emitters=[(270, 180), (540, 180), (810, 180), (270, 540), (540, 540), (810, 540)],
        lights=[(260, 240, 200, (0.3, 0.42, 0.6), 0.5), (820, 480, 200, (0.3, 0.42, 0.6), 0.5),
                (540, 360, 230, (0.25, 0.36, 0.52), 0.4)],
        sound="ambience/wind",
    ),
    dict(
        ident="drowned-shrine", name="Drowned Shrine", width=16, height=16,
        ground=("tide", stone((40, 78, 80), 120, 24, 51)),
        accent=("shell-sand", speckled((120, 112, 88), (220, 210, 190), 120, 52)),
        wall=("coral", speckled((150, 70, 80), (230, 150, 140), 64, 53, 0.12),
              [(-28, -28, -36, 28, 28, 0), (-18, -30, -50, 10, 6, -36), (0, -10, -58, 24, 24, -36)]),
        ambient=(0.7, 0.85, 0.85),
        # A plus of short walls out by the ring, open at the four diagonals, and a wide open floor round the
        # shrine at the centre: with longer arms and the two blocks beside the shrine the monsters of the four
        # corners met the hero there with no room to step aside.
        walls=[(8, 3, 8, 4), (8, 12, 8, 13), (3, 8, 4, 8), (12, 8, 13, 8), (5, 5, 5, 5), (11, 11, 11, 11)],
        markers=[("player_1", 480, 480), ("spawn_enemies", 170, 170), ("spawn_enemies", 790, 170),
                 ("spawn_enemies", 790, 790), ("spawn_enemies", 170, 790), ("crystal_spawn", 300, 660),
                 ("crystal_spawn", 660, 300), ("crystal_spawn", 300, 300), ("statue_spawn", 660, 660)],
        decals=[("pool", (40, 160, 150), 480, 480, 3.0), ("rune", (120, 255, 200), 480, 480, 1.6),
                ("pool", (30, 130, 140), 240, 720, 1.8), ("pool", (30, 130, 140), 720, 240, 1.8)],
        effect=("bubbles", "effects/gfx/ring.png", "0,0,-1", "0,0.5,1,0.9;1,0.3,0.8,1", "0.12;0.25"),
        emitters=[(480, 480), (240, 720), (720, 240)],
        lights=[(480, 480, 250, (0.15, 0.6, 0.5), 0.6), (240, 720, 190, (0.12, 0.5, 0.45), 0.5),
                (720, 240, 190, (0.12, 0.5, 0.45), 0.5)],
        sound="ambience/drips",
    ),
    dict(
        ident="bone-field", name="Bone Field", width=20, height=12,
        ground=("bone-dust", speckled((150, 138, 112), (228, 220, 200), 120, 61)),
        accent=("old-blood", stone((110, 70, 60), 120, 30, 62)),
        wall=("bone", speckled((200, 190, 160), (240, 236, 222), 64, 63, 0.1),
              [(-10, -26, -58, 10, 26, 0), (-26, -10, -40, 26, 10, -30)]),
        ambient=(0.85, 0.8, 0.76),
        # Short walls scattered over a wide field: cover, and no two meeting.
        walls=[(4, 4, 4, 4), (7, 7, 8, 7), (11, 3, 11, 4), (14, 7, 14, 8), (16, 4, 17, 4), (5, 9, 6, 9),
               (12, 9, 12, 9)],
        markers=[("player_1", 600, 360), ("spawn_enemies", 170, 170), ("spawn_enemies", 1030, 170),
                 ("spawn_enemies", 1030, 550), ("spawn_enemies", 170, 550), ("spawn_enemies", 600, 150),
                 ("crystal_spawn", 330, 360), ("crystal_spawn", 870, 360), ("crystal_spawn", 600, 560),
                 ("statue_spawn", 930, 160)],
        decals=[("bones", (235, 228, 210), 300, 480, 1.5), ("bones", (235, 228, 210), 900, 240, 1.5),
                ("bones", (235, 228, 210), 600, 600, 1.2), ("pool", (120, 30, 30), 420, 220, 1.4),
                ("pool", (120, 30, 30), 780, 520, 1.4)],
        effect=("dust-motes", "effects/gfx/smoke.png", "1,0.2,0", "0,0.8,0.7,0.55;1,0.6,0.5,0.4"),
        emitters=[(300, 300), (900, 300), (600, 500)],
        lights=[(420, 220, 200, (0.45, 0.08, 0.05), 0.5), (780, 520, 200, (0.45, 0.08, 0.05), 0.5),
                (600, 360, 170, (0.35, 0.06, 0.04), 0.4)],
        sound="ambience/hollow",
    ),
]


# The campaign levels that play on these arenas (chapter file, level number, arena), written into their
# "stage" and "preview" nodes. The chapters' first levels and their boss levels keep their arenas.
LEVELS = [
    ("meta-game/chapter1.xml", 7, "frost-hollow"),
    ("meta-game/chapter2.xml", 4, "drowned-shrine"),
    ("meta-game/chapter2.xml", 8, "bone-field"),
    # The Lighthouse lasted past four minutes on the walled sunken court, hunting its last monsters.
    ("meta-game/chapter2.xml", 9, "frost-hollow"),
    ("meta-game/chapter3.xml", 1, "bone-field"),
    ("meta-game/chapter3.xml", 3, "frost-hollow"),
    ("meta-game/chapter3.xml", 7, "ember-forge"),
]


def ground_tile(ident, pixel):
    write_png("ground-tiles/%s-diffuse.png" % ident, 120, 120, pixel)
    write_text("ground-tiles/%s.xml" % ident, "\n".join([
        '<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="INFO">',
        '\t\t<node id="%s" diffuse="ground-tiles/%s-diffuse.png" depth="0" tags="" />' % (ident, ident),
        "\t</array>", "</root>", ""]))


def wall_kind(ident, pixel, boxes):
    write_png("models/textures/%s-wall.png" % ident, 64, 64, pixel)
    faces = []
    for b in boxes:
        faces += box(*b)
    write_model("models/arena/%s-wall.xml" % ident, "%s_wall" % ident.replace("-", "_"),
                "models/textures/%s-wall.png" % ident, faces)
    # The stone wall's type with its own name and model.
    wall = read_text("actors/walls/stone-wall.xml")
    title = " ".join(part.capitalize() for part in ident.split("-")) + " Wall"
    wall = wall.replace("Stone Wall", title).replace("models/arena/stone-wall.xml", "models/arena/%s-wall.xml" % ident)
    write_text("actors/walls/%s-wall.xml" % ident, wall)


def effect(ident, bitmap, direction, colours, scale="0.6;1.2"):
    # A slow, endless drift of a few particles around the emitter.
    write_text("effects/%s.xml" % ident, "\n".join([
        '<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="DEFAULT">',
        ('\t\t<node class="BITMAP" bitmaps="%s" number_of_particles="1;2" age_to_die="1.6;2.6" '
         'blend_mode="ADDITIVE" position_offset="0,0,-20" position_spread_box="90,90,10" move_speed="12;30" '
         'move_direction="%s" gravity_multiplier="0" scale_multiplier="%s" alpha_curve="0,0;0.25,0.8;1,0" '
         'color_curve="%s" />') % (bitmap, direction, scale, colours),
        "\t</array>", "</root>", ""]))


def wall_points(arena):
    w, h = arena["width"], arena["height"]
    points = []
    for x in range(1, w):
        points += [(x, 1), (x, h - 1)]
    for y in range(2, h - 1):
        points += [(1, y), (w - 1, y)]
    for x0, y0, x1, y1 in arena["walls"]:
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                points.append((x, y))
    seen = set()
    unique = []
    for p in points:
        if p not in seen:
            seen.add(p)
            unique.append(p)
    return unique


def stage_file(arena):
    w, h = arena["width"], arena["height"]
    ground = "ground-tiles/" + arena["ground"][0]
    accent = "ground-tiles/" + arena["accent"][0] if arena["accent"] else None
    lines = ['<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '<array id="INFO">',
             ' <node id="creator_program" value="emberline" />', ' <node id="creator_version" value="0.1.0" />',
             ' <node id="cells_width" value="%d" />' % w, ' <node id="cells_height" value="%d" />' % h,
             ' <node id="ambient_light" r="%.2f" g="%.2f" b="%.2f" />' % arena["ambient"],
             ' <node id="name" value="%s" />' % arena["name"], ' <node id="key_values"', " />", "</array>", "",
             '<array id="CELLS">']
    for y in range(h):
        for x in range(w):
            middle = w // 3 <= x < w - w // 3 and h // 3 <= y < h - h // 3
            tile = accent if accent and middle and (x + y) % 2 == 0 else ground
            lines.append(' <node x="%d" y="%d" type="%s" />' % (x, y, tile))
    lines += ["</array>", "", '<array id="LIGHT">']
    for x, y, radius, (r, g, b), intensity in arena["lights"]:
        lines.append(' <node x="%d" y="%d" z="-80" type="POINT" color_r="%.2f" color_g="%.2f" color_b="%.2f" '
                     'intensity="%.2f" radius="%.2f" />' % (x, y, r, g, b, intensity, radius))
    lines += ["</array>", "", '<array id="MARKER">']
    cx, cy = w * CELL / 2.0, h * CELL / 2.0
    for name, x, y in arena["markers"]:
        angle = ""
        if name == "spawn_enemies":
            # Spawners face the middle of the arena, to the nearest eighth of a turn.
            a = round(math.atan2(cy - y, cx - x) * 4.0 / math.pi) * 45.0
            angle = ' angle_z="%.2f"' % a if a != 0 else ""
        lines.append(' <node id="%s" x="%d" y="%d"%s radius="60" collider_type="CYLINDER" />' % (name, x, y, angle))
    lines += ["</array>", "", '<array id="ACTOR">']
    wall = "actors/walls/%s-wall.xml" % arena["wall"][0]
    for x, y in wall_points(arena):
        lines.append(' <node x="%d" y="%d" type="%s" />' % (x * CELL, y * CELL, wall))
    lines += ["</array>", "", '<array id="SOUND_SOURCE">',
              (' <node id="ambience" x="%d" y="%d" play_type="AMBIENT_SOUND" radius_inner="%d" radius_outer="%d" '
               'sound="sfx/%s" looping="1" volume="0.5" trigger_on_game_start="true" '
               'trigger_end_on_leave_radius="false" />') % (cx, cy, w * CELL, w * CELL * 2, arena["sound"]),
              "</array>", "", '<array id="DECAL">']
    for shape, colour, x, y, scale in arena["decals"]:
        r, g, b = (c / 255.0 for c in colour)
        lines.append(' <node x="%d" y="%d" scale="%.2f" bm="stages/decals/%s.png" color_r="%.2f" color_g="%.2f" '
                     'color_b="%.2f" blend_mode="%s" sort_layer="0" />'
                     % (x, y, scale, shape, r, g, b, "ADDITIVE" if shape in ("crack", "rune") else "NORMAL"))
    lines += ["</array>", "", '<array id="PARTICLE_EMITTER">']
    for x, y in arena["emitters"]:
        lines.append(' <node x="%d" y="%d" emit_interval="0.35" effect="effects/%s.xml" />' % (x, y, arena["effect"][0]))
    lines += ["</array>", "", '<array id="CAMERA">', "</array>", "", "</root>", ""]
    write_text("stages/%s.xml" % arena["ident"], "\n".join(lines))


def preview(arena):
    """The stage from above on its preview picture: its ground and its walls, dark."""
    w, h = arena["width"], arena["height"]
    ground = arena["ground"][1]
    walls = set(wall_points(arena))
    pw, ph = 64, 36
    scale = max(w / float(pw), h / float(ph)) * CELL

    def pixel(x, y):
        wx, wy = (x + 0.5 - pw / 2.0) * scale + w * CELL / 2.0, (y + 0.5 - ph / 2.0) * scale + h * CELL / 2.0
        if not (0 <= wx < w * CELL and 0 <= wy < h * CELL):
            return (12, 12, 14)
        if (int(round(wx / CELL)), int(round(wy / CELL))) in walls:
            return (30, 30, 32)
        return ground(int(wx) % 120, int(wy) % 120)
    write_png("stages/preview/%s.png" % arena["ident"], pw, ph, pixel)


def levels():
    changed = {}
    for chapter, level, stem in LEVELS:
        if chapter not in changed:
            changed[chapter] = read_text(chapter)
        text = changed[chapter]
        match = re.search(r'(<array id="LEVEL_%d">.*?</array>)' % level, text, re.S)
        if match is None:
            sys.exit("%s has no level %d" % (chapter, level))
        block = match.group(1)
        block = re.sub(r'(id="preview" value=")[^"]*(")', r"\1stages/preview/%s.png\2" % stem, block)
        block = re.sub(r'(id="stage" value=")[^"]*(")', r"\1stages/%s.xml\2" % stem, block)
        changed[chapter] = text[:match.start()] + block + text[match.end():]
    for chapter, text in changed.items():
        write_text(chapter, text)


def first_arenas():
    # The first arena: stone cells and stone walls; its copy for the tutorial levels is the same.
    write_png("ground-tiles/stone-diffuse.png", 120, 120, stone((92, 88, 80), 120, 30, 3))
    write_png("models/textures/stone-wall.png", 64, 64, stone((120, 112, 100), 64, 16, 7))
    write_model("models/arena/stone-ground.xml", "stone_ground", "ground-tiles/stone-diffuse.png",
                quad(-30, -30, 30, 30))
    write_model("models/arena/stone-wall.xml", "stone_wall", "models/textures/stone-wall.png",
                box(-30, -30, -60, 30, 30, 0))
    write_png("stages/preview/survival.png", 64, 36, lambda x, y: content_common._mix((60, 20, 20), (20, 10, 14),
                                                                                      y / 35))
    write_png("stages/preview/eldritch-land.png", 64, 36, stone((92, 88, 80), 64, 12, 3))
    # The smaller arenas: sand and moss ground, and the ruin wall (the stone wall's type with a broken-top
    # model) of the ruins' tileset.
    ground_tile("sand", stone((150, 132, 96), 120, 40, 5))
    ground_tile("moss", stone((62, 86, 58), 120, 24, 9))
    wall_kind("ruin", stone((96, 104, 92), 64, 21, 11), [(-30, -30, -44, 30, 30, 0), (-22, -22, -60, 14, 14, -44)])
    write_text("tilesets/tileset-ruins.xml", "\n".join([
        '<?xml version="1.0" encoding="iso-8859-1"?>', "<root>", '\t<array id="INFO">',
        '\t\t<node id="patterns" value="tilesets/patterns.xml" />', '\t\t<node id="category" value="ruins" />',
        '\t\t<node id="tile_size" value="60" />', "\t</array>", '\t<array id="wall">',
        '\t\t<node id="block" output="actors/walls/ruin-wall.xml" />', "\t</array>", "</root>", ""]))
    write_png("stages/preview/sunken-court.png", 64, 36, stone((150, 132, 96), 64, 12, 5))
    write_png("stages/preview/moss-gate.png", 64, 36, stone((62, 86, 58), 64, 12, 9))
    write_png("stages/preview/ruined-ring.png", 64, 36, stage_walls("stages/ruined-ring.xml", 64, 36,
                                                                   stone((96, 104, 92), 64, 12, 11)))


def stage_walls(stage, width, height, ground):
    """The stage seen from above on the ground picture: its walls dark, the stage a square in the middle. Read
    from the shipped stage file, so the picture shows the gaps a player finds there."""
    text = read_text(stage)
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


def new_arenas():
    # The decal pictures are white; each decal on a stage gives its colour.
    for shape in ("crack", "rune", "pool", "bones"):
        write_png("stages/decals/%s.png" % shape, 128, 128, radial((255, 255, 255), 128, shape), alpha=True)
    for arena in ARENAS:
        ground_tile(*arena["ground"])
        if arena["accent"]:
            ground_tile(*arena["accent"])
        wall_kind(*arena["wall"])
        effect(*arena["effect"])
        stage_file(arena)
        preview(arena)


if __name__ == "__main__":
    content_common.run(sys.argv[1:], first_arenas, new_arenas, levels)
