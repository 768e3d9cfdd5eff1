"""Stand-in models of the garden: every shrub kind, every building, the portal
gems, the decorations and the ground, built from primitives with vertex
colours and read through one Standard material.

A model stands on y = 0 at its footprint's centre; one grid cell is 2 units
across, so a 1 x 1 shrub stays within 1.8 units and a 2 x 2 one within 3.8.
Meshes go to Resources/Meshes/Garden/<group>/<name>.glb.

    import garden_models
    garden_models.write_meshes()
    template = garden_models.shrub_template("Tree_01", 7, [1, 1])
"""
import math
import os
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
from gltf_writer import MeshBuilder, write_glb  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2] / "Resources"
MATERIAL = "Materials/Garden/Garden"
MESH_DIR = "Meshes/Garden"


def rgb(hex_colour, a=1.0):
    c = hex_colour.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4)) + (a,)


GRASS, GRASS_LIGHT = rgb("#5DAA3C"), rgb("#8BCB52")
LEAF, LEAF_DARK, PINE = rgb("#4E9A3A"), rgb("#2F6B2A"), rgb("#2E6B4F")
BARK, BARK_LIGHT, CUT = rgb("#7A5230"), rgb("#9C6B3F"), rgb("#D9B77E")
STONE, STONE_DARK = rgb("#8E9094"), rgb("#6B6E73")
SNOW, ICE = rgb("#F4F8FC"), rgb("#BFE6F5")
THORN, THORN_TIP = rgb("#4B3B5C"), rgb("#A04868")
WITHERED = rgb("#9B8463")
IRON = rgb("#3D3A44")


# ---------------------------------------------------------------- pieces

def _blades(m, count, spread, height, seed, colors):
    rng = random.Random(seed)
    for i in range(count):
        a = rng.uniform(0, 2 * math.pi)
        r = spread * math.sqrt(rng.uniform(0, 1))
        h = height * rng.uniform(0.7, 1.1)
        m.cone(radius=0.09, height=h, segments=5, center=(r * math.cos(a), h / 2, r * math.sin(a)),
               color=colors[i % len(colors)])


def _stump(m, radius, height, at=(0, 0, 0), snow=False):
    x, y, z = at
    m.cylinder(radius=radius, height=height, segments=14, center=(x, y + height / 2, z), color=BARK)
    # The light cut face on top shows it is a trunk, not a post.
    m.cylinder(radius=radius * 0.82, height=0.04, segments=14, center=(x, y + height + 0.02, z), color=CUT)
    if snow:
        m.blob(radius=radius * 0.95, bumps=0.1, seed=3, segments=12, rings=6, center=(x, y + height + 0.08, z),
               color=SNOW)


def _rock(m, radius, seed, at=(0, 0, 0), color=STONE, snow=False):
    x, y, z = at
    m.blob(radius=radius, bumps=0.22, seed=seed, segments=12, rings=8, center=(x, y + radius * 0.7, z), color=color)
    if snow:
        m.blob(radius=radius * 0.75, bumps=0.12, seed=seed + 1, segments=12, rings=6,
               center=(x, y + radius * 1.35, z), color=SNOW)


def _round_tree(m, height, crown, at=(0, 0, 0), colors=(LEAF, LEAF_DARK)):
    x, y, z = at
    m.cylinder(radius=0.14, height=height, segments=8, center=(x, y + height / 2, z), color=BARK)
    m.blob(radius=crown, bumps=0.12, seed=int(height * 10), segments=14, rings=8,
           center=(x, y + height + crown * 0.6, z), color=colors[0])
    m.blob(radius=crown * 0.6, bumps=0.1, seed=int(height * 10) + 1, segments=10, rings=6,
           center=(x + crown * 0.5, y + height + crown * 0.2, z + crown * 0.3), color=colors[1])


