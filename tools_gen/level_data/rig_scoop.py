"""The scooping minigame's ingredient rig: one template per scooping ingredient.

The root carries ScoopIngredient and the vial's animator together, because the
animator's events ("ScoopPickup", "ScoopDrop") reach only the behaviours of its
own object. Below it: the jar, its lid, and the spoon with the content it
shows ("Content") and the inactive content that is copied into the cauldron
("Drop", with a body). The minigame parks the vial SPOON_REACH to the right of
the cauldron's centre; the scoop swings the spoon that far to the left, over
the brew, and tips it.

The controller "ScoopVial" (Resources/Animators/ScoopVial.json): "Open" lifts
the lid away; "Scoop" follows the float "ScoopProgress" as its time: the spoon
dips into the jar, comes up with the content (pickup), swings over the
cauldron and tips (drop), then comes back.

Meshes are vertex-coloured .glb files under Resources/Minigames/Scoop/, drawn
with one shared material; the jar's contents and the scooped lump have the
ingredient's liquid colour.
"""
import json
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
from gltf_writer import MeshBuilder, write_glb  # noqa: E402
from rig_pour import rgba  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2] / "Resources"
FOLDER = "Minigames/Scoop"
MATERIAL = FOLDER + "/Vial"
CONTROLLER = "ScoopVial"
SPOON_REACH = 2.5
JAR_TOP = 1.2
GLASS = (0.86, 0.93, 0.96, 1)
WOOD = (0.72, 0.52, 0.32, 1)
# Where the spoon's bowl rests, in the root's space, before and after a scoop.
SPOON_REST = (0.35, 2.0, 0)
# (progress, bowl position, tilt about z in degrees) of the scoop. The finger drives the progress
# down to the drop (half a screen height is a whole scoop), the spoon plays the rest by itself: the
# drop comes early, so a short swipe down scoops and tips.
SCOOP_KEYS = [
    (0.0, SPOON_REST, 15),
    (0.06, (0.0, 0.75, 0), 0),
    (0.1, (0.0, 1.9, 0), 0),
    (0.16, (-SPOON_REACH, 2.3, 0), 0),
    (0.2, (-SPOON_REACH, 2.3, 0), 110),
    (0.6, (-SPOON_REACH * 0.5, 2.4, 0), 40),
    (1.0, SPOON_REST, 15),
]
PICKUP_AT, DROP_AT = 0.1, 0.19
LID_CLOSED = (0, JAR_TOP, 0)
LID_OPEN = (0.55, JAR_TOP + 0.45, 0)


def _jar(content, lid_top):
    m = MeshBuilder()
    # The contents fill the jar to just under its rim, the glass above them.
    m.lathe([(0.0, 0.0), (0.55, 0.0), (0.6, 0.1), (0.6, 0.95), (0.0, 0.95)], segments=20, color=content)
    m.lathe([(0.6, 0.95), (0.6, 1.1), (0.5, JAR_TOP), (0.5, JAR_TOP + 0.02)], segments=20, color=GLASS,
            cap_ends=False)
    lid = MeshBuilder()
    lid.cylinder(radius=0.56, height=0.16, segments=20, center=(0, 0.08, 0), color=WOOD)
    lid_top(lid)
    return m, lid


def _moss_lid(lid):
    lid.blob(radius=0.22, bumps=0.3, seed=7, center=(0, 0.25, 0), color=rgba("#2E7D32"))


def _mushroom_lid(lid):
    lid.cylinder(radius=0.07, height=0.2, segments=10, center=(0, 0.26, 0), color=(0.95, 0.92, 0.85, 1))
    lid.lathe([(0.3, 0.34), (0.26, 0.44), (0.14, 0.52), (0.0, 0.55)], segments=16, color=rgba("#D84315"))


JARS = {"EmeraldMoss": _moss_lid, "MushroomCap": _mushroom_lid}


def _spoon():
    m = MeshBuilder()
    # Bowl at the origin, open upwards with its hollow a lighter wood, the handle rising from its rim
    # and ending in a knob.
    hollow = (0.86, 0.7, 0.5, 1)
    m.lathe([(0.0, -0.2), (0.22, -0.17), (0.34, -0.08), (0.38, 0.02)], segments=20, color=WOOD, cap_ends=False)
    m.lathe([(0.38, 0.02), (0.33, -0.05), (0.2, -0.13), (0.0, -0.15)], segments=20, color=hollow, cap_ends=False)
    m.box(size=(0.1, 1.45, 0.07), center=(0.3, 0.74, 0), color=WOOD)
    m.sphere(radius=0.09, segments=10, rings=5, center=(0.3, 1.5, 0), color=WOOD)
    return m


def _lump(colour, seed):
    m = MeshBuilder()
    m.blob(radius=0.17, bumps=0.25, seed=seed, center=(0, 0.05, 0), color=colour)
    return m


_shared_written = False


