"""Stand-in models of the wands and the cauldrons, one per upgrade level.

Wands lie along +z from their pivot, the handle behind (-z) and the tip in
front; every wand carries its magic effect at the tip on a child with the
`WandMagic` marker, which the tapping step finds and tints to the cauldron.
Cauldrons stand on y = 0 and hold a liquid of radius 3 between the heights
WATER_MIN and WATER_MAX (the level's liquid surface is a unit disc scaled by
6), where the inside wall is wider than the surface: lower down the pot
narrows and the disc would stick out through its sides.

Meshes go to Resources/Meshes/Wands and Resources/Meshes/Cauldrons as .glb
with vertex colours, read through one Standard material each.

    import wand_models
    wand_models.write_meshes()
    template = wand_models.wand_template(0)
    node = wand_models.cauldron_model_node(0)
"""
import json
import math
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
from gltf_writer import MeshBuilder, write_glb  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2] / "Resources"
COUNT = 3
TIP_Z = 3.4
# The cauldron's water bounds: a brew that starts here also shows over the rim in the stirring shot.
WATER_MIN = 2.0
WATER_MAX = 6.0
# The open mouth: the rim's outer edge at its top (radius, height). Whatever shows over it drops in, and the
# inside's lip turns back in what lands on the rim.
MOUTH = (3.75, 6.6)


def _rgb(hex_colour, a=1.0):
    c = hex_colour.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4)) + (a,)


def _along_z(m, start, shift=0.0):
    """Turns what was added since start from +y onto +z (a rotation about x), then moves it shift along z."""
    for i in range(start, len(m.positions)):
        x, y, z = m.positions[i]
        m.positions[i] = (x, -z, y + shift)
        nx, ny, nz = m.normals[i]
        m.normals[i] = (nx, -nz, ny)


def _star(points, outer, inner):
    out = []
    for i in range(points * 2):
        a = math.pi / 2 + math.pi * i / points
        r = outer if i % 2 == 0 else inner
        out.append((r * math.cos(a), r * math.sin(a)))
    return out


# (shaft, handle, tip) colours and the tip's kind, by wand level.
WANDS = [
    ("#8D6E63", "#5D4037", "#7CB342", "leaf"),
    ("#CFD8DC", "#616161", "#29B6F6", "gem"),
    ("#FFD54F", "#6A1B9A", "#E040FB", "star"),
]


def _wand_mesh(level):
    shaft, handle, tip, kind = WANDS[level]
    m = MeshBuilder()
    s = len(m.positions)
    m.lathe([(0.0, -0.6), (0.13, -0.55), (0.14, 0.5), (0.1, 0.6)], segments=12, color=_rgb(handle))
    m.lathe([(0.1, 0.6), (0.08, TIP_Z - 0.2), (0.05, TIP_Z - 0.1)], segments=12, color=_rgb(shaft), cap_ends=False)
    _along_z(m, s)
    if kind == "leaf":
        m.sphere(radius=0.2, segments=10, rings=5, center=(0, 0, TIP_Z), color=_rgb(tip))
        m.cone(radius=0.12, height=0.45, segments=8, center=(0.18, 0.1, TIP_Z + 0.1), color=_rgb("#558B2F"))
    elif kind == "gem":
        s = len(m.positions)
        m.cone(radius=0.22, height=0.35, segments=6, center=(0, 0.175, 0), color=_rgb(tip))
        m.cone(radius=0.22, height=-0.25, segments=6, center=(0, -0.125, 0), color=_rgb(tip))
        _along_z(m, s, TIP_Z + 0.1)
    else:
        # A star in the plane of the shaft, facing the viewer when the wand points up.
        s = len(m.positions)
        m.extrude(_star(5, 0.42, 0.18), depth=0.12, color=_rgb(tip))
        _along_z(m, s, TIP_Z + 0.3)
    return m