def _pine(m, height, width, at=(0, 0, 0), color=PINE, snow=False):
    x, y, z = at
    m.cylinder(radius=0.12, height=height * 0.3, segments=8, center=(x, y + height * 0.15, z), color=BARK)
    tiers = 3
    for i in range(tiers):
        w = width * (1 - i * 0.25)
        h = height * 0.45
        cy = y + height * 0.25 + i * height * 0.22 + h / 2
        m.cone(radius=w, height=h, segments=10, center=(x, cy, z), color=color)
        if snow:
            m.cone(radius=w * 0.45, height=h * 0.45, segments=10, center=(x, cy + h * 0.3, z), color=SNOW)


# ---------------------------------------------------------------- shrub kinds

def _shrub(name):
    m = MeshBuilder()
    if name == "TallGrass":
        _blades(m, 14, 0.6, 0.9, 1, (GRASS, GRASS_LIGHT))
    elif name == "Trunk_01":
        _stump(m, 0.45, 0.5)
    elif name == "Trunk_02":
        _stump(m, 0.35, 0.4, (-0.3, 0, -0.2))
        _stump(m, 0.28, 0.55, (0.35, 0, 0.3))
    elif name == "Trunk_03_large":
        _stump(m, 1.2, 0.9)
        m.box(size=(1.6, 0.35, 0.35), center=(0.9, 0.18, -1.1), color=BARK_LIGHT)
    elif name == "Rock_01":
        _rock(m, 0.55, 4)
    elif name == "Rock_02":
        _rock(m, 0.45, 5, (-0.3, 0, 0))
        _rock(m, 0.35, 6, (0.4, 0, 0.3), STONE_DARK)
    elif name == "Rock_03_large":
        _rock(m, 1.1, 7)
        _rock(m, 0.6, 8, (1.0, 0, 0.8), STONE_DARK)
    elif name == "Tree_01":
        _round_tree(m, 1.2, 0.75)
    elif name == "Tree_02":
        _round_tree(m, 1.6, 0.6, colors=(LEAF_DARK, LEAF))
    elif name == "Tree_03":
        _pine(m, 2.4, 0.8)
    elif name == "Tree_04":
        _round_tree(m, 2.0, 0.85, colors=(rgb("#C9733A"), rgb("#E0A03C")))
    elif name == "Tree_05":
        _round_tree(m, 1.0, 0.5, (-0.35, 0, 0))
        _round_tree(m, 1.3, 0.55, (0.4, 0, 0.3), (LEAF_DARK, LEAF))
    elif name == "Thorns_01":
        rng = random.Random(12)
        m.blob(radius=0.55, bumps=0.2, seed=12, segments=12, rings=6, center=(0, 0.35, 0), color=THORN)
        for i in range(10):
            a = rng.uniform(0, 2 * math.pi)
            m.cone(radius=0.06, height=0.45, segments=5,
                   center=(0.45 * math.cos(a), 0.35 + rng.uniform(0, 0.4), 0.45 * math.sin(a)), color=THORN_TIP)
    elif name == "Snow_Packedice_01":
        m.box(size=(1.1, 0.7, 0.9), center=(0, 0.35, 0), color=ICE)
        m.box(size=(0.6, 0.5, 0.6), center=(0.2, 0.95, 0.1), color=ICE)
    elif name == "Snow_Packedice_02":
        m.box(size=(0.8, 0.9, 0.8), center=(-0.25, 0.45, 0), color=ICE)
        m.box(size=(0.6, 0.5, 0.7), center=(0.45, 0.25, 0.2), color=SNOW)
    elif name == "Snow_LargeTrunk_01":
        _stump(m, 0.8, 0.7, snow=True)
    elif name == "Snow_LargeTrunk_02":
        _stump(m, 0.8, 0.9, snow=True)
    elif name in ("Snow_Rock_01", "Snow_Rock_02"):
        _rock(m, 0.55 if name.endswith("1") else 0.45, 17 if name.endswith("1") else 18, snow=True)
    elif name.startswith("Snow_Tree_"):
        i = int(name[-1])
        _pine(m, 1.6 + 0.3 * i, 0.6 + 0.05 * i, snow=True)
    elif name.startswith("Snow_TallTree_"):
        i = int(name[-1])
        _pine(m, 3.2 + 0.4 * i, 0.75 if i < 3 else 1.4, snow=True)
    elif name == "SnowPile_01":
        m.blob(radius=0.7, bumps=0.12, seed=26, segments=14, rings=8, center=(0, 0.2, 0), color=SNOW)
    elif name == "Withered_Bush_01":
        _blades(m, 10, 0.5, 0.8, 27, (WITHERED, BARK_LIGHT))
    elif name == "SnowBush_01":
        m.blob(radius=0.55, bumps=0.15, seed=28, segments=12, rings=8, center=(0, 0.45, 0), color=LEAF_DARK)
        m.blob(radius=0.45, bumps=0.1, seed=29, segments=12, rings=6, center=(0, 0.8, 0), color=SNOW)
    elif name == "Cauldron":
        # The wreck of a cauldron, tipped over, its legs in the air.
        m.lathe([(0.0, 0.0), (1.0, 0.15), (1.35, 0.8), (1.25, 1.4), (1.35, 1.5)], segments=20,
                center=(0, 0, 0), color=IRON, cap_ends=False)
        for a in (0, 2.1, 4.2):
            m.cone(radius=0.15, height=0.5, segments=6, center=(0.7 * math.cos(a), -0.1, 0.7 * math.sin(a)),
                   color=IRON)
        _blades(m, 8, 1.5, 0.7, 29, (GRASS, GRASS_LIGHT))
    else:
        raise ValueError("no model for shrub kind " + name)
    return m