def _write_text(path, text):
    full = ROOT / path
    os.makedirs(full.parent, exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


def _controller():
    def curve(prop, keys, path="Spoon"):
        return {"path": path, "property": prop, "keys": keys}

    scoop_curves = [curve("localPosition." + axis, [[t, p[i]] for t, p, _ in SCOOP_KEYS])
                    for i, axis in enumerate("xyz")]
    scoop_curves.append(curve("localRotation.z", [[t, z] for t, _, z in SCOOP_KEYS]))
    # The lid stays open while scooping.
    scoop_curves += [curve("localPosition." + axis, [[0, LID_OPEN[i]]], "Lid") for i, axis in enumerate("xyz")]
    scoop_curves.append(curve("localRotation.z", [[0, -50]], "Lid"))
    return {
        "parameters": [{"name": "ScoopProgress", "type": "float", "default": 0}],
        "clips": {
            "Open": {"length": 0.5, "loop": False, "curves": [
                curve("localPosition.x", [[0, LID_CLOSED[0]], [0.5, LID_OPEN[0]]], "Lid"),
                curve("localPosition.y", [[0, LID_CLOSED[1]], [0.25, LID_OPEN[1] + 0.15], [0.5, LID_OPEN[1]]], "Lid"),
                curve("localRotation.z", [[0, 0], [0.5, -50]], "Lid"),
            ]},
            "Scoop": {"length": 1, "loop": False, "curves": scoop_curves,
                      "events": [{"time": PICKUP_AT, "function": "ScoopPickup"},
                                 {"time": DROP_AT, "function": "ScoopDrop"}]},
        },
        "defaultState": "Closed",
        "states": [
            {"name": "Closed"},
            {"name": "Open", "clip": "Open"},
            {"name": "Scoop", "clip": "Scoop", "timeParameter": "ScoopProgress"},
        ],
    }


def _write_shared():
    global _shared_written
    if _shared_written:
        return
    _write_text(MATERIAL + ".json", json.dumps(
        {"asset": "Material", "shader": "Standard", "properties": {"_Color": [1, 1, 1, 1], "_Glossiness": 0.5}},
        indent=2) + "\n")
    write_glb(str(ROOT / FOLDER / "Spoon.glb"), _spoon(), "Spoon")
    # Controller files are plain JSON: no comment line (this generator writes it).
    _write_text("Animators/" + CONTROLLER + ".json", json.dumps(_controller(), indent=2) + "\n")
    _shared_written = True


def _shown(mesh):
    return [{"class": "MeshFilter", "sharedMesh": mesh}, {"class": "MeshRenderer", "sharedMaterials": [MATERIAL]}]


def make(name, minigame, contribution, rarity):
    import make_level_data as data
    _write_shared()
    colour = rgba(data.TEXTURES[name][0])
    jar, lid = _jar(colour, JARS[name])
    write_glb(str(ROOT / FOLDER / (name + ".glb")), jar, name)
    write_glb(str(ROOT / FOLDER / (name + "Lid.glb")), lid, name + "Lid")
    write_glb(str(ROOT / FOLDER / (name + "Lump.glb")), _lump(colour, len(name)), name + "Lump")
    lump = FOLDER + "/" + name + "Lump"
    return {
        "name": name,
        "components": [
            {"class": "ScoopIngredient", "ingredientTextureId": {"name": name},
             "prizeContribution": data.contribution_record(name, contribution, rarity),
             "totalScoops": 2,
             "vialAnimator": {"ref": "", "component": "Animator"},
             "dummyContent": {"ref": "Spoon/Content", "component": "MeshRenderer"},
             "dropContent": {"ref": "Spoon/Drop"},
             "spoon": {"ref": "Spoon"}},
            {"class": "Animator", "controller": CONTROLLER},
            {"class": "Rigidbody", "isKinematic": True, "useGravity": False, "interpolation": 1},
            # The tray's tap target.
            {"class": "SphereCollider", "isTrigger": True, "center": [0, 0.7, 0], "radius": 0.75},
        ],
        "children": [
            {"name": "Jar", "components": _shown(FOLDER + "/" + name)},
            {"name": "Lid", "position": list(LID_CLOSED), "components": _shown(FOLDER + "/" + name + "Lid")},
            {"name": "Spoon", "position": list(SPOON_REST), "components": _shown(FOLDER + "/Spoon"), "children": [
                {"name": "Content", "components": _shown(lump)},
                # It floats on the brew as the other ingredients do; without that it would sink through the
                # liquid, which holds nothing up by itself, and out through the pot's floor onto the table.
                {"name": "Drop", "active": False, "components": _shown(lump) + [
                    {"class": "Rigidbody", "mass": 0.2, "drag": 2, "useGravity": True},
                    {"class": "SphereCollider", "radius": 0.17},
                    {"class": "WaterBouancy"},
                ]},
            ]},
        ],
    }
