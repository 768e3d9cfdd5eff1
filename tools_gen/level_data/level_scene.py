"""The brewing level's own scene parts: the level template's layout (move
targets of the tray and the wand, the cauldron pivot with its render-texture
cameras, the recipe book, the Brewling's stand), the ingredient tray and its
world-space badges, the prop materials and their stand-in meshes.

make_level_data.py calls these; the output lands under Resources/ with the rest
of the level data.
"""
import math
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
from gltf_writer import MeshBuilder, write_glb  # noqa: E402
import wand_models  # noqa: E402

# Keys of the two move animators, by enum value.
TRAY_KEYS = {"StartPosition": 0, "TablePosition": 1, "ExitPosition": 2}
WAND_KEYS = {"StartPosition": 0, "CauldronPosition": 1, "ExitPosition": 2, "WavePosition": 3}

# Where things stand in a level, in world units (the camera's start shot looks
# at the table and the pot from (0, 16, -27), see tools_gen/scenes/make_scenes.py).
# The tray slides in from the right, rests in front of the cauldron and leaves
# to the left.
TABLE_Y = 0.8
# In front of the cauldron, whose belly reaches 3.9 from its centre: the tray and what is played on the
# table (the cutting board, the mortar, the melting pot) stand clear of it.
TRAY_Z = -5.4
TRAY_TARGETS = {"StartPosition": (5.0, TABLE_Y, TRAY_Z), "TablePosition": (0.0, TABLE_Y, TRAY_Z),
                "ExitPosition": (-5.0, TABLE_Y, TRAY_Z)}
TRAY_SECONDS = 0.6
CAULDRON_AT = (0.0, 0.0, 0.6)
# The wand lies along +z from its pivot (tip 3.4 ahead, handle 0.6 behind). For the tapping step it waits
# lying over the mouth, just above the rim (6.6 high) and the fullest brew, where the tray shot and the
# merge shot see all of it over the front rim, its tip over the brew short of the far rim; stood up by the
# finger it stays under the instruction box and its charge marks.
WAND_TARGETS = {"StartPosition": (1.6, 5.0, 0.6), "CauldronPosition": (0.0, 1.6, 0.6),
                "ExitPosition": (3.0, 6.0, 0.6), "WavePosition": (0.0, 6.8, -0.4)}
WAND_SECONDS = 0.5
# The pouring bottle is held in this trigger once it has entered it: left of the cauldron, at the hover
# height, so the tilted spout streams over the middle of the pot. The level sets its radius at load.
POUR_AREA_AT = (CAULDRON_AT[0] - 1.5, 10.0, CAULDRON_AT[2])
POUR_AREA_RADIUS, POUR_AREA_HEIGHT = 1.0, 6.0
# The slots stand as far apart as the widest ingredients on the tray (the melting pot with its handle,
# the pepper and the lizard lying along the row): three of them fill the tray shot's width and the merge
# shot's, and the rest are a swipe away.
SLOT_SPACING = 3.4
TRAY_DEPTH = 1.6
TRAY_LIP = 0.4
# The splat particles live on layer 11 ("RT"); only the two cauldron cameras see it.
RT_MASK = 1 << 11
# The cameras look straight down on the liquid's disc, turned half round about the vertical, and frame
# exactly its width, so a pixel of their picture is the pixel of the liquid's splat map below it (the
# disc has radius 0.5 and UVs 0.5 + x, 0.5 + z; the liquid scales it by 6).
LIQUID_RADIUS = 0.5 * 6
SLOTS = 3

RARITY = [("Common", "#B0BEC5"), ("Rare", "#42A5F5"), ("Epic", "#AB47BC"), ("Mythical", "#FFCA28")]
BADGE_PLATE = "#21172B"


def ease():
    return {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
                     {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}]}


def moves(prefix, targets, keys, seconds):
    return [{"ingredientPosition": keys[k], "transform": {"ref": prefix + "/" + k, "component": "Transform"},
             "curve": ease(), "moveDuration": seconds} for k in targets]


def rgb(hex_colour, a=1.0):
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


# ------------------------------------------------------------------ meshes and materials