def _cauldron_mesh(level):
    body, rim, trim = [("#37474F", "#263238", "#90A4AE"), ("#BF6B3A", "#8D4A25", "#FFCC80"),
                       ("#78909C", "#FFD54F", "#B2EBF2")][level]
    m = MeshBuilder()
    # Outside wall, rim and inside wall in one profile, bottom to top and back down inside.
    m.lathe([(0.0, 0.3), (2.4, 0.3), (3.4, 1.2), (3.9, 3.0), (3.7, 5.2), (3.4, 6.2)], segments=32,
            color=_rgb(body), cap_ends=False)
    m.lathe([(3.4, 6.2), (3.7, 6.35), MOUTH, (3.35, MOUTH[1]), (3.15, 6.3)], segments=32, color=_rgb(rim),
            cap_ends=False)
    m.lathe([(3.15, 6.3), (3.3, 4.0), (2.9, 1.2), (0.0, 0.5)], segments=32, color=_rgb(body), cap_ends=False)
    for i in range(3):
        a = 2 * math.pi * i / 3 + math.pi / 6
        m.cylinder(radius=0.35, height=0.6, segments=10, center=(2.3 * math.cos(a), 0.3, 2.3 * math.sin(a)),
                   color=_rgb(rim))
    if level == 1:
        for side in (-1, 1):
            m.box(size=(0.5, 0.3, 1.2), center=(side * 3.95, 5.0, 0), color=_rgb(trim))
    else:
        m.lathe([(3.95, 2.8), (4.0, 3.0), (3.95, 3.2)], segments=32, color=_rgb(trim), cap_ends=False)
    return m


def _material(path):
    full = ROOT / (path + ".json")
    os.makedirs(full.parent, exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps({"asset": "Material", "shader": "Standard",
                            "properties": {"_Color": [1, 1, 1, 1], "_Glossiness": 0.4, "_Metallic": 0.2}},
                           indent=2) + "\n")


def write_meshes():
    for i in range(COUNT):
        write_glb(str(ROOT / "Meshes" / "Wands" / ("Wand_%d.glb" % i)), _wand_mesh(i), "Wand_%d" % i)
        write_glb(str(ROOT / "Meshes" / "Cauldrons" / ("Cauldron_%d.glb" % i)), _cauldron_mesh(i),
                  "Cauldron_%d" % i)
    write_glb(str(ROOT / "Meshes" / "Cauldrons" / "Inside.glb"), _inside_mesh(), "Inside")
    _material("Materials/Wands/Wand")
    _material("Materials/Cauldrons/Cauldron")
    write_liquid()
    write_test_rig()
    write_splashes()
    write_wave_controller()


# The tapping step's wave, driven by "WaveProgress" from 0 to 1: the wand pivot lifts back and
# strikes forward three times, each strike landing on a mark the step counts (a third, two thirds, all).
WAVE_STRIKES = (1.0 / 3, 2.0 / 3, 1.0)
WAVE_LIFT, WAVE_STRIKE = -30.0, 18.0


def wave_controller():
    keys, last = [[0, 0]], 0.0
    for mark in WAVE_STRIKES:
        keys.append([round(last + (mark - last) * 0.6, 4), WAVE_LIFT])
        keys.append([round(mark, 4), WAVE_STRIKE])
        last = mark
    dip = [[0, 0]] + [[round(m, 4), -0.25] for m in WAVE_STRIKES]
    return {
        "parameters": [{"name": "WaveProgress", "type": "float", "default": 0}],
        "clips": {"Wave": {"length": 1, "loop": False, "curves": [
            {"path": "WandPivot", "property": "localRotation.x", "keys": keys},
            {"path": "WandPivot", "property": "localPosition.y", "keys": dip},
        ]}},
        "defaultState": "Wave",
        "states": [{"name": "Wave", "clip": "Wave", "timeParameter": "WaveProgress"}],
    }