# ---------------------------------------------------------------- buildings

def _building(name, size):
    w, d = size[0] * 2 - 0.3, size[1] * 2 - 0.3
    m = MeshBuilder()
    m.box(size=(w, 0.12, d), center=(0, 0.06, 0), color=rgb("#B8A98A"))
    if name == "treeWithSwing":
        _round_tree(m, 2.2, 1.2, (-0.6, 0, -0.4))
        m.box(size=(1.4, 0.08, 0.08), center=(0.5, 2.0, -0.4), color=BARK)
        for dx in (0.05, 0.95):
            m.box(size=(0.04, 1.3, 0.04), center=(dx, 1.35, -0.4), color=rgb("#EDE3C8"))
        m.box(size=(1.0, 0.08, 0.35), center=(0.5, 0.7, -0.4), color=rgb("#D84B4B"))
    elif name == "rainbowCastle":
        colours = ["#E53935", "#FB8C00", "#FDD835", "#43A047", "#1E88E5", "#8E24AA"]
        m.box(size=(w * 0.6, 1.8, d * 0.6), center=(0, 0.9, 0), color=rgb("#F3E5F5"))
        for i, (x, z) in enumerate([(-1.8, -1.8), (1.8, -1.8), (-1.8, 1.8), (1.8, 1.8)]):
            m.cylinder(radius=0.5, height=2.6, segments=12, center=(x, 1.3, z), color=rgb("#F3E5F5"))
            m.cone(radius=0.65, height=1.2, segments=12, center=(x, 3.2, z), color=rgb(colours[i]))
        m.cone(radius=0.9, height=1.6, segments=12, center=(0, 2.6, 0), color=rgb(colours[5]))
    elif name == "candyFactory":
        m.box(size=(w * 0.8, 1.6, d * 0.7), center=(0, 0.8, 0), color=rgb("#F48FB1"))
        m.box(size=(w * 0.8, 0.25, d * 0.7), center=(0, 1.72, 0), color=rgb("#FFFFFF"))
        m.cylinder(radius=0.3, height=1.4, segments=10, center=(1.6, 2.3, -0.6), color=rgb("#CE93D8"))
        for i, x in enumerate((-1.4, -0.5, 0.4)):
            m.sphere(radius=0.28, center=(x, 2.05, 0.5), color=rgb(["#FFEB3B", "#4FC3F7", "#81C784"][i]))
    elif name == "docks":
        m.box(size=(w, 0.1, d), center=(0, 0.02, 0), color=rgb("#3F8FD2"))
        for i in range(7):
            m.box(size=(w * 0.7, 0.12, 0.55), center=(-0.3, 0.3, -d / 2 + 0.5 + i * 0.78), color=BARK_LIGHT)
        for x, z in ((-1.3, -2.2), (0.7, -2.2), (-1.3, 2.2), (0.7, 2.2)):
            m.cylinder(radius=0.12, height=0.9, segments=8, center=(x, 0.45, z), color=BARK)
        m.box(size=(0.9, 0.35, 1.6), center=(1.3, 0.35, 0.6), color=rgb("#C62828"))
    elif name == "hammock":
        for x in (-1.5, 1.5):
            m.cylinder(radius=0.12, height=1.4, segments=8, center=(x, 0.7, 0), color=BARK)
        m.lathe([(0.0, -1.4), (0.35, -0.9), (0.42, 0.0), (0.35, 0.9), (0.0, 1.4)], segments=10,
                center=(0, 0, 0), color=rgb("#FFB74D"))
        # Turned on its side: the cloth hangs between the posts.
        for i in range(len(m.positions) - 10 * 5 - 5, len(m.positions)):
            x, y, z = m.positions[i]
            m.positions[i] = (y, 0.9 + 0.35 * min(0.0, -abs(x)) + 0.0 * z, z * 0.6)
    elif name == "butterflyField":
        rng = random.Random(5)
        for i in range(16):
            x, z = rng.uniform(-w / 2 + 0.3, w / 2 - 0.3), rng.uniform(-d / 2 + 0.3, d / 2 - 0.3)
            m.cylinder(radius=0.03, height=0.5, segments=5, center=(x, 0.37, z), color=LEAF)
            m.sphere(radius=0.14, segments=8, rings=4, center=(x, 0.66, z),
                     color=rgb(["#F06292", "#FFD54F", "#BA68C8", "#FFFFFF"][i % 4]))
        for i in range(4):
            x, z = rng.uniform(-1, 1), rng.uniform(-1, 1)
            m.extrude([(0, 0), (0.35, 0.25), (0.3, -0.2)], depth=0.02, center=(x, 1.3, z), color=rgb("#42A5F5"))
            m.extrude([(0, 0), (-0.3, -0.2), (-0.35, 0.25)], depth=0.02, center=(x, 1.3, z), color=rgb("#42A5F5"))
    elif name == "mushroomGarden":
        for x, z, s, c in ((-0.8, -0.6, 1.0, "#E53935"), (0.7, -0.3, 0.8, "#FB8C00"), (0.0, 0.8, 1.2, "#8E24AA"),
                           (-1.1, 0.9, 0.6, "#E53935")):
            m.cylinder(radius=0.15 * s, height=0.8 * s, segments=8, center=(x, 0.4 * s, z), color=rgb("#F5EBDC"))
            m.lathe([(0.0, 0.0), (0.6 * s, 0.05), (0.5 * s, 0.3 * s), (0.0, 0.45 * s)], segments=14,
                    center=(x, 0.75 * s, z), color=rgb(c))
    else:
        raise ValueError("no model for building " + name)
    return m


