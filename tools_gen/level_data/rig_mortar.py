"""The mortar-and-pestle minigame's ingredient rig: one template per mortar ingredient.

Laid out in the root's space, the bowl's centre at the origin:
    Bowl         the stone bowl (kinematic), hidden until the grab; its Floor is
                 the surface the pestle is probed down to, Wall the one segment
                 the minigame copies into an octagon, Lid the cover that keeps
                 chunks in until the mortar tips, Probe the large sphere whose
                 normal tilts the pestle
    Pestle       kinematic, pivot at its tip, collider tagged "Pestle"
    Ingredient   the root of the chunk tree (three chunks of two bits each)
    Dust, Debris the bursts of each pound, thrown up inside the bowl
Meshes go to Resources/Minigames/Mortar/ (the bowl and pestle shared, the
chunks per ingredient, in the ingredient's colour).
"""
import math

import rig_kitchen as k

FOLDER = "Minigames/Mortar"
FLOOR_TOP = 0.2
INNER_RADIUS = 1.0
RIM = 1.3
ROOT_CHUNK_Y = 0.75
# The ingredient drops in from 3 above the bowl; the invisible lid and walls
# reach above that, so nothing is thrown out while crushing.
CAGE_TOP = 3.8


def _bowl():
    m = k.MeshBuilder()
    stone, inner = (0.55, 0.53, 0.5, 1), (0.42, 0.4, 0.38, 1)
    m.lathe([(0.7, 0.0), (1.25, 0.1), (1.45, 0.6), (1.45, RIM), (1.3, RIM + 0.05)], segments=28, color=stone,
            cap_ends=False)
    m.lathe([(1.3, RIM + 0.05), (INNER_RADIUS + 0.1, RIM), (INNER_RADIUS, 0.6), (0.7, FLOOR_TOP + 0.02),
             (0.0, FLOOR_TOP)], segments=28, color=inner, cap_ends=False)
    m.cylinder(radius=0.75, height=0.05, segments=28, center=(0, 0.02, 0), color=shade_down(stone))
    return k.write_mesh(FOLDER + "/Bowl", m)


def shade_down(c):
    return k.shade(c, 0.8)


def _pestle():
    m = k.MeshBuilder()
    wood, stone = (0.6, 0.42, 0.26, 1), (0.62, 0.6, 0.57, 1)
    m.lathe([(0.0, 0.0), (0.2, 0.04), (0.24, 0.25), (0.16, 0.6)], segments=16, color=stone)
    m.lathe([(0.16, 0.6), (0.11, 1.0), (0.1, 1.8), (0.13, 2.0), (0.0, 2.08)], segments=16, color=wood)
    return k.write_mesh(FOLDER + "/Pestle", m)


_shared = {}


def _shared_meshes():
    if not _shared:
        _shared["bowl"] = _bowl()
        _shared["pestle"] = _pestle()
    return _shared


def _chunk_mesh(name, part, radius, seed, colour):
    m = k.MeshBuilder()
    m.blob(radius=radius, bumps=0.25, seed=seed, segments=12, rings=8, color=colour)
    return k.write_mesh("%s/%s_%s" % (FOLDER, name, part), m)


def _chunk(name, mesh, radius, position, children=(), kinematic=False):
    # Only the whole ingredient waits kinematic on the tray; the chunks inside it
    # fall as soon as they are woken.
    body = {"class": "Rigidbody", "isKinematic": kinematic, "interpolation": 1}
    return {"name": name, "position": list(position), "components": [
        dict(body, mass=0.3),
        {"class": "SphereCollider", "radius": radius},
        {"class": "MortarBreakable"},
    ] + k.drawn(mesh), "children": list(children)}


def _chunk_tree(name):
    colour = k.look(name)
    root = _chunk_mesh(name, "Whole", 0.5, 3, colour)
    chunk = _chunk_mesh(name, "Chunk", 0.3, 5, k.shade(colour, 0.9))
    bit = _chunk_mesh(name, "Bit", 0.17, 7, k.shade(colour, 1.15))
    chunks = []
    for i in range(3):
        a = i * 2 * math.pi / 3
        bits = [_chunk("Bit%d" % j, bit, 0.17, (0.12 * (1 if j else -1), 0.05 * j, 0.1)) for j in range(2)]
        chunks.append(_chunk("Chunk%d" % i, chunk, 0.3, (0.22 * math.cos(a), 0.05 * i, 0.22 * math.sin(a)), bits))
    return _chunk("Ingredient", root, 0.5, (0, ROOT_CHUNK_Y, 0), chunks, kinematic=True)