def write_wave_controller():
    """Resources/Animators/WaveWand.json, the catalogue's waveWandAnimController."""
    full = ROOT / "Animators" / "WaveWand.json"
    os.makedirs(full.parent, exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps(wave_controller(), indent=2) + "\n")


def wand_template(level):
    magic = {"class": "ParticleSystem",
             "main": {"duration": 1.0, "loop": True, "playOnAwake": False,
                      "startLifetime": {"constantMin": 0.6, "constantMax": 0.6},
                      "startSpeed": {"constantMin": 0.8, "constantMax": 0.8},
                      "startSize": {"constantMin": 0.18, "constantMax": 0.18},
                      "startColor": {"colorMin": "#FFFFFF", "colorMax": "#FFFFFF"}, "maxParticles": 80},
             "emission": {"enabled": False, "rateOverTime": {"constantMin": 30, "constantMax": 30}},
             "shape": {"enabled": True, "shapeType": 1, "radius": 0.25}}
    return {"name": "Wand_%d" % level, "children": [
        {"name": "Model", "components": [
            {"class": "MeshFilter", "sharedMesh": "Meshes/Wands/Wand_%d" % level},
            {"class": "MeshRenderer", "sharedMaterials": ["Materials/Wands/Wand"]}]},
        {"name": "Magic", "position": [0, 0, TIP_Z], "components": [{"class": "WandMagic"}, magic]},
    ]}


# What keeps a piece in the pot, in the pivot's space (the pot's axis, its foot at y = 0): the model draws no
# colliders, and the floating square of the brew's surface collider (6 across) stops short of
# the pot's wall, so a piece falling beside it would drop through the pot. One still mesh collider: a floor,
# an upright wall just inside the inner wall up to the brew's highest level, and from its top a lip leaning
# out over the rim that turns what lands on the rim back in.
INSIDE_WALL_R = 2.9   # under half the square, so a piece resting against the wall still floats
INSIDE_FLOOR_Y = 0.6
INSIDE_WALL_TOP = 5.8
RIM_OUTER = (3.85, 6.95)  # where the lip ends: beyond and above the rim's outer edge (3.75, 6.6)
INSIDE_PROFILE = [(0.0, INSIDE_FLOOR_Y), (INSIDE_WALL_R, INSIDE_FLOOR_Y), (INSIDE_WALL_R, INSIDE_WALL_TOP), RIM_OUTER]


def _inside_mesh():
    m = MeshBuilder()
    m.lathe(INSIDE_PROFILE, segments=24, cap_ends=False)
    return m


def cauldron_inside_node(name="Inside"):
    """The pot's inside as one still, unseen collider on Default: only what falls into the pot meets it
    (still and kinematic things never touch a still collider)."""
    return {"name": name, "components": [{"class": "MeshCollider", "convex": False,
                                          "sharedMesh": "Meshes/Cauldrons/Inside"}]}


def cauldron_model_node(level):
    return {"name": "Model", "components": [
        {"class": "MeshFilter", "sharedMesh": "Meshes/Cauldrons/Cauldron_%d" % level},
        {"class": "MeshRenderer", "sharedMaterials": ["Materials/Cauldrons/Cauldron"]}]}


def write_test_rig():
    """Resources/Tests/Minigames/CauldronRig: the liquid and the stirring wand on their own, as a level
    template nests them, for the tests that stir with the shipped parts."""
    rig = {"name": "CauldronRig", "children": [
        dict(liquid_node(), position=[0, 2, 0]),
        dict(stirring_wand_node("Liquid"), position=[0, 2, 0]),
    ]}
    full = ROOT / "Tests" / "Minigames" / "CauldronRig.json"
    os.makedirs(full.parent, exist_ok=True)
    with open(full, "w") as f:
        f.write("// Written by tools_gen/level_data/wand_models.py.\n" + json.dumps(rig, indent=2) + "\n")