def write_meshes(root):
    out = os.path.join(root, "Meshes", "Level")
    os.makedirs(out, exist_ok=True)
    # One compartment of the tray, under one slot: a board as wide as the slots are apart, walled all
    # round, with a shallow dish, so the row reads as places to take from. Every slot carries its own,
    # so a row the tray lengthens for a bigger group stays on its board.
    tray = MeshBuilder()
    wood, rim = rgb("#8D6E63"), rgb("#5D4037")
    width, depth = SLOT_SPACING, TRAY_DEPTH
    # The board runs a little past the walls, which stand where the next slot's do: a row ends on a
    # lip wide enough for the ingredients that reach past their slot (the mortar's pestle).
    tray.box(size=(width + 2 * TRAY_LIP, 0.12, depth), center=(0, -0.16, 0), color=wood)
    for z in (-depth / 2, depth / 2):
        tray.box(size=(width, 0.18, 0.08), center=(0, -0.07, z), color=rim)
    for x in (-width / 2, width / 2):
        tray.box(size=(0.08, 0.18, depth), center=(x, -0.07, 0), color=rim)
    tray.cylinder(radius=0.38 * depth, height=0.04, segments=20, center=(0, -0.08, 0), color=rgb("#D7CCC8"))
    write_glb(os.path.join(out, "TraySlot.glb"), tray)

    # The recipe book lies open, its spine across the middle (its far page over the near one, as it
    # stands on its lectern towards the camera), its paper BOOK_PAPER wide and deep.
    book = MeshBuilder()
    book.box(size=(BOOK_PAPER[0] + 0.07, 0.12, BOOK_PAPER[1] + 0.1), center=(0, 0.06, 0), color=rgb("#6A1B9A"))
    book.box(size=(BOOK_PAPER[0], 0.03, BOOK_PAPER[1]), center=(0, 0.135, 0), color=rgb("#FFF8E1"))
    book.box(size=(BOOK_PAPER[0] + 0.02, 0.035, 0.04), center=(0, 0.15, 0), color=rgb("#4A148C"))
    write_glb(os.path.join(out, "Book.glb"), book)
    # Its lectern, upright under the tilted book: a foot on the table and a post up to the cover's back.
    lectern = MeshBuilder()
    drop = BOOK_PAPER[1] / 2 * math.sin(math.radians(BOOK_TILT))
    lectern.box(size=(0.7, 0.05, 0.5), center=(0, 0.025 - drop, 0.2), color=rgb("#5D4037"))
    lectern.box(size=(0.14, drop, 0.14), center=(0, -drop / 2, 0.12), color=rgb("#5D4037"))
    write_glb(os.path.join(out, "Lectern.glb"), lectern)

    stand = MeshBuilder()
    stand.lathe([(0.0, 0.0), (0.7, 0.0), (0.75, 0.08), (0.6, 0.16), (0.0, 0.16)], segments=28, color=rgb("#B39DDB"))
    write_glb(os.path.join(out, "PrizeStand.glb"), stand)

    crystal = MeshBuilder()
    crystal.cone(radius=0.18, height=0.35, segments=6, center=(0, 0.175, 0), color=(1, 1, 1, 1))
    crystal.cone(radius=0.18, height=-0.2, segments=6, center=(0, -0.1, 0), color=(1, 1, 1, 1))
    write_glb(os.path.join(out, "Crystal.glb"), crystal)

    halo = MeshBuilder()
    halo.sphere(radius=0.42, segments=16, rings=8, color=(1, 1, 1, 1))
    write_glb(os.path.join(out, "Halo.glb"), halo)

    smoke = MeshBuilder()
    smoke.blob(radius=1.0, bumps=0.25, seed=7, segments=20, rings=12, color=(1, 1, 1, 1))
    write_glb(os.path.join(out, "Smoke.glb"), smoke)

    # The stone tablet: a grey slab with a rounded top on a low plinth, its face towards the camera (-z).
    tablet = MeshBuilder()
    stone, dark = rgb("#9E9E9E"), rgb("#757575")
    tablet.box(size=(2.0, 0.25, 0.7), center=(0, 0.125, 0), color=dark)
    tablet.box(size=(1.7, 1.5, 0.24), center=(0, 1.0, 0), color=stone)
    for i in range(7):
        w = 1.7 * (1 - (i / 7) ** 2) ** 0.5
        tablet.box(size=(w, 0.06, 0.24), center=(0, 1.75 + 0.06 * i, 0), color=stone)
    write_glb(os.path.join(out, "Tablet.glb"), tablet)

    # The end-screen rays: a ring of long thin triangles round the middle, gold at the centre and
    # see-through at their tips, facing the camera.
    rays = MeshBuilder()
    count, inner, outer = 16, 0.6, 5.0
    for i in range(count):
        a = 2 * math.pi * i / count
        half = math.pi / count * 0.55
        centre = rays.vertex((0, 0, 0), (0, 0, -1), (0.5, 0.5), rgb("#FFF59D", 0.9))
        tips = [rays.vertex((outer * math.cos(a + d), outer * math.sin(a + d), 0), (0, 0, -1), (0.5, 0.5),
                            rgb("#FFD54F", 0.0)) for d in (-half, half)]
        rays.triangle(centre, tips[1], tips[0])
        rays.triangle(centre, tips[0], tips[1])
    rays.sphere(radius=inner, segments=16, rings=8, color=rgb("#FFF9C4", 0.8))
    write_glb(os.path.join(out, "Rays.glb"), rays)


