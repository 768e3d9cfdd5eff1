"""The drop-in ingredients' rig, and the merge level's Brewling drop-in.

Each template is what the tray lays out and the player carries over the
cauldron: a kinematic body with a sphere the tray's tap finds, the floating
component (switched on when the ingredient is let go over the liquid), the
effect recolouring, the drop-in behaviour, and below it the model, a splash
that starts on the first contact with the liquid and a ripple trail that
outlives the ingredient once the stir has taken it. Both effects lie on the
"RT" layer, so the cauldron's splat cameras paint them into the liquid.

Meshes are written as .glb under Resources/Meshes/Ingredients/ with vertex
colours (the Standard shader multiplies them in), the materials beside them
under Resources/Materials/Ingredients/.
"""
import json
import math
import os
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
from gltf_writer import MeshBuilder, write_glb  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2] / "Resources"
MESHES = "Meshes/Ingredients"
MATERIALS = "Materials/Ingredients"
# The sphere the tray taps and the cauldron's walls push against.
RADIUS = 0.42
# The merge tray's Brewling stands on its cushion as a miniature: the tallest first-tier figure (the bunny,
# ears up) reaches 2.63 over the cushion, the widest (the blob) 1.7 across. The whole figure takes the press
# through an upright capsule round it; a trigger, so only the press meets it and the cushion's sphere alone
# floats and meets the pot's walls.
FIGURE_RADIUS = 0.85
FIGURE_HEIGHT = 2.7


def _rgb(hex_colour, a=1.0):
    c = hex_colour.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4)) + (a,)


def _write_json(path, data):
    full = ROOT / (path + ".json")
    os.makedirs(full.parent, exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps(data, indent=2) + "\n")


# Each model: a MeshBuilder centred on the origin, about 0.8 units across.
def _frog_egg():
    """Frog spawn: a clump of pale green eggs, each with a dark seed."""
    m = MeshBuilder()
    rnd = random.Random(3)
    jelly, seed = _rgb("#B5DE8A"), _rgb("#33691E")
    for i in range(7):
        a = 2 * math.pi * i / 7
        r = 0.0 if i == 0 else 0.22
        c = (r * math.cos(a), 0.05 * rnd.uniform(-1, 1) + (0.1 if i == 0 else 0.0), r * math.sin(a))
        m.sphere(radius=0.17, segments=14, rings=7, center=c, color=jelly)
        m.sphere(radius=0.06, segments=8, rings=4, center=(c[0], c[1] + 0.13, c[2]), color=seed)
    return m


def _fox_tuft():
    """A fox's tail tuft: a long orange brush with a white tip, lying along x."""
    m = MeshBuilder()
    orange, white = _rgb("#FF7043"), _rgb("#FFF3E0")
    profile = [(0.0, -0.45), (0.12, -0.4), (0.22, -0.2), (0.24, 0.05), (0.2, 0.22)]
    tip = [(0.2, 0.22), (0.14, 0.36), (0.0, 0.46)]
    start = len(m.positions)
    m.lathe(profile, segments=16, color=orange, cap_ends=False)
    m.lathe(tip, segments=16, color=white, cap_ends=False)
    # Lay it down: the lathe's y axis becomes x.
    for i in range(start, len(m.positions)):
        x, y, z = m.positions[i]
        m.positions[i] = (y, -x, z)
        nx, ny, nz = m.normals[i]
        m.normals[i] = (ny, -nx, nz)
    return m


def _brewling_cushion():
    """The merge tray's cushion the Brewling miniature sits on."""
    m = MeshBuilder()
    m.lathe([(0.0, -0.08), (0.36, -0.08), (0.4, 0.0), (0.34, 0.06), (0.0, 0.06)], segments=24,
            color=_rgb("#B39DDB"))
    m.sphere(radius=0.05, segments=8, rings=4, center=(0.0, 0.09, 0.0), color=_rgb("#FFD54F"))
    return m


MODELS = {"FrogEgg": _frog_egg, "FoxTuft": _fox_tuft, "TestBrewlingIngredient": _brewling_cushion}


def _effect(name, colour, tag=None):
    """A splat effect on the RT layer: a splash (burst) or a ripple trail (rate over distance)."""
    ripple = tag == "Ripple"
    ps = {"class": "ParticleSystem",
          "main": {"duration": 1.0, "loop": ripple, "playOnAwake": True,
                   "startLifetime": {"constantMin": 0.8, "constantMax": 0.8},
                   "startSpeed": {"constantMin": 0 if ripple else 1.5, "constantMax": 0 if ripple else 1.5},
                   "startSize": {"constantMin": 0.6, "constantMax": 0.6},
                   "startColor": {"colorMin": colour, "colorMax": colour}, "maxParticles": 60},
          "emission": ({"enabled": True, "rateOverTime": {"constantMin": 2, "constantMax": 2},
                        "rateOverDistance": {"constantMin": 4, "constantMax": 4}} if ripple else
                       {"enabled": True, "rateOverTime": {"constantMin": 0, "constantMax": 0},
                        "bursts": [{"time": 0, "count": {"constantMin": 12, "constantMax": 12}, "cycleCount": 1,
                                    "repeatInterval": 0.1}]}),
          "shape": {"enabled": True, "shapeType": 1, "radius": 0.3}}
    node = {"name": name, "layer": "RT", "active": False, "components": [ps]}
    if tag:
        node["tag"] = tag
    return node


def _contribution(name, contribution, rarity):
    import make_level_data as data
    return data.contribution_record(name, contribution, rarity)


def _write_model(name):
    write_glb(str(ROOT / MESHES / (name + ".glb")), MODELS[name](), name)
    _write_json(MATERIALS + "/" + name, {"asset": "Material", "shader": "Standard",
                                         "properties": {"_Color": [1, 1, 1, 1], "_Glossiness": 0.6}})


def make(name, minigame, contribution, rarity):
    _write_model(name)
    behaviour = {"class": "BrewlingIngredient" if minigame == "Brewling" else "DropIngredient",
                 "ingredientTextureId": {"name": name}}
    if contribution is not None:
        behaviour["prizeContribution"] = _contribution(name, contribution, rarity)
    template = _template(name, behaviour)
    if minigame == "Brewling":
        template["components"].insert(2, {"class": "CapsuleCollider", "isTrigger": True, "direction": 1,
                                          "radius": FIGURE_RADIUS, "height": FIGURE_HEIGHT,
                                          "center": [0, FIGURE_HEIGHT / 2, 0]})
    return template


def _template(name, behaviour):
    return {
        "name": name,
        "components": [
            {"class": "Rigidbody", "isKinematic": True, "useGravity": False, "interpolation": 1, "mass": 0.5},
            {"class": "SphereCollider", "radius": RADIUS},
            # Switched on by the drop.
            {"class": "WaterBouancy", "enabled": False},
            {"class": "SetPSColors", "splatmapPs": [{"ref": "Splash", "component": "ParticleSystem"},
                                                    {"ref": "Ripple", "component": "ParticleSystem"}]},
            behaviour,
        ],
        "children": [
            {"name": "Model", "components": [
                {"class": "MeshFilter", "sharedMesh": MESHES + "/" + name},
                {"class": "MeshRenderer", "sharedMaterials": [MATERIALS + "/" + name]}]},
            _effect("Splash", "#FFFFFF"),
            _effect("Ripple", "#B3B3B3", tag="Ripple"),
        ],
    }
