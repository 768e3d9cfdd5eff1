"""The cutting minigame's ingredient rig: one template per cutting ingredient.

The root is what the tray lays out and taps (a kinematic body and a trigger
box); below it lie the ingredient to cut, the cutting board that slides in and
tips the pieces into the cauldron ("PourIn"), and the knife with its tip and
base pivots. The ingredient's long side runs along x, the way the knife moves.

Meshes are written as .glb under Resources/Minigames/Cutting/ with normals and
UVs on every vertex (the slicer needs both). Colour comes from a palette
texture of vertical bands, so the halves of a cut keep their colours: every
part of a model reads one band, and the cut faces read the first band, the
flesh colour, at UV (0, 0).
"""
import json
import math
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
from gltf_writer import MeshBuilder, write_glb  # noqa: E402
from png_writer import write_png  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2] / "Resources"
FOLDER = "Minigames/Cutting"

# Board and knife layout, in the root's space. The board's top is at BOARD_TOP;
# the knife's blade edge sits just above it at the bottom of a stroke (the
# minigame puts the knife at local height 0.35 there).
BOARD_SIZE = (5.6, 0.2, 2.6)
BOARD_TOP = BOARD_SIZE[1]
BOARD_HINGE_X = 1.5
BLADE_EDGE = -0.12
TIP_Z, BASE_Z = 2.7, 0.25


def _hex(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) + (255,)