def render_textures():
    return {"RenderTextures/Level/Splat": {"asset": "RenderTexture", "width": 256, "height": 256, "depth": 16},
            "RenderTextures/Level/SplatFluid": {"asset": "RenderTexture", "width": 256, "height": 256, "depth": 16}}


def materials():
    """name -> material asset."""
    return {
        "Materials/Level/Wood": {"asset": "Material", "shader": "Standard",
                                 "properties": {"_Color": [1, 1, 1, 1], "_Glossiness": 0.2}},
        "Materials/Level/Crystal": {"asset": "Material", "shader": "Brew/CauldronCrystal",
                                    "properties": {"_Fade": 0}},
        "Materials/Level/CrystalGlow": {"asset": "Material", "shader": "Brew/CauldronGlow",
                                        "properties": {"_Color": [0.6, 0.9, 1, 0]}, "renderQueue": 3000},
        "Materials/Level/Smoke": {"asset": "Material", "shader": "Brew/CauldronSmoke",
                                  "properties": {"_Color": [1, 1, 1, 1], "_ColorShadow": [1, 0.8, 0.8, 1]},
                                  "renderQueue": 3000},
        "Materials/Level/Stone": {"asset": "Material", "shader": "Standard",
                                  "properties": {"_Color": [1, 1, 1, 1], "_Glossiness": 0.1}},
        "Materials/Level/Rays": {"asset": "Material", "shader": "Unlit/Transparent", "renderQueue": 3000},
        # The stone tablet's lines: cut into the stone until their group ends, then lit, their light
        # added to the stone's.
        "Materials/Level/TabletLine": {"asset": "Material", "shader": "UI/Default",
                                       "properties": {"_Color": [1, 1, 1, 1]}},
        "Materials/Level/TabletLineLit": {"asset": "Material", "shader": "UI/Default", "blend": "AdditiveAlpha",
                                          "properties": {"_Color": [1, 1, 1, 1]}},
    }


def mesh_node(name, mesh, material, position=(0, 0, 0), scale=None, active=True):
    n = {"name": name, "position": list(position),
         "components": [{"class": "MeshFilter", "sharedMesh": "Meshes/Level/" + mesh},
                        {"class": "MeshRenderer", "sharedMaterials": [material]}]}
    if scale is not None:
        n["scale"] = scale
    if not active:
        n["active"] = False
    return n


