"""What the mortar, melting and grating rigs share: the ingredient's look and
contribution, the lit material their meshes use, bodies and particle systems.

Meshes carry their colours as vertex colours and are drawn with one white lit
material, so a model looks the same whatever ingredient template uses it.
"""
import json
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
from gltf_writer import MeshBuilder, write_glb  # noqa: E402,F401

ROOT = pathlib.Path(__file__).resolve().parents[2] / "Resources"
LIT = "Minigames/Kitchen/Lit"

KINEMATIC = {"class": "Rigidbody", "isKinematic": True, "useGravity": False, "interpolation": 1}


def data():
    """The level data generator's tables (it runs as the main script)."""
    main = sys.modules.get("__main__")
    if main is not None and hasattr(main, "TEXTURES"):
        return main
    import make_level_data
    return make_level_data


def look(name):
    """The ingredient's liquid colour as (r, g, b, 1)."""
    c = data().TEXTURES.get(name, ("#CCCCCC",))[0].lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255 for i in (0, 2, 4)) + (1.0,)


def shade(colour, f):
    return tuple(min(1.0, max(0.0, c * f)) for c in colour[:3]) + (1.0,)


def contribution(name, contribution, rarity):
    return data().contribution_record(name, contribution, rarity)


def write_json(path, value, comment=None):
    full = ROOT / (path + ".json")
    os.makedirs(full.parent, exist_ok=True)
    text = json.dumps(value, indent=2)
    if comment:
        text = "// " + comment + "\n" + text
    with open(full, "w") as f:
        f.write(text + "\n")


def write_mesh(path, builder):
    full = ROOT / (path + ".glb")
    os.makedirs(full.parent, exist_ok=True)
    write_glb(str(full), builder, path.rsplit("/", 1)[-1])
    return path


_lit_written = False


def lit():
    global _lit_written
    if not _lit_written:
        write_json(LIT, {"asset": "Material", "shader": "Standard", "properties": {"_Color": [1, 1, 1, 1],
                                                                               "_Glossiness": 0.4}},
                   "White lit material for vertex-coloured minigame props. Written by rig_kitchen.py.")
        _lit_written = True
    return LIT


def drawn(mesh, material=None):
    return [{"class": "MeshFilter", "sharedMesh": mesh},
            {"class": "MeshRenderer", "sharedMaterials": [material or lit()]}]


def ranged(lo, hi):
    return {"mode": 1, "constantMin": lo, "constantMax": hi}


def particles(colour, size, speed, lifetime, gravity, rate=0.0, loop=False, shape=None, extra=None):
    """A billboard particle system in world space that plays only when told."""
    ps = {
        "class": "ParticleSystem",
        "main": {"duration": 1, "loop": loop, "playOnAwake": False, "startLifetime": ranged(*lifetime),
                 "startSpeed": ranged(*speed), "startSize": ranged(*size),
                 "startColor": {"mode": 1, "colorMin": list(colour), "colorMax": list(shade(colour, 1.25))},
                 "gravityModifier": gravity, "simulationSpace": 1, "maxParticles": 200},
        "emission": {"enabled": rate > 0, "rateOverTime": {"constantMin": rate, "constantMax": rate}},
        "shape": shape or {"enabled": True, "shapeType": 1, "radius": 0.3},
    }
    ps.update(extra or {})
    return ps