def make(name, minigame, contribution, rarity):
    shared = _shared_meshes()
    colour = k.look(name)
    # Ground powder of the ingredient itself: a puff and a few grains thrown up from the bowl's floor,
    # narrow enough to fall back inside the bowl (its inside reaches INNER_RADIUS), the grains
    # settling on its floor rather than dropping through it.
    powder = tuple(c * 0.8 + 0.2 for c in colour[:3]) + (0.8,)
    dust = k.particles(powder, (0.15, 0.3), (0.8, 1.5), (0.5, 0.9), 0.05,
                       shape={"enabled": True, "shapeType": 0, "angle": 20, "radius": 0.3})
    debris = k.particles(colour, (0.06, 0.12), (1.2, 2.2), (0.5, 0.8), 1.0,
                         shape={"enabled": True, "shapeType": 0, "angle": 20, "radius": 0.25},
                         extra={"collision": {"enabled": True, "type": 0, "planes": [{"ref": "Bowl/Settle"}],
                                              "bounce": 0.2, "dampen": 0.6}})
    return {
        "name": name,
        "components": [
            dict(k.KINEMATIC),
            # The tray's tap target; a trigger, so nothing rests on it.
            {"class": "BoxCollider", "isTrigger": True, "center": [0, 0.8, 0], "size": [2.4, 1.8, 2.4]},
            {"class": "MortarIngredient",
             "pestle": {"ref": "Pestle", "component": "Rigidbody"},
             "bowlCollider": {"ref": "Bowl/Floor", "component": "BoxCollider"},
             "bowlRb": {"ref": "Bowl", "component": "Rigidbody"},
             "sphereCollider": {"ref": "Bowl/Probe", "component": "SphereCollider"},
             "ingredientRb": {"ref": "Ingredient", "component": "Rigidbody"},
             "bowlBoxCollider": {"ref": "Bowl/Wall"},
             "lidCollider": {"ref": "Bowl/Lid"},
             "breakingFXDust": {"ref": "Dust", "component": "ParticleSystem"},
             "breakingFXDebris": {"ref": "Debris", "component": "ParticleSystem"},
             "ingredientTextureId": {"name": name},
             "prizeContribution": k.contribution(name, contribution, rarity)},
        ],
        "children": [
            {"name": "Bowl", "components": [dict(k.KINEMATIC)] + k.drawn(shared["bowl"]), "children": [
                {"name": "Floor", "components": [
                    {"class": "BoxCollider", "center": [0, FLOOR_TOP / 2, 0], "size": [2.2, FLOOR_TOP, 2.2]}]},
                # Its pivot at the bowl's centre: turned copies of it close the ring.
                {"name": "Wall", "components": [
                    {"class": "BoxCollider", "center": [0, CAGE_TOP / 2, INNER_RADIUS + 0.05],
                     "size": [0.95, CAGE_TOP, 0.1]},
                    # The floor goes with the cage: the chunks drop straight down into the cauldron as the
                    # bowl starts to tip. A floor left under them flicks them off as it turns, far across the
                    # pot and out over its far rim.
                    {"class": "MortarWall", "toDisable": [{"ref": "Bowl/Wall"}, {"ref": "Bowl/Floor"}]}]},
                {"name": "Lid", "position": [0, CAGE_TOP, 0], "components": [
                    {"class": "BoxCollider", "size": [2.6, 0.1, 2.6]}]},
                # The plane the grains of each pound settle on.
                {"name": "Settle", "position": [0, FLOOR_TOP, 0]},
                {"name": "Probe", "components": [
                    {"class": "SphereCollider", "isTrigger": True, "center": [0, -3.0, 0], "radius": 3.4}]},
            ]},
            {"name": "Pestle", "tag": "Pestle", "position": [0.9, 1.1, 0.5], "rotation": [0, 0, -25],
             "components": [dict(k.KINEMATIC),
                            {"class": "CapsuleCollider", "center": [0, 1.0, 0], "radius": 0.2, "height": 2.0,
                             "direction": 1}] + k.drawn(shared["pestle"])},
            _chunk_tree(name),
            # Cones emit along their forward axis: turned to face up.
            {"name": "Dust", "position": [0, FLOOR_TOP + 0.2, 0], "rotation": [-90, 0, 0], "components": [dust]},
            {"name": "Debris", "position": [0, FLOOR_TOP + 0.2, 0], "rotation": [-90, 0, 0],
             "components": [debris]},
        ],
    }