def cauldron_props():
    """Children every cauldron template carries for its Cauldron component: the
    charge crystal and its glow on the rim, the hidden smoke with its trail."""
    trail = {"name": "TrailSmoke", "components": [{
        "class": "ParticleSystem",
        "main": {"playOnAwake": False, "loop": True, "startSpeed": {"constantMax": 1.5},
                 "startSize": {"constantMax": 0.5}, "startLifetime": {"constantMax": 1.6},
                 "startColor": {"colorMin": "#FFFFFF", "colorMax": "#FFFFFF"}},
        "emission": {"rateOverTime": {"constantMax": 12}}}]}
    children = [
        mesh_node("Crystal", "Crystal", "Materials/Level/Crystal", position=(0.0, 1.9, -1.2)),
        mesh_node("CrystalGlow", "Halo", "Materials/Level/CrystalGlow", position=(0.0, 1.9, -1.2)),
        dict(mesh_node("Smoke", "Smoke", "Materials/Level/Smoke", position=(0, 2.6, 0), scale=1.3, active=False),
             components=[{"class": "MeshFilter", "sharedMesh": "Meshes/Level/Smoke"},
                         {"class": "MeshRenderer", "sharedMaterials": ["Materials/Level/Smoke"]},
                         {"class": "CauldronSmoke", "trailSmoke": {"ref": "Smoke/TrailSmoke",
                                                                  "component": "ParticleSystem"}}],
             children=[trail]),
        {"name": "CauldronLight", "position": [0, 2.5, 0],
         "components": [{"class": "Light", "type": 1, "color": "#B388FF", "intensity": 0, "range": 8}]},
    ]
    fields = {"smoke": {"ref": "Smoke"}, "cauldronLight": {"ref": "CauldronLight", "component": "Light"},
              "crystal": {"ref": "Crystal", "component": "MeshRenderer"},
              "crystalGlow": {"ref": "CrystalGlow", "component": "MeshRenderer"}}
    return children, fields


# ------------------------------------------------------------------ badges

def canvas_root(name, children, size=(100, 100), over_scene=False):
    """A world-space canvas a hundredth of a unit per pixel; over_scene draws it over the models around it
    rather than into their depth."""
    canvas = {"class": "Canvas", "renderMode": 2}
    if over_scene:
        canvas["drawOverScene"] = True
    return {"name": name, "scale": 0.01, "layer": "UI",
            "transform": {"class": "RectTransform", "sizeDelta": list(size)},
            "components": [canvas],
            "children": children}


def ui(name, size, position=(0, 0), components=(), children=(), active=True):
    n = {"name": name, "layer": "UI",
         "transform": {"class": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                       "anchoredPosition": list(position), "sizeDelta": list(size)}}
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def img(colour):
    return {"class": "Image", "color": colour, "raycastTarget": False}


def txt(value, size, colour="#FFFFFF"):
    return {"class": "Text", "text": value, "fontSize": size, "color": colour, "alignment": 4,
            "raycastTarget": False}


def burst(name="UnlockBurst"):
    return {"name": name, "active": False, "components": [{
        "class": "ParticleSystem",
        "main": {"playOnAwake": False, "loop": False, "duration": 0.6, "startSpeed": {"constantMax": 2.5},
                 "startSize": {"constantMax": 0.18}, "startLifetime": {"constantMax": 0.6},
                 "startColor": {"colorMin": "#FFF59D", "colorMax": "#FFFFFF"}},
        "emission": {"rateOverTime": {"constantMax": 0}, "bursts": [{"time": 0, "count": {"constantMax": 24}}]}}]}