def write_liquid():
    """The liquid surface: a disc of radius 0.5 on y = 0 (the liquid scales it by 6), and its material."""
    m = MeshBuilder()
    rings, segments = 4, 40
    centre = m.vertex((0, 0, 0), (0, 1, 0), (0.5, 0.5))
    prev = None
    for r in range(1, rings + 1):
        ring = []
        for s in range(segments):
            a = 2 * math.pi * s / segments
            x, z = 0.5 * r / rings * math.cos(a), 0.5 * r / rings * math.sin(a)
            ring.append(m.vertex((x, 0, z), (0, 1, 0), (0.5 + x, 0.5 + z)))
        for s in range(segments):
            a, b = ring[s], ring[(s + 1) % segments]
            if prev is None:
                m.triangle(centre, b, a)
            else:
                pa, pb = prev[s], prev[(s + 1) % segments]
                m.triangle(pa, pb, b)
                m.triangle(pa, b, a)
        prev = ring
    write_glb(str(ROOT / "Meshes" / "Cauldrons" / "LiquidSurface.glb"), m, "LiquidSurface")
    full = ROOT / "Materials" / "Cauldrons" / "Liquid.json"
    with open(full, "w") as f:
        # The level's splat camera "CamRT" draws the splat particles into this map, which the liquid
        # samples in its UVs.
        f.write(json.dumps({"asset": "Material", "shader": "Brew/Liquid",
                            "properties": {"_Color": [0.31, 0.64, 0.72, 1]},
                            "textures": {"_Splat": "RenderTextures/Level/Splat"}}, indent=2) + "\n")


def liquid_node(name="Liquid"):
    """The cauldron's liquid: the `Liquid` surface, and below it the collider the floating ray finds and
    the pour stream's drops land on (a solid on "NoCollision", which meets no body, so what floats is never
    bumped by it; particles pass through triggers)."""
    return {"name": name, "components": [
        {"class": "MeshFilter", "sharedMesh": "Meshes/Cauldrons/LiquidSurface"},
        {"class": "MeshRenderer", "sharedMaterials": ["Materials/Cauldrons/Liquid"]},
        {"class": "Liquid"},
    ], "children": [
        {"name": "SurfaceCollider", "layer": "NoCollision", "components": [
            {"class": "BoxCollider", "center": [0, -0.1, 0], "size": [1, 0.2, 1]}]},
    ]}


def stirring_wand_node(liquid_path, name="Wand", parent_path=""):
    """The player's wand for the stirring step: a kinematic body, `MoveSpoon` (which puts the saved wand
    level's model under "WandPivot"), its ripple trail on the splat map's green channel and the sparkle
    it plays while stirring. liquid_path names the liquid object within the template; parent_path is the
    path of the wand's parent there ("" at the root), since references run from the template's root."""
    own = (parent_path + "/" if parent_path else "") + name + "/"
    ripple = {"class": "ParticleSystem",
              "main": {"loop": True, "playOnAwake": True, "startLifetime": {"constantMin": 0.8, "constantMax": 0.8},
                       "startSpeed": {"constantMin": 0, "constantMax": 0},
                       "startSize": {"constantMin": 0.8, "constantMax": 0.8},
                       "startColor": {"colorMin": "#B3B3B3", "colorMax": "#B3B3B3"}, "maxParticles": 80},
              "emission": {"enabled": True, "rateOverTime": {"constantMin": 0, "constantMax": 0},
                           "rateOverDistance": {"constantMin": 3, "constantMax": 3}},
              "shape": {"enabled": True, "shapeType": 1, "radius": 0.2}}
    sparkle = {"class": "ParticleSystem",
               "main": {"loop": True, "playOnAwake": False, "startLifetime": {"constantMin": 0.5, "constantMax": 0.5},
                        "startSpeed": {"constantMin": 1, "constantMax": 1},
                        "startSize": {"constantMin": 0.15, "constantMax": 0.15},
                        "startColor": {"colorMin": "#FFF59D", "colorMax": "#FFF59D"}, "maxParticles": 60},
               "emission": {"enabled": True, "rateOverTime": {"constantMin": 20, "constantMax": 20}},
               "shape": {"enabled": True, "shapeType": 1, "radius": 0.6}}
    return {"name": name, "components": [
        {"class": "Rigidbody", "isKinematic": True, "useGravity": False, "interpolation": 1},
        {"class": "SetPSColors", "splatmapPs": [{"ref": own + "Ripple", "component": "ParticleSystem"}]},
        {"class": "MoveSpoon", "clearPs": {"ref": own + "Sparkle", "component": "ParticleSystem"},
         "liquidTransform": {"ref": liquid_path}},
    ], "children": [
        {"name": "WandPivot"},
        {"name": "Ripple", "layer": "RT", "components": [ripple]},
        {"name": "Sparkle", "components": [sparkle]},
    ]}