def _gem(colour):
    m = MeshBuilder()
    m.lathe([(0.0, 0.0), (0.45, 0.55), (0.32, 0.85), (0.0, 0.95)], segments=6, color=rgb(colour))
    return m


GEM_COLOURS = {"Blue": "#2F80ED", "Green": "#27AE60", "Purple": "#9B51E0"}


# ---------------------------------------------------------------- chests, portal and gem rock

CHEST_WOOD, CHEST_BAND, GOLD = rgb("#8B5A2B"), rgb("#F2C94C"), rgb("#FFD700")
RV_WOOD, RV_BAND = rgb("#5B3C88"), rgb("#7FE7FF")
SOIL, SOIL_DARK = rgb("#6D4C41"), rgb("#4E342E")
PORTAL_STONE, PORTAL_GLOW, PORTAL_CRACK = rgb("#9AA3B5"), rgb("#A86CFF"), rgb("#4A4F5C")
CHESTS = ["Chest", "ChestBuried", "ChestRV", "ChestBuriedRV"]


def _chest_box(m, wood, band, at_y=0.0):
    m.box(size=(1.1, 0.55, 0.75), center=(0, at_y + 0.275, 0), color=wood)
    for x in (-0.38, 0.38):
        m.box(size=(0.1, 0.57, 0.77), center=(x, at_y + 0.275, 0), color=band)
    m.box(size=(0.16, 0.2, 0.06), center=(0, at_y + 0.42, -0.39), color=band)