def badges():
    """path -> template. Child order matters: the tray reads them by index. A badge hangs among the
    ingredients' models, the rarity label right over its own: the badges are drawn over the scene, so the
    models around them never hide what they say."""
    # The rarity's name sits on a dark plate of its own on the front edge of the ingredient's compartment,
    # under the model rather than over it (a fox tuft is no taller than the plate) and above the level's
    # hints at the foot of the screen, at a phone's text size: its capitals some 13 px tall from the tray
    # shot.
    # After the rarities, a Brewling's first name on the merge tray (where a rarity tells one saved Brewling
    # from another nothing): on its plate at the Brewling's feet, clear of the figure it names; the plate
    # keeps to about the Brewling's own width, so a long name ("Toadstool") is drawn a little smaller to keep
    # to one line. The merge shot stands back to show the pot's mouth above the tray, so the plate is
    # taller and its name larger than the rarity's, to read as well from there.
    # The rarity's coloured mark stands on the plate before its name, as the rarity's own sign, not over
    # the model it rates.
    rarity = canvas_root("RarityCanvas", [
        ui(n, (260, 48), (0, -160), children=[ui("Plate", (260, 48), (0, 0), [img(BADGE_PLATE)]),
                                              ui("Mark", (30, 30), (-108, 0), [img(c)]),
                                              ui("Label", (210, 48), (17, 0), [txt(n, 42, c)])], active=False)
        for n, c in RARITY] + [
        ui("Name", (240, 74), (0, -164), [img(BADGE_PLATE)], [ui("Label", (240, 74), (0, 0), [dict(txt("", 54), enableAutoSizing=True, fontSizeMin=40)])],
           active=False)], size=(120, 120), over_scene=True)
    # A padlock (a chest prize): a gold body with its keyhole under a steel shackle, standing above the
    # rarity label. Its first image is the body, which a price hides with the rest of the lock.
    steel = "#CFD8DC"
    lock = canvas_root("LockCanvas", [
        ui("Lock", (56, 44), (0, 22), [img("#FFC107")], [
            ui("ShackleLeft", (9, 30), (-17, 34), [img(steel)]),
            ui("ShackleRight", (9, 30), (17, 34), [img(steel)]),
            ui("ShackleTop", (43, 9), (0, 49), [img(steel)]),
            ui("Keyhole", (12, 12), (0, 4), [img(BADGE_PLATE)]),
            ui("KeySlot", (5, 14), (0, -6), [img(BADGE_PLATE)]),
        ]),
        ui("PricePlate", (130, 50), (0, 0), [img("#3E2723")], [ui("Price", (130, 50), (0, 0), [txt("", 30)])],
           active=False),
        burst(),
    ], size=(130, 100), over_scene=True)
    video = canvas_root("UnlockRVCanvas", [
        ui("Play", (110, 56), (0, 0), [img("#2E7D32")], [ui("Label", (110, 56), (0, 0), [txt("VIDEO", 24)])]),
        ui("Spare", (1, 1), (0, 0), active=False),
        burst(),
    ], size=(110, 60), over_scene=True)
    new = canvas_root("NewTagCanvas", [
        ui("Tag", (80, 40), (40, 40), [img("#F9A825")], [ui("Label", (80, 40), (0, 0), [txt("NEW", 24, "#3E2723")])]),
    ], size=(120, 120), over_scene=True)
    return {"Level/Badges/RarityCanvas": rarity, "Level/Badges/LockCanvas": lock,
            "Level/Badges/UnlockRVCanvas": video, "Level/Badges/NewTagCanvas": new}


# ------------------------------------------------------------------ tray

def tray():
    # The slot's origin is the board's top, where an ingredient stands.
    slots = [{"name": "Slot%d" % i, "position": [SLOT_SPACING * (i - (SLOTS - 1) / 2), 0.1, 0],
              "children": [mesh_node("Board", "TraySlot", "Materials/Level/Wood")]}
             for i in range(SLOTS)]
    return {"name": "GroupedIngredients",
            "components": [{"class": "GroupedIngredients",
                            "ingredientPositions": [{"ref": s["name"], "component": "Transform"} for s in slots]}],
            "children": slots}


# ------------------------------------------------------------------ level layout

# The recipe book stands on its lectern left of the cauldron, as the stone tablet stands right of it:
# behind the tray's row (which spans the table in front of the pot), tilted to face the camera, large
# enough that its lines read from the tray shot, and clear of the hints and of the banner.
BOOK_AT = (-5.8, TABLE_Y, -0.6)
BOOK_SCALE = 3.4
BOOK_TILT = 60
BOOK_PAPER = (0.88, 1.2)
# The page canvas covers the paper at half a hundredth of a book unit per pixel, so its glyphs are drawn
# at twice the size a hundredth would give them.
PAGE_SCALE = 0.005
PAGE_SIZE = (round(BOOK_PAPER[0] / PAGE_SCALE) - 8, round(BOOK_PAPER[1] / PAGE_SCALE) - 8)
PAGE_LIFT = 0.175
# The merge level brews no recipe: its book lies off the table, out of the merge's closer shot, where a
# blank page would be cut by the screen's edge.
MERGE_BOOK_AT = (-14.0, TABLE_Y, -0.6)


