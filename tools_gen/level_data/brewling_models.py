"""Stand-in Brewling meshes: four bodies (each with a "_Level2" variant), the
plain tail every body has, and the feature shapes (tails, wings, horns, a cap).

Every mesh paints its four colour regions into the vertex colours, which the
body shader `Brew/BrewlingBody` tints with "_ColorR" .. "_ColorA": red marks
the main colour, green the light one (belly, face, wing panes), blue the
accent (ears, spikes, spots) and black the fourth (eyes, feet, claws).

Sizes are in body units: a Brewling stands on y = 0, about five units tall,
and looks towards -z (the viewer of a camera that looks along +z).

    from brewling_models import write_meshes, feature_children
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mesh"))
from gltf_writer import MeshBuilder, write_glb  # noqa: E402

R = (1, 0, 0, 1)  # main colour
G = (0, 1, 0, 1)  # light colour
B = (0, 0, 1, 1)  # accent
A = (0, 0, 0, 1)  # fourth colour

MESH_DIR = "Meshes/Brewlings"


class Part:
    """Adds shapes to a builder, then scales, rotates (about x, then y) and moves
    what was added, so one primitive at the origin serves every placement."""

    def __init__(self, m):
        self.m = m
        self.start = len(m.positions)

    def place(self, scale=(1, 1, 1), offset=(0, 0, 0), rot_x=0.0, rot_y=0.0, rot_z=0.0):
        sx, sy, sz = scale
        cx, cy, cz = offset
        rx, ry, rz = math.radians(rot_x), math.radians(rot_y), math.radians(rot_z)

        def turn(v):
            x, y, z = v
            # z, then x, then y
            x, y = x * math.cos(rz) - y * math.sin(rz), x * math.sin(rz) + y * math.cos(rz)
            y, z = y * math.cos(rx) - z * math.sin(rx), y * math.sin(rx) + z * math.cos(rx)
            x, z = x * math.cos(ry) + z * math.sin(ry), -x * math.sin(ry) + z * math.cos(ry)
            return x, y, z

        for i in range(self.start, len(self.m.positions)):
            x, y, z = self.m.positions[i]
            px, py, pz = turn((x * sx, y * sy, z * sz))
            self.m.positions[i] = (px + cx, py + cy, pz + cz)
            nx, ny, nz = self.m.normals[i]
            nx, ny, nz = turn((nx / sx, ny / sy, nz / sz))
            n = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
            self.m.normals[i] = (nx / n, ny / n, nz / n)
        return self


def ellipsoid(m, center, radii, color, segments=16, rings=10):
    p = Part(m)
    m.sphere(radius=1.0, segments=segments, rings=rings, color=color)
    p.place(radii, center)


def eyes(m, y, z, spread, size=0.28):
    for side in (-1, 1):
        ellipsoid(m, (side * spread, y, z), (size, size * 1.2, size * 0.6), A, 10, 6)


def feet(m, spread, z=0.0, size=0.5, color=A):
    for side in (-1, 1):
        ellipsoid(m, (side * spread, size * 0.5, z - 0.2), (size, size * 0.5, size * 1.3), color, 10, 6)


# ------------------------------------------------------------------ bodies
# Each body also says where its features sit: head top, head centre, back
# (the z of its rump) and the height of its tail.
def body_blob(m):
    p = Part(m)
    m.blob(radius=1.0, bumps=0.12, seed=7, segments=20, rings=12, color=R)
    p.place((2.1, 1.8, 2.0), (0, 1.9, 0))
    ellipsoid(m, (0, 1.6, -1.3), (1.3, 1.1, 0.8), G)
    for x, y, z in ((1.55, 2.3, -1.0), (-1.55, 2.3, -1.0), (0.2, 3.5, 0.4)):
        ellipsoid(m, (x, y, z), (0.35, 0.35, 0.3), B, 10, 6)
    eyes(m, 2.6, -1.75, 0.65)
    feet(m, 1.0, size=0.6)
    return {"head": (0, 3.4, 0), "top": 3.7, "back": 1.9, "tail": 1.2, "width": 2.0}


def body_bunny(m):
    ellipsoid(m, (0, 1.5, 0), (1.5, 1.5, 1.4), R)
    ellipsoid(m, (0, 1.3, -0.9), (1.0, 1.0, 0.7), G)
    ellipsoid(m, (0, 3.5, -0.2), (1.15, 1.05, 1.05), R)
    ellipsoid(m, (0, 3.15, -1.05), (0.55, 0.4, 0.35), G, 12, 8)
    for side in (-1, 1):
        ear = Part(m)
        m.sphere(radius=1.0, segments=12, rings=8, color=B)
        ear.place((0.35, 1.25, 0.2), (side * 0.55, 5.2, 0.0), rot_z=-side * 12)
    eyes(m, 3.7, -0.95, 0.45, 0.22)
    feet(m, 0.8, size=0.7, color=B)
    return {"head": (0, 3.5, -0.2), "top": 4.4, "back": 1.4, "tail": 1.1, "width": 1.5}


def body_drake(m):
    ellipsoid(m, (0, 1.7, 0.2), (1.3, 1.2, 1.9), R)
    ellipsoid(m, (0, 1.3, -0.6), (0.9, 0.8, 1.2), G)
    ellipsoid(m, (0, 3.1, -1.7), (0.95, 0.85, 0.95), R)
    snout = Part(m)
    m.box(size=(1.0, 0.6, 0.9), color=G)
    snout.place((1, 1, 1), (0, 2.85, -2.55))
    for i in range(5):
        spike = Part(m)
        m.cone(radius=0.3 - i * 0.03, height=0.8 - i * 0.08, segments=8, color=B)
        spike.place((1, 1, 1), (0, 3.1 - i * 0.25, -0.9 + i * 0.55), rot_x=20 + i * 8)
    for x in (-0.8, 0.8):
        for z in (-0.9, 1.1):
            leg = Part(m)
            m.cylinder(radius=0.32, height=0.9, segments=10, color=A)
            leg.place((1, 1, 1), (x, 0.45, z))
    for side in (-1, 1):
        fin = Part(m)
        m.cone(radius=0.3, height=0.9, segments=8, color=B)
        fin.place((1, 1, 0.5), (side * 1.0, 3.3, -1.6), rot_z=-side * 60)
    eyes(m, 3.35, -2.5, 0.45, 0.2)
    return {"head": (0, 3.1, -1.7), "top": 3.95, "back": 2.1, "tail": 1.6, "width": 1.3}


def body_sprout(m):
    pear = [(0.0, 0.0), (1.3, 0.15), (1.75, 0.9), (1.7, 1.8), (1.3, 2.7), (0.8, 3.3), (0.35, 3.6), (0.0, 3.7)]
    m.lathe(pear, segments=20, color=R)
    face = Part(m)
    m.sphere(radius=1.0, segments=14, rings=8, color=G)
    face.place((1.0, 0.8, 0.45), (0, 1.9, -1.45))
    stem = Part(m)
    m.cylinder(radius=0.12, height=0.9, segments=8, color=A)
    stem.place((1, 1, 1), (0, 4.0, 0))
    leaf = [(0.0, 0.0), (0.45, 0.35), (0.6, 0.9), (0.3, 1.5), (0.0, 1.7), (-0.3, 1.5), (-0.6, 0.9), (-0.45, 0.35)]
    for side in (-1, 1):
        lp = Part(m)
        m.extrude(leaf, depth=0.12, color=B)
        lp.place((1, 1, 1), (side * 0.1, 4.3, 0), rot_z=-side * 55)
    eyes(m, 2.1, -1.75, 0.5, 0.22)
    for i in range(4):
        root = Part(m)
        m.cone(radius=0.25, height=0.7, segments=8, color=A)
        a = math.radians(45 + 90 * i)
        root.place((1, 1, 1), (1.1 * math.cos(a), 0.2, 1.1 * math.sin(a)), rot_x=180)
    return {"head": (0, 3.0, 0), "top": 3.8, "back": 1.7, "tail": 1.0, "width": 1.7}


BODY_SHAPES = {
    "Body_Blob": body_blob,
    "Body_Bunny": body_bunny,
    "Body_Drake": body_drake,
    "Body_Sprout": body_sprout,
}


def crown(m, top):
    """What sets a second-tier body apart: a ring of accent spikes round its top
    and a light gem in front."""
    ring = Part(m)
    m.cylinder(radius=0.9, height=0.3, segments=16, color=B)
    ring.place((1, 1, 1), (0, top + 0.1, 0))
    for i in range(6):
        a = 2 * math.pi * i / 6
        spike = Part(m)
        m.cone(radius=0.22, height=0.7, segments=8, color=B)
        spike.place((1, 1, 1), (0.8 * math.cos(a), top + 0.55, 0.8 * math.sin(a)))
    gem = Part(m)
    m.sphere(radius=0.25, segments=8, rings=6, color=G)
    gem.place((1, 1.3, 0.8), (0, top + 0.15, -0.9))


# ---------------------------------------------------------------- features
def base_tail(m, at):
    ellipsoid(m, (0, at["tail"], at["back"] + 0.1), (0.45, 0.4, 0.4), R, 10, 6)


def foxtail(m, at):
    # A bushy tail sweeping up behind, its tip light.
    for i in range(6):
        t = i / 5.0
        r = 0.35 + 0.45 * math.sin(math.pi * (0.2 + 0.7 * t))
        color = G if i == 5 else R
        ellipsoid(m, (0, at["tail"] + 2.2 * t * t, at["back"] + 0.3 + 1.3 * t), (r, r, r * 1.1), color, 12, 8)


def lizard_tail(m, at):
    # A long tapering tail along the ground, with accent bands.
    for i in range(5):
        t = i / 4.0
        r = 0.5 * (1 - 0.7 * t)
        seg = Part(m)
        m.cylinder(radius=r, height=0.7, segments=10, color=B if i % 2 else R)
        seg.place((1, 1, 1), (0, at["tail"] - 0.5 * t, at["back"] + 0.3 + 0.65 * i), rot_x=80)
    tip = Part(m)
    m.cone(radius=0.16, height=0.6, segments=8, color=A)
    tip.place((1, 1, 1), (0, at["tail"] - 0.55, at["back"] + 3.55), rot_x=90)


BUTTERFLY_WING = [(0.0, 0.0), (0.8, 0.2), (1.6, 1.0), (1.8, 1.9), (1.2, 2.1), (0.5, 1.3), (0.2, 0.5)]


def wings(m, at, outline, color, spot):
    y = at["head"][1] - 0.9
    for side in (-1, 1):
        pts = [(side * x, yy) for x, yy in outline]
        if side < 0:
            pts.reverse()
        w = Part(m)
        m.extrude(pts, depth=0.12, color=color)
        w.place((1, 1, 1), (side * 0.4, y, at["back"] - 0.6), rot_y=side * 20)
        if spot:
            s = Part(m)
            m.sphere(radius=0.3, segments=8, rings=6, color=spot)
            s.place((1, 1, 0.3), (side * 1.3, y + 1.0, at["back"] - 0.2 + side * 0.0), rot_y=side * 20)


# A bat's wing, opened out sideways from its root: the finger tips, top first,
# and between each two the membrane's scallop, drawn in towards the root.
BAT_FINGERS = [(1.1, 1.9), (2.9, 1.5), (2.6, 0.35), (1.5, -0.35)]
BAT_ROOT = (0.1, 0.5)


def bat_wing_panels():
    """The membrane as triangles from the root, each counter-clockwise: the top
    one spans the arm to the first fingers; the others dip at a scallop."""
    panels = [[BAT_ROOT, BAT_FINGERS[1], BAT_FINGERS[0]]]
    for a, b in zip(BAT_FINGERS[1:], BAT_FINGERS[2:]):
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        dip = (mid[0] + 0.3 * (BAT_ROOT[0] - mid[0]), mid[1] + 0.3 * (BAT_ROOT[1] - mid[1]))
        panels += [[BAT_ROOT, dip, a], [BAT_ROOT, b, dip]]
    return panels


def dragon_wings(m, at):
    # Broad panes in the light colour, so the wings read against the body even
    # where the accent is a darker shade of the main colour (ruby's is), held
    # open by bones in the accent, the top one ending in a claw.
    y = at["head"][1] - 0.9
    for side in (-1, 1):
        w = Part(m)
        for panel in bat_wing_panels():
            pts = [(side * x, yy) for x, yy in panel]
            if side < 0:
                pts.reverse()
            m.extrude(pts, depth=0.1, color=G)
        # The bones from the root to each tip, and a thinner hem along the arm
        # and the scalloped edge, so the wing's outline shows on a light card too.
        hem = BAT_FINGERS[:1] + [q for panel in bat_wing_panels()[1::2] for q in reversed(panel[1:])]
        hem.append(BAT_FINGERS[-1])
        rods = [(BAT_ROOT, tip, 0.09) for tip in BAT_FINGERS] + [(a, b, 0.05) for a, b in zip(hem, hem[1:])]
        for (ax, ay), (bx, by), radius in rods:
            dx, dy = side * (bx - ax), by - ay
            rod = Part(m)
            m.cylinder(radius=radius, height=math.hypot(dx, dy), segments=6, color=B)
            rod.place((1, 1, 1), (side * ax + dx / 2, ay + dy / 2, 0), rot_z=math.degrees(math.atan2(-dx, dy)))
        claw = Part(m)
        m.cone(radius=0.14, height=0.4, segments=6, color=A)
        claw.place((1, 1, 1), (side * (BAT_FINGERS[0][0] + 0.05), BAT_FINGERS[0][1] + 0.15, 0))
        w.place((1, 1, 1), (side * 0.4, y, at["back"] - 0.6), rot_y=side * 20)


def butterfly_wings(m, at):
    wings(m, at, BUTTERFLY_WING, G, B)


def ram_horns(m, at):
    hx, hy, hz = at["head"]
    for side in (-1, 1):
        for i in range(8):
            a = math.pi * 1.5 * i / 7
            r = 0.5 - 0.035 * i
            x = side * (0.6 + 0.45 * (1 - math.cos(a)))
            y = hy + 0.7 + 0.55 * math.sin(a)
            z = hz + 0.2 - 0.35 * (1 - math.cos(a * 0.7))
            ellipsoid(m, (hx + x, y, z), (r * 0.6, r * 0.6, r * 0.6), G, 10, 6)


def mushroom_cap(m, at):
    top = at["top"]
    cap = [(0.0, 0.0), (1.5, 0.0), (1.45, 0.35), (1.1, 0.8), (0.6, 1.05), (0.0, 1.15)]
    p = Part(m)
    m.lathe(cap, segments=20, color=R)
    p.place((1, 1, 1), (0, top - 0.15, at["head"][2]))
    for i in range(5):
        a = 2 * math.pi * i / 5 + 0.3
        ellipsoid(m, (0.85 * math.cos(a), top + 0.55, at["head"][2] + 0.85 * math.sin(a)), (0.22, 0.1, 0.22), G, 8, 5)


FEATURE_SHAPES = {
    "Foxtail": foxtail,
    "LizardTail": lizard_tail,
    "DragonWings": dragon_wings,
    "ButterflyWings": butterfly_wings,
    "RamHorns": ram_horns,
    "MushroomCap": mushroom_cap,
}

# Where a loose feature template sits when no body places it.
LOOSE = {"head": (0, 3.2, 0), "top": 3.7, "back": 1.6, "tail": 1.2, "width": 1.6}


def mesh_path(name):
    return MESH_DIR + "/" + name


def _build(fn, *args):
    m = MeshBuilder()
    fn(m, *args)
    return m


def write_meshes(resources):
    """Writes every Brewling mesh under resources/Meshes/Brewlings; returns the
    anchor points of each body (for its features) by body name."""
    anchors = {}
    out = lambda name: os.path.join(resources, mesh_path(name) + ".glb")
    for body, shape in BODY_SHAPES.items():
        m = MeshBuilder()
        at = shape(m)
        anchors[body] = at
        write_glb(out(body), m)
        m2 = MeshBuilder()
        shape(m2)
        crown(m2, at["top"])
        write_glb(out(body + "_Level2"), m2)
        write_glb(out(body + "_Tail"), _build(base_tail, at))
        for theme, fshape in FEATURE_SHAPES.items():
            write_glb(out(body + "_" + theme), _build(fshape, at))
    for theme, fshape in FEATURE_SHAPES.items():
        write_glb(out(theme), _build(fshape, LOOSE))
    return anchors


def renderer(mesh, material):
    return [{"class": "MeshFilter", "sharedMesh": mesh_path(mesh)},
            {"class": "MeshRenderer", "sharedMaterials": [material]}]


def mallet(m, at):
    handle = Part(m)
    m.cylinder(radius=0.12, height=1.6, segments=8, color=A)
    handle.place((1, 1, 1), (at["width"] + 0.4, 1.6, -0.3), rot_z=20)
    head = Part(m)
    m.box(size=(0.9, 0.5, 0.5), color=B)
    head.place((1, 1, 1), (at["width"] + 0.12, 2.4, -0.3), rot_z=20)


def write_tools(resources, anchors):
    for body, at in anchors.items():
        write_glb(os.path.join(resources, mesh_path(body + "_Mallet") + ".glb"), _build(mallet, at))