class Model:
    """A mesh whose parts each read one band of a palette texture."""

    def __init__(self, flesh):
        self.m = MeshBuilder()
        self.bands = [flesh]
        # (first vertex, end vertex, band) of every part.
        self.parts = []

    def part(self, colour, build):
        """Builds a part with build(m) and points its UVs' u at a band of this colour."""
        if colour not in self.bands:
            self.bands.append(colour)
        band = self.bands.index(colour)
        start = len(self.m.positions)
        build(self.m)
        self.parts.append((start, len(self.m.positions), band))

    def lay_along_x(self):
        """Turns a model built upright round y so that it lies along x (a rotation about z)."""
        rot = lambda v: (v[1], -v[0], v[2])
        self.m.positions = [rot(p) for p in self.m.positions]
        self.m.normals = [rot(n) for n in self.m.normals]

    def centre(self):
        lo = [min(p[i] for p in self.m.positions) for i in range(3)]
        hi = [max(p[i] for p in self.m.positions) for i in range(3)]
        mid = [(a + b) / 2 for a, b in zip(lo, hi)]
        self.m.positions = [tuple(p[i] - mid[i] for i in range(3)) for p in self.m.positions]
        return [round(b - a, 4) for a, b in zip(lo, hi)]

    def write(self, name):
        # Bands: the flesh first, then each part's colour, the flesh again last so
        # that a wrapped lookup at u = 0 still reads flesh.
        bands = self.bands + [self.bands[0]]
        width = 4 * len(bands)
        for start, end, band in self.parts:
            u = (band * 4 + 2) / width
            for i in range(start, end):
                self.m.uvs[i] = (u, self.m.uvs[i][1])
        colours = [_hex(c) for c in bands]
        write_png(str(ROOT / FOLDER / (name + "Palette.png")), width, 4, lambda x, y: colours[x // 4])
        write_glb(str(ROOT / FOLDER / (name + ".glb")), self.m, name)
        _write_json(name, {"asset": "Material", "shader": "Standard",
                           "textures": {"_MainTex": FOLDER + "/" + name + "Palette"},
                           "properties": {"_Color": [1, 1, 1, 1]}})


def _write_json(name, data):
    path = ROOT / FOLDER / (name + ".json")
    os.makedirs(path.parent, exist_ok=True)
    with open(path, "w") as f:
        f.write(json.dumps(data, indent=2) + "\n")


# The cut ingredients. Each builder returns a Model built upright round y.
def _moon_mushroom():
    m = Model("#F3EEF8")
    m.part("#E8DDF2", lambda b: b.lathe([(0.0, 0.0), (0.34, 0.02), (0.3, 0.5), (0.27, 1.1), (0.3, 1.35)],
                                        segments=20))
    m.part("#8E7CC3", lambda b: b.lathe([(0.3, 1.3), (0.95, 1.35), (1.0, 1.6), (0.85, 1.95), (0.5, 2.2),
                                         (0.0, 2.3)], segments=20))
    for i, (a, h) in enumerate([(0.3, 1.9), (2.2, 1.75), (4.1, 2.0)]):
        m.part("#F2E6FF", lambda b, a=a, h=h: b.sphere(radius=0.12, segments=8, rings=4,
                                                       center=(0.7 * math.cos(a), h, 0.7 * math.sin(a))))
    return m


def _ember_pepper():
    m = Model("#FFD9B0")
    m.part("#E65100", lambda b: b.lathe([(0.0, 0.0), (0.12, 0.08), (0.3, 0.5), (0.42, 1.3), (0.45, 2.2),
                                         (0.38, 2.6), (0.0, 2.7)], segments=20))
    m.part("#2E7D32", lambda b: b.cylinder(radius=0.08, height=0.4, segments=10, center=(0, 2.85, 0)))
    m.part("#FFAB40", lambda b: b.sphere(radius=0.1, segments=8, rings=4, center=(0.3, 1.8, 0.3)))
    return m


def _lizard():
    m = Model("#E6F5C9")
    # Tail tip at the bottom, snout at the top.
    m.part("#7CB342", lambda b: b.lathe([(0.0, 0.0), (0.06, 0.1), (0.14, 0.8), (0.3, 1.6), (0.42, 2.1),
                                         (0.36, 2.6), (0.26, 2.8), (0.3, 3.05), (0.18, 3.3), (0.0, 3.38)],
                                        segments=18))
    # Built upright, then laid along x: upright +x ends up pointing down, z stays sideways. The legs
    # grow out of the belly's sides along z and bend down to their feet; the eyes sit on top of the head.
    for y in (1.7, 2.4):
        for side in (-1, 1):
            m.part("#689F38", lambda b, y=y, side=side: b.box(size=(0.2, 0.18, 0.55),
                                                              center=(-0.16, y, side * 0.42)))
            m.part("#689F38", lambda b, y=y, side=side: b.box(size=(0.36, 0.18, 0.18),
                                                              center=(-0.02, y, side * 0.66)))
            m.part("#558B2F", lambda b, y=y, side=side: b.sphere(radius=0.11, segments=8, rings=4,
                                                                 center=(0.14, y + 0.06, side * 0.68)))
    for side in (-1, 1):
        m.part("#212121", lambda b, side=side: b.sphere(radius=0.07, segments=8, rings=4,
                                                        center=(-0.2, 3.05, side * 0.14)))
    return m


MODELS = {"MoonMushroom": _moon_mushroom, "EmberPepper": _ember_pepper, "Lizard": _lizard}


def _board():
    m = Model("#C8A27A")
    sx, sy, sz = BOARD_SIZE
    m.part("#B98B5E", lambda b: b.box(size=BOARD_SIZE, center=(0, sy / 2, 0)))
    m.part("#8D6E63", lambda b: b.cylinder(radius=0.16, height=0.05, segments=12, center=(sx / 2 - 0.35, sy + 0.01, 0)))
    m.write("CuttingBoard")


def _knife():
    """A kitchen knife pointing away along z: a tall steel blade whose back runs straight and whose
    edge curves up to the tip, a thick spine the camera sees from above, a bolster, and a dark handle
    with brass rivets."""
    m = Model("#CFD8DC")
    blade_len = TIP_Z - BASE_Z + 0.1
    height = 0.5
    # The blade as a wedge: thick along its back, thin at its edge, which curves up to the tip; its two
    # bevels catch the light from above, where the cutting shot looks down on it.
    def blade(b):
        steel, bevel = (0.93, 0.94, 0.96, 1), (0.78, 0.81, 0.85, 1)
        steps = 10
        back, edge = 0.06, 0.008
        for i in range(steps):
            z0 = BASE_Z - 0.05 + blade_len * i / steps
            z1 = BASE_Z - 0.05 + blade_len * (i + 1) / steps
            e0 = BLADE_EDGE + height * 0.85 * (i / steps) ** 3
            e1 = BLADE_EDGE + height * 0.85 * ((i + 1) / steps) ** 3
            top = BLADE_EDGE + height
            for side, colour in ((-1, bevel), (1, steel)):
                corners = [(side * edge, e0, z0), (side * back, top, z0), (side * back, top, z1), (side * edge, e1, z1)]
                if side < 0:
                    corners.reverse()
                b.face(corners, colour)
        tip = BASE_Z - 0.05 + blade_len
        b.face([(-back, BLADE_EDGE + height, tip), (back, BLADE_EDGE + height, tip),
                (edge, BLADE_EDGE + height * 0.85, tip), (-edge, BLADE_EDGE + height * 0.85, tip)], steel)
    m.part("#90A4AE", lambda b: b.box(size=(0.12, 0.07, blade_len * 0.96),
                                      center=(0, BLADE_EDGE + height - 0.02, BASE_Z + blade_len * 0.46)))
    m.part("#78909C", lambda b: b.box(size=(0.18, height + 0.06, 0.14), center=(0, BLADE_EDGE + height / 2, BASE_Z - 0.12)))
    m.part("#4E342E", lambda b: b.box(size=(0.2, 0.3, 1.1), center=(0, BLADE_EDGE + 0.3, BASE_Z - 0.75)))
    for z in (-0.45, -0.8, -1.1):
        m.part("#FFCA28", lambda b, z=z: b.cylinder(radius=0.045, height=0.22, segments=8,
                                                    center=(0, BLADE_EDGE + 0.3, BASE_Z + z)))
    m.write("Knife")


def _board_animator():
    # The board tips sideways about its own long edge: the pieces slide off.
    controller = {
        "clips": {"PourIn": {"length": 0.8, "loop": False, "curves": [
            {"path": "Board", "property": "localRotation.z", "interpolation": "smooth",
             "keys": [[0, 0], [0.8, -110]]}]}},
        "defaultState": "Idle",
        "states": [{"name": "Idle"}, {"name": "PourIn", "clip": "PourIn"}],
    }
    path = ROOT / "Animators" / "CuttingBoard.json"
    with open(path, "w") as f:
        f.write(json.dumps(controller, indent=2) + "\n")


_shared_written = False


def _write_shared():
    global _shared_written
    if _shared_written:
        return
    _board()
    _knife()
    _board_animator()
    _shared_written = True


def _contribution(name, contribution, rarity):
    import make_level_data as data
    return data.contribution_record(name, contribution, rarity)


def make(name, minigame, contribution, rarity):
    _write_shared()
    model = MODELS[name]()
    model.lay_along_x()
    size = model.centre()
    model.write(name)
    mesh = FOLDER + "/" + name
    rest_y = BOARD_TOP + size[1] / 2
    kinematic = {"class": "Rigidbody", "isKinematic": True, "useGravity": False, "interpolation": 1}
    return {
        "name": name,
        "components": [
            dict(kinematic),
            # The tray's tap target; a trigger, so the pieces fall through it.
            {"class": "BoxCollider", "isTrigger": True, "center": [0, rest_y, 0], "size": size},
            {"class": "CuttingIngredient",
             "cuttingBoard": {"ref": "CuttingBoard", "component": "Rigidbody"},
             "knife": {"ref": "Knife", "component": "Knife"},
             "ingredient": {"ref": "Ingredient", "component": "Rigidbody"},
             "ingredientTextureId": {"name": name},
             "prizeContribution": _contribution(name, contribution, rarity)},
        ],
        "children": [
            {"name": "Ingredient", "position": [0, rest_y, 0], "components": [
                {"class": "MeshFilter", "sharedMesh": mesh},
                {"class": "MeshRenderer", "sharedMaterials": [mesh]},
                {"class": "BoxCollider", "size": size},
                dict(kinematic),
                {"class": "MeshSliceObject"},
                {"class": "SliceMassFixer"},
            ]},
            {"name": "CuttingBoard", "components": [
                dict(kinematic),
                {"class": "Animator", "controller": "CuttingBoard"},
            ], "children": [
                # The board turns about a hinge left of its middle, so its face ends up over the
                # liquid and what slides off it lands there.
                {"name": "Board", "position": [-BOARD_HINGE_X, 0, 0], "components": [
                    {"class": "BoxCollider", "center": [BOARD_HINGE_X, BOARD_SIZE[1] / 2, 0],
                     "size": list(BOARD_SIZE)},
                ], "children": [
                    {"name": "Mesh", "position": [BOARD_HINGE_X, 0, 0], "components": [
                        {"class": "MeshFilter", "sharedMesh": FOLDER + "/CuttingBoard"},
                        {"class": "MeshRenderer", "sharedMaterials": [FOLDER + "/CuttingBoard"]},
                    ]},
                ]},
            ]},
            {"name": "Knife", "components": [
                {"class": "Knife", "tipPivot": {"ref": "Knife/Tip"},
                 "basePivot": {"ref": "Knife/Base"}},
            ], "children": [
                {"name": "Mesh", "components": [
                    {"class": "MeshFilter", "sharedMesh": FOLDER + "/Knife"},
                    {"class": "MeshRenderer", "sharedMaterials": [FOLDER + "/Knife"]},
                ]},
                {"name": "Tip", "position": [0, BLADE_EDGE, TIP_Z]},
                {"name": "Base", "position": [0, BLADE_EDGE, BASE_Z]},
            ]},
        ],
    }