def book(where=BOOK_AT):
    # The far page holds the how-to and, at the wand, the charge-up; the near page the recipe, a line a
    # group, each struck through as its group ends.
    w = PAGE_SIZE[0]
    lines = [("HowTo", "Pick an ingredient", 26, (w, 62), 76), ("Body", "", 30, (w, 36), -22),
             ("Color", "", 30, (w, 36), -61), ("Feature", "", 30, (w, 36), -100)]
    page = canvas_root("Page", [ui(n, box, (0, y), [txt(v, size, "#4A148C")]) for n, v, size, box, y in lines] +
                       [ui("ChargeUp", (w, 36), (0, 24), [txt("Charge up!", 30, "#00897B")], active=False)],
                       size=PAGE_SIZE)
    page["scale"] = PAGE_SCALE
    page["position"] = [0, PAGE_LIFT, 0]
    page["rotation"] = [90, 0, 0]
    # The book's centre sits where its near edge rests on the table when tilted.
    half = BOOK_PAPER[1] / 2 * BOOK_SCALE
    at = [where[0], where[1] + half * math.sin(math.radians(BOOK_TILT)),
          where[2] + half * math.cos(math.radians(BOOK_TILT))]
    lectern = mesh_node("Lectern", "Lectern", "Materials/Level/Wood")
    lectern["rotation"] = [BOOK_TILT, 0, 0]
    return {"name": "MagicManual", "position": at, "rotation": [-BOOK_TILT, -20, 0], "scale": [BOOK_SCALE] * 3,
            "components": [
                {"class": "Animator", "controller": "MagicManual"},
                {"class": "MagicManual",
                 "howtoText": {"ref": "MagicManual/Page/HowTo", "component": "Text"},
                 "liquid": {"ref": "MagicManual/Page/Body", "component": "Text"},
                 "color": {"ref": "MagicManual/Page/Color", "component": "Text"},
                 "feature": {"ref": "MagicManual/Page/Feature", "component": "Text"},
                 "chargeUp": {"ref": "MagicManual/Page/ChargeUp"}}],
            "children": [mesh_node("Cover", "Book", "Materials/Level/Wood"), lectern, page]}


def animators():
    """The recipe book's animator: at each group's end its page turns over (it folds to its spine and
    opens again) before the next group's lines show."""
    turn = {"length": 0.5, "loop": False, "curves": [
        {"path": "Page", "property": "localScale.x", "interpolation": "smooth",
         "keys": [[0, PAGE_SCALE], [0.25, 0], [0.5, PAGE_SCALE]]},
        {"path": "Page", "property": "localPosition.y", "interpolation": "smooth",
         "keys": [[0, PAGE_LIFT], [0.25, PAGE_LIFT + 0.2], [0.5, PAGE_LIFT]]}]}
    # The Brewling a merge brews grows out of the pot, a little past its size and back.
    appear = {"length": 0.8, "loop": False, "curves": [
        {"path": "", "property": "localScale." + axis, "interpolation": "smooth",
         "keys": [[0, 0], [0.5, 1.15], [0.8, 1]]} for axis in "xyz"]}
    # The end-screen rays: hidden until the win, then they open out and keep turning behind the Brewling.
    grow = {"length": 0.6, "loop": False, "curves": [
        {"path": "", "property": "localScale." + a, "interpolation": "smooth", "keys": [[0, 0], [0.6, 1]]}
        for a in "xyz"]}
    spin = {"length": 8, "loop": True, "curves": [
        {"path": "", "property": "localScale." + a, "keys": [[0, 1]]} for a in "xyz"] + [
        {"path": "", "property": "localRotation.z", "keys": [[0, 0], [8, 360]]}]}
    rays = {"clips": {"Rays": grow, "Turning": spin}, "defaultState": "Idle",
            "states": [{"name": "Idle"},
                       {"name": "Rays", "clip": "Rays", "transitions": [{"to": "Turning", "exitTime": 1}]},
                       {"name": "Turning", "clip": "Turning"}]}
    return {"Animators/MagicManual": {"clips": {"TurnPage": turn}, "defaultState": "Idle",
                                      "states": [{"name": "Idle"}, {"name": "TurnPage", "clip": "TurnPage"}]},
            "Animators/EndScreenRays": rays,
            "Animators/PrizeAnim": {"clips": {"Appear_Merge": appear}, "defaultState": "Idle",
                                    "states": [{"name": "Idle"}, {"name": "Appear_Merge", "clip": "Appear_Merge"}]}}