def _splash_ps(burst, mesh_shape=False):
    ps = {"class": "ParticleSystem",
          "main": {"duration": 1.0, "loop": not burst, "playOnAwake": True,
                   "startLifetime": {"constantMin": 0.7, "constantMax": 0.7},
                   "startSpeed": {"constantMin": 1.2 if burst else 0.2, "constantMax": 1.2 if burst else 0.2},
                   "startSize": {"constantMin": 0.5, "constantMax": 0.5},
                   "startColor": {"colorMin": "#FFFFFF", "colorMax": "#FFFFFF"}, "maxParticles": 120},
          "emission": ({"enabled": True, "rateOverTime": {"constantMin": 0, "constantMax": 0},
                        "bursts": [{"time": 0, "count": {"constantMin": 16, "constantMax": 16}, "cycleCount": 1,
                                    "repeatInterval": 0.1}]} if burst else
                       {"enabled": True, "rateOverTime": {"constantMin": 12, "constantMax": 12}}),
          "shape": {"enabled": True, "shapeType": 4 if mesh_shape else 1, "radius": 0.4}}
    return ps


def splash_templates():
    """The level catalogue's splash templates (waterPfx, waterPfxSingle, waterPfxMultiPos), path -> template.
    Their particles lie on the "RT" layer, so the cauldron's splat cameras paint them into the liquid."""
    def splash(name, children):
        refs = [{"ref": c["name"], "component": "ParticleSystem"} for c in children]
        return {"name": name, "components": [
            {"class": "SetPSColors", "splatmapPs": refs},
            {"class": "WaterPfx", "pfx": refs},
        ], "children": children}
    ring = {"name": "Ring", "layer": "RT", "active": False, "components": [_splash_ps(True)]}
    drops = {"name": "Drops", "layer": "RT", "active": False, "components": [_splash_ps(True)]}
    follow = {"name": "Follow", "layer": "RT", "active": False, "components": [_splash_ps(False, mesh_shape=True)]}
    multi = {"name": "WaterPfxMultiPos", "components": [
        {"class": "SetPSColors", "splatmapPs": [{"ref": "Follow", "component": "ParticleSystem"}]},
        {"class": "VertexMeshAtPositions"},
        {"class": "WaterPfxMultiPos", "pfx": [{"ref": "Follow", "component": "ParticleSystem"}]},
    ], "children": [follow]}
    return {"Effects/Water/WaterPfx": splash("WaterPfx", [ring, drops]),
            "Effects/Water/WaterPfxSingle": splash("WaterPfxSingle", [dict(ring)]),
            "Effects/Water/WaterPfxMultiPos": multi}


def write_splashes():
    for path, template in splash_templates().items():
        full = ROOT / (path + ".json")
        os.makedirs(full.parent, exist_ok=True)
        with open(full, "w") as f:
            f.write("// Written by tools_gen/level_data/wand_models.py.\n" + json.dumps(template, indent=2) + "\n")
