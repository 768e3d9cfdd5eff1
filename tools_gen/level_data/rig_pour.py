"""The pouring minigame's ingredient rig: one template per pouring ingredient.

The root is what the tray lays out and taps (a kinematic body and a trigger
sphere, which the pour area's capsule trigger also meets). Child 0 is the pour
stream at the spout, POUR_HEIGHT above the root: the minigame measures that
height, shifts the stream down to the root and the bottle (child 1) under it,
so the bottle tilts about its spout. The stream's particles collide with the
world; only the ones that reach the liquid count.

Meshes are vertex-coloured .glb files under Resources/Minigames/Pour/, drawn
with one shared material: the glass pale, what is inside in the ingredient's
own liquid colour.
"""
import json
import math
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
from gltf_writer import MeshBuilder, write_glb  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2] / "Resources"
FOLDER = "Minigames/Pour"
MATERIAL = FOLDER + "/Bottle"
# The spout's height above the bottle's foot.
POUR_HEIGHT = 1.9
GLASS = (0.86, 0.93, 0.96, 1)
CORK = (0.55, 0.38, 0.22, 1)


def rgba(hex_colour, alpha=1.0):
    c = hex_colour.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4)) + (alpha,)


def _tall_bottle(liquid):
    """A tall syrup bottle: square shoulders, a long neck and a cork."""
    m = MeshBuilder()
    m.lathe([(0.0, 0.0), (0.42, 0.0), (0.46, 0.08), (0.46, 1.05)], segments=20, color=liquid)
    m.lathe([(0.46, 1.05), (0.4, 1.25), (0.16, 1.42), (0.14, 1.72), (0.18, 1.78), (0.0, 1.78)],
            segments=20, color=GLASS)
    m.cylinder(radius=0.12, height=0.22, segments=12, center=(0, 1.86, 0), color=CORK)
    # A label band round the belly.
    m.lathe([(0.47, 0.4), (0.47, 0.75)], segments=20, color=(0.97, 0.95, 0.88, 1), cap_ends=False)
    return m


def _wing_flask(liquid):
    """A round-bellied flask with a wing on either side."""
    m = MeshBuilder()
    m.sphere(radius=0.58, segments=20, rings=12, center=(0, 0.6, 0), color=liquid)
    m.lathe([(0.17, 1.08), (0.14, 1.45), (0.13, 1.72), (0.19, 1.78), (0.0, 1.78)], segments=16, color=GLASS)
    m.cylinder(radius=0.12, height=0.2, segments=12, center=(0, 1.86, 0), color=CORK)
    wing = [(0.0, 0.0), (0.55, -0.25), (0.75, 0.1), (0.6, 0.55), (0.2, 0.45)]
    for side in (-1, 1):
        pts = [(side * x, y) for x, y in wing]
        if side < 0:
            pts = list(reversed(pts))
        m.extrude(pts, depth=0.05, center=(side * 0.5, 0.65, 0), color=(1, 1, 1, 1), side_color=liquid)
    return m


BOTTLES = {"SapphireSyrup": _tall_bottle, "Butterfly": _wing_flask}

_shared_written = False


def _write_json(path, data):
    full = ROOT / (path + ".json")
    os.makedirs(full.parent, exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps(data, indent=2) + "\n")


def _write_shared():
    global _shared_written
    if _shared_written:
        return
    # White: the meshes carry their colours in their vertices.
    _write_json(MATERIAL, {"asset": "Material", "shader": "Standard",
                           "properties": {"_Color": [1, 1, 1, 1], "_Glossiness": 0.7}})
    _shared_written = True


def _stream(colour):
    """The pour stream: a narrow cone along the bottle's up axis, colliding with the world."""
    return {
        "class": "ParticleSystem",
        "main": {"duration": 1, "loop": True, "playOnAwake": True,
                 "startLifetime": {"constantMin": 2.5, "constantMax": 2.5},
                 "startSpeed": {"constantMin": 2.5, "constantMax": 2.5},
                 "startSize": {"constantMin": 0.22, "constantMax": 0.22},
                 "startColor": {"colorMin": list(colour), "colorMax": list(colour)},
                 "gravityModifier": 1, "simulationSpace": 1, "maxParticles": 400},
        "emission": {"enabled": False, "rateOverTime": {"constantMin": 45, "constantMax": 45},
                     "rateOverDistance": {"constantMin": 0, "constantMax": 0}},
        "shape": {"enabled": True, "shapeType": 0, "angle": 4, "radius": 0.05},
        # Every hit ends the particle: a drop lands in the brew or splashes off the pot.
        "collision": {"enabled": True, "type": 1, "bounce": 0, "lifetimeLoss": 1,
                      "sendCollisionMessages": True},
    }


def make(name, minigame, contribution, rarity):
    import make_level_data as data
    _write_shared()
    liquid = rgba(data.TEXTURES[name][0])
    write_glb(str(ROOT / FOLDER / (name + ".glb")), BOTTLES[name](liquid), name)
    return {
        "name": name,
        "components": [
            {"class": "PourIngredient", "ingredientTextureId": {"name": name},
             "prizeContribution": data.contribution_record(name, contribution, rarity),
             "totalVolume": 0.25},
            {"class": "Rigidbody", "isKinematic": True, "useGravity": False, "interpolation": 1},
            {"class": "SphereCollider", "isTrigger": True, "center": [0, 0.8, 0], "radius": 0.7},
        ],
        "children": [
            # The cone emits along its own z; turned so that z is the bottle's up.
            {"name": "Stream", "position": [0, POUR_HEIGHT, 0], "rotation": _euler_x(-90), "components": [
                _stream(liquid),
                {"class": "PourPs"},
            ]},
            {"name": "Bottle", "components": [
                {"class": "MeshFilter", "sharedMesh": FOLDER + "/" + name},
                {"class": "MeshRenderer", "sharedMaterials": [MATERIAL]},
            ]},
        ],
    }


def _euler_x(degrees):
    h = math.radians(degrees) / 2
    return [math.sin(h), 0.0, 0.0, math.cos(h)]