# The stone tablet stands on the table right of the cauldron, clear of the tray (however far a long
# tray scrolls), of the wand's rest and of the hint under the tray, large enough that its lines read
# from the tray shot, where the player looks each time a group ends.
TABLET_AT = (5.6, TABLE_Y, -0.6)
TABLET_SCALE = 1.6


def stone_tablet():
    """The stone recipe tablet, right of the cauldron on the table: a line for each group, lit as the
    group ends. Its child and the Level field that points at it."""
    # Each line cut into the stone (dark, its plain material) until its group ends, then lit in gold.
    lines = [("Body", "Body", 44), ("Color", "Colour", 0), ("Feature", "Feature", -44)]
    face = canvas_root("Face", [ui(n, (160, 42), (0, y), [dict(txt(v, 38), material="Materials/Level/TabletLine")])
                                for n, v, y in lines], size=(164, 136))
    face["position"] = [0, 1.05, -0.13]
    node = {"name": "RockManual", "position": list(TABLET_AT), "rotation": [-10, -22, 0], "scale": [TABLET_SCALE] * 3,
            "components": [{"class": "RockManual",
                            "disabledCol": [0.2, 0.2, 0.22, 1], "activeCol": [1.0, 0.84, 0.31, 1],
                            "deactivatedMaterial": "Materials/Level/TabletLine",
                            "activatedMaterial": "Materials/Level/TabletLineLit",
                            "bodyText": {"ref": "RockManual/Face/Body", "component": "Text"},
                            "colText": {"ref": "RockManual/Face/Color", "component": "Text"},
                            "featureText": {"ref": "RockManual/Face/Feature", "component": "Text"}}],
            "children": [mesh_node("Slab", "Tablet", "Materials/Level/Stone"), face]}
    return node, {"rockManual": {"ref": "RockManual", "component": "RockManual"}}


def end_screen_rays():
    """Rays that open out behind the brewed Brewling when the level is won: behind its stand as the end
    shot sees it (not on the stand, which a drag on the game-over popup turns), of no size until the win."""
    at = (CAULDRON_AT[0], 6.7 + 1.6, CAULDRON_AT[2] + 1.5)
    node = mesh_node("EndScreenRays", "Rays", "Materials/Level/Rays", position=at, scale=[0, 0, 0])
    node["components"].append({"class": "Animator", "controller": "EndScreenRays"})
    return node, {"endScreenRays": {"ref": "EndScreenRays", "component": "Animator"}}


def bubbles():
    """The bubbles an ingredient leaves rising in the brew (its bubbleEffect): copied under the liquid
    when its group ends, tinted with the liquid's colour after each stir."""
    return {"name": "Bubbles", "components": [
        {"class": "BubbleObject"},
        {"class": "ParticleSystem",
         "main": {"duration": 2, "loop": True, "playOnAwake": True,
                  "startLifetime": {"constantMin": 1.2, "constantMax": 2.0},
                  "startSpeed": {"constantMin": 0.4, "constantMax": 0.9},
                  "startSize": {"constantMin": 0.15, "constantMax": 0.35},
                  "startColor": {"colorMin": [1, 1, 1, 0.7], "colorMax": [1, 1, 1, 0.9]},
                  "gravityModifier": -0.05, "maxParticles": 60},
         "emission": {"enabled": True, "rateOverTime": {"constantMin": 14, "constantMax": 14}},
         # Under the liquid, whose disc of radius 0.5 it scales by 6.
         "shape": {"enabled": True, "shapeType": 3, "scale": [0.75, 0.01, 0.75]}},
    ]}