def _chest(name):
    """A plain chest is brown with gold bands, a video chest purple with cyan
    bands; a buried one is a soil mound with only its lid showing, a dug-up one
    stands open with gold inside."""
    m = MeshBuilder()
    rv = name.endswith("RV")
    wood, band = (RV_WOOD, RV_BAND) if rv else (CHEST_WOOD, CHEST_BAND)
    if "Buried" in name:
        m.blob(radius=0.85, bumps=0.12, seed=5, segments=14, rings=7, center=(0, -0.2, 0), color=SOIL)
        m.box(size=(1.0, 0.22, 0.7), center=(0, 0.5, 0.05), color=wood)
        for x in (-0.34, 0.34):
            m.box(size=(0.1, 0.24, 0.72), center=(x, 0.5, 0.05), color=band)
        for i, (x, z) in enumerate([(-0.6, -0.45), (0.55, -0.5), (0.7, 0.35)]):
            m.sphere(radius=0.12, segments=8, rings=4, center=(x, 0.05, z), color=SOIL_DARK)
    else:
        _chest_box(m, wood, band)
        # The lid stands open behind the chest; the gold heap shows it was dug up.
        m.box(size=(1.1, 0.6, 0.12), center=(0, 0.85, 0.38), color=wood)
        m.box(size=(1.12, 0.1, 0.14), center=(0, 1.1, 0.38), color=band)
        for i, (x, z) in enumerate([(-0.25, -0.1), (0.05, 0.05), (0.3, -0.12), (-0.05, -0.2), (0.15, 0.15)]):
            m.sphere(radius=0.15, segments=8, rings=4, center=(x, 0.58, z), color=GOLD)
    return m


def _portal(repaired):
    """A stone ring on a plinth, 2 x 2 cells: broken it lies in pieces with a
    gap at the top; repaired it is whole with a violet glow inside."""
    m = MeshBuilder()
    m.box(size=(3.4, 0.3, 1.4), center=(0, 0.15, 0), color=PORTAL_STONE)
    stones = 14
    for i in range(stones):
        a = math.pi * 2 * i / stones
        if not repaired and i in (3, 4, 10):
            continue
        x, y = 1.35 * math.cos(a), 1.75 + 1.35 * math.sin(a)
        m.box(size=(0.5, 0.5, 0.5), center=(x, y, 0), color=PORTAL_STONE if repaired or i % 3 else PORTAL_CRACK)
    if repaired:
        m.cylinder(radius=1.05, height=0.08, segments=20, center=(0, 1.75, 0), color=PORTAL_GLOW)
    else:
        for x, z in ((-1.2, -0.9), (1.0, -1.0), (0.2, 0.9)):
            m.box(size=(0.45, 0.35, 0.45), center=(x, 0.5, z), color=PORTAL_CRACK)
    return m


def _portal_glow():
    # Only shown while the portal is active: a bright disc and sparks.
    m = MeshBuilder()
    m.cylinder(radius=1.15, height=0.12, segments=24, center=(0, 1.75, 0), color=rgb("#E9D7FF"))
    return m