def showcase(layout_children, layout_fields):
    """A level's layout with the stone tablet and the end-screen rays added."""
    tablet, tablet_fields = stone_tablet()
    rays, rays_fields = end_screen_rays()
    fields = dict(layout_fields)
    fields.update(tablet_fields)
    fields.update(rays_fields)
    return list(layout_children) + [tablet, rays], fields


def level_layout(book_at=BOOK_AT):
    """The children of every level template and the Level fields that point at them."""
    tray_targets = {"name": "IngredientAnimation",
                    "components": [{"class": "IngredientAnimation",
                                    "ingredientMoves": moves("IngredientAnimation", TRAY_TARGETS, TRAY_KEYS,
                                                             TRAY_SECONDS)}],
                    "children": [{"name": k, "position": list(p)} for k, p in TRAY_TARGETS.items()]}
    wand_targets = {"name": "WandAnimation",
                    "components": [{"class": "WandAnimation",
                                    "ingredientMoves": moves("WandAnimation", WAND_TARGETS, WAND_KEYS,
                                                             WAND_SECONDS)}],
                    "children": [{"name": k, "position": list(p)} for k, p in WAND_TARGETS.items()]}
    pivot = {"name": "CauldronPivot", "position": list(CAULDRON_AT), "children": [
        {"name": "CamRT", "position": [0, 8, 0], "rotation": [90, 180, 0],
         "components": [{"class": "Camera", "orthographic": True, "orthographicSize": LIQUID_RADIUS, "clearFlags": 1,
                         "backgroundColor": [0, 0, 0, 0], "nearClipPlane": 0.1, "farClipPlane": 20,
                         "depth": -5, "cullingMask": RT_MASK, "targetTexture": "RenderTextures/Level/Splat"}]},
        {"name": "CamRTFluid", "position": [0, 8, 0], "rotation": [90, 180, 0],
         "components": [{"class": "Camera", "orthographic": True, "orthographicSize": LIQUID_RADIUS, "clearFlags": 1,
                         "backgroundColor": [0, 0, 0, 0], "nearClipPlane": 0.1, "farClipPlane": 20,
                         "depth": -5, "cullingMask": RT_MASK, "targetTexture": "RenderTextures/Level/SplatFluid"}]},
        # The liquid's heights are local to the pivot, as the cauldron's water bounds are; the wand's disc
        # of stirring centres on its parent, the pivot.
        wand_models.liquid_node("Liquid"),
        wand_models.stirring_wand_node("CauldronPivot/Liquid", "Wand", "CauldronPivot"),
        # Here rather than in the cauldron templates: the new-cauldron popup shows a copy of those.
        wand_models.cauldron_inside_node(),
    ]}
    # The brewed Brewling stands over the brew, on the cauldron's rim height, where the end shot sees it.
    prize = {"name": "PrizeAnim", "position": [CAULDRON_AT[0], 6.7, CAULDRON_AT[2]], "rotation": [0, 180, 0],
             "components": [{"class": "Animator", "controller": "PrizeAnim"}],
             "children": [mesh_node("Stand", "PrizeStand", "Materials/Level/Wood", position=(0, -0.1, 0))]}
    pour_area = {"name": "PourArea", "layer": "PourArea", "position": list(POUR_AREA_AT), "components": [
        {"class": "CapsuleCollider", "isTrigger": True, "radius": POUR_AREA_RADIUS, "height": POUR_AREA_HEIGHT,
         "direction": 1}]}
    children = [tray_targets, wand_targets, pivot, book(book_at), prize, pour_area]
    fields = {
        "ingredientAnimation": {"ref": "IngredientAnimation", "component": "IngredientAnimation"},
        "wandAnimation": {"ref": "WandAnimation", "component": "WandAnimation"},
        "cauldronPivot": {"ref": "CauldronPivot", "component": "Transform"},
        "liquid": {"ref": "CauldronPivot/Liquid", "component": "Liquid"},
        "wand": {"ref": "CauldronPivot/Wand", "component": "MoveSpoon"},
        "magicManual": {"ref": "MagicManual", "component": "MagicManual"},
        "prizeAnim": {"ref": "PrizeAnim", "component": "Animator"},
        "pourArea": {"ref": "PourArea", "component": "Transform"},
    }
    return children, fields