def _gem_rock():
    m = MeshBuilder()
    _rock(m, 0.75, 11, color=STONE_DARK)
    _rock(m, 0.4, 12, at=(0.45, 0, -0.35), color=STONE)
    return m


def treasure_meshes():
    """Every model of the chests, the portal and the gem rock, by group and name."""
    out = {("Chests", n): _chest(n) for n in CHESTS}
    out[("Portal", "PortalBroken")] = _portal(False)
    out[("Portal", "PortalRepaired")] = _portal(True)
    out[("Portal", "PortalActive")] = _portal_glow()
    out[("GemRock", "GemRock")] = _gem_rock()
    return out


def chest_template(name):
    return {"name": name, "components": renderer("Chests", name)}


def _decoration(name):
    m = MeshBuilder()
    rng = random.Random(name)
    if name == "Flowers":
        for i in range(7):
            x, z = rng.uniform(-0.7, 0.7), rng.uniform(-0.7, 0.7)
            m.cylinder(radius=0.03, height=0.35, segments=5, center=(x, 0.17, z), color=LEAF)
            m.sphere(radius=0.12, segments=8, rings=4, center=(x, 0.38, z),
                     color=rgb(["#F06292", "#FFD54F", "#FFFFFF", "#BA68C8"][i % 4]))
    elif name == "Clover":
        for i in range(6):
            x, z = rng.uniform(-0.7, 0.7), rng.uniform(-0.7, 0.7)
            for a in (0, 2.1, 4.2):
                m.cylinder(radius=0.1, height=0.03, segments=8,
                           center=(x + 0.09 * math.cos(a), 0.06, z + 0.09 * math.sin(a)), color=rgb("#3FA34D"))
    else:
        raise ValueError("no model for decoration " + name)
    return m


# The blueprint outline of an unbought building: a pale tile on each footprint
# cell and a blue rim along the footprint's outer edges. Up on the grid (y + 1)
# is +z. The straight piece, as its template stands, runs along x with a rim on
# both long edges (it serves the bottom and the top rows alike); the corner
# piece, as it stands, is the footprint's top-left corner, rimmed on its -x and
# +z edges; the turns the site gives them bring the rims outwards.
BLUEPRINT_TILE, BLUEPRINT_RIM = rgb("#BFE3F7"), rgb("#2F80ED")


def _blueprint(name):
    m = MeshBuilder()
    m.box(size=(1.9, 0.03, 1.9), center=(0, 0.03, 0), color=BLUEPRINT_TILE)
    rim = 0.16
    edge = 1.0 - rim / 2
    if name == "straightPiece":
        for z in (-edge, edge):
            m.box(size=(2.0, 0.06, rim), center=(0, 0.05, z), color=BLUEPRINT_RIM)
    elif name == "cornerPiece":
        m.box(size=(rim, 0.06, 2.0), center=(-edge, 0.05, 0), color=BLUEPRINT_RIM)
        m.box(size=(2.0, 0.06, rim), center=(0, 0.05, edge), color=BLUEPRINT_RIM)
    elif name != "middlePiece":
        raise ValueError("no model for blueprint piece " + name)
    return m


BLUEPRINT_PIECES = ("cornerPiece", "straightPiece", "middlePiece")


def blueprint_template(name):
    return {"name": name, "components": renderer("Blueprints", name)}


def _ground():
    # 10 units across at scale 1; the world's tint comes from its material colour.
    m = MeshBuilder()
    m.plane(size=(10, 10), color=(1, 1, 1, 1))
    return m


# ---------------------------------------------------------------- writing

def _mesh_path(group, name):
    return MESH_DIR + "/" + group + "/" + name


def renderer(group, name):
    return [{"class": "MeshFilter", "sharedMesh": _mesh_path(group, name)},
            {"class": "MeshRenderer", "sharedMaterials": [MATERIAL]}]


def _write_material(path, colour=(1, 1, 1, 1), glossiness=0.15):
    import json
    full = ROOT / (path + ".json")
    os.makedirs(full.parent, exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps({"asset": "Material", "shader": "Standard",
                            "properties": {"_Color": list(colour), "_Glossiness": glossiness, "_Metallic": 0}},
                           indent=2) + "\n")


def write_meshes(shrubs, buildings, gems, decorations):
    """Writes every model's mesh and the shared material; the lists name what to write."""
    import shutil
    shutil.rmtree(ROOT / MESH_DIR, ignore_errors=True)
    for name in shrubs:
        write_glb(str(ROOT / (_mesh_path("Shrubs", name) + ".glb")), _shrub(name), name)
    for name, size in buildings.items():
        write_glb(str(ROOT / (_mesh_path("Buildings", name) + ".glb")), _building(name, size), name)
    for name in gems:
        write_glb(str(ROOT / (_mesh_path("Gems", "Gem_" + name) + ".glb")), _gem(GEM_COLOURS[name]), "Gem_" + name)
    for name in decorations:
        write_glb(str(ROOT / (_mesh_path("Decorations", name) + ".glb")), _decoration(name), name)
    for (group, name), mesh in treasure_meshes().items():
        write_glb(str(ROOT / (_mesh_path(group, name) + ".glb")), mesh, name)
    for name in BLUEPRINT_PIECES:
        write_glb(str(ROOT / (_mesh_path("Blueprints", name) + ".glb")), _blueprint(name), name)
    write_glb(str(ROOT / (_mesh_path("Ground", "Ground") + ".glb")), _ground(), "Ground")
    _write_material(MATERIAL)
    _write_material("Materials/Garden/Ground", rgb("#7CC45A"), 0.05)


def shrub_template(name, index, size):
    return {"name": name, "components": [{"class": "ShrubObject", "shrubType": index, "size": size}]
            + renderer("Shrubs", name)}


# Where each building seats its workers (model space, y up) and what they play
# there: BuildingMesh.SlotAnimations SleepInHammock 0, Run 1, Idle 2, Fishing 3,
# CatchButterflies 4, GatherShrooms 5.
BUILDING_SLOTS = {
    "treeWithSwing": [((0.5, 0.8, -0.4), 2), ((-0.6, 0.1, 0.7), 2)],
    "rainbowCastle": [((-1.2, 0.1, -2.6), 1), ((0.0, 0.1, -2.6), 1), ((1.2, 0.1, -2.6), 1)],
    "candyFactory": [((-1.0, 0.1, -1.3), 2), ((1.0, 0.1, -1.3), 2)],
    "docks": [((-0.3, 0.4, -2.0), 3), ((-0.3, 0.4, 0.4), 3)],
    "hammock": [((0.0, 0.95, 0.0), 0)],
    "butterflyField": [((-0.7, 0.1, -0.5), 4), ((0.7, 0.1, 0.5), 4)],
    "mushroomGarden": [((-0.3, 0.1, -1.2), 5), ((1.1, 0.1, 0.6), 5)],
}


def building_template(name):
    slots = BUILDING_SLOTS[name]
    return {"name": name,
            "components": renderer("Buildings", name) + [{
                "class": "BuildingMesh",
                "brewlingPositions": [{"transform": {"ref": "Slot%d" % i, "component": "Transform"},
                                       "animationName": anim} for i, (_, anim) in enumerate(slots)]}],
            "children": [{"name": "Slot%d" % i, "position": list(at)} for i, (at, _) in enumerate(slots)]}


def gem_template(name):
    return {"name": "Gem_" + name, "components": renderer("Gems", "Gem_" + name)}


def decoration_template(name):
    return {"name": name, "components": renderer("Decorations", name)}


GROUND_MESH = _mesh_path("Ground", "Ground")
GROUND_MATERIAL = "Materials/Garden/Ground"
