"""The grating minigame's ingredient rig: one template per grating ingredient.

Laid out in the root's space, the grater's face at height 0:
    Grater       a flat grater with rows of raised teeth, hidden until the grab
    Ingredient   the body the player rubs over the grater; its Min and Max
                 markers are its lower and upper ends
    Flakes       the grated flakes (with a sparkle of their own) that fall and
                 die on PfxPlane, which the minigame puts at the liquid's surface
Meshes go to Resources/Minigames/Grate/ (the grater shared, the body per
ingredient, in its colour).
"""
import rig_kitchen as k

FOLDER = "Minigames/Grate"
HALF_HEIGHT = 0.7


def _grater():
    m = k.MeshBuilder()
    steel, tooth = (0.72, 0.74, 0.78, 1), (0.88, 0.9, 0.93, 1)
    m.box(size=(7.4, 0.06, 2.8), center=(0, -0.03, 0), color=steel)
    for row in range(5):
        for col in range(14):
            m.box(size=(0.22, 0.05, 0.08), center=(-3.25 + col * 0.5, 0.02, -1.0 + row * 0.5), color=tooth)
    m.box(size=(0.3, 0.3, 3.0), center=(-3.85, 0.1, 0), color=(0.3, 0.2, 0.12, 1))
    return k.write_mesh(FOLDER + "/Grater", m)


_shared = {}


def _tube(m, path, radii, colours, segments=12):
    """A tube round a path in the x-y plane, each ring in its own colour; both windings, so it shows
    from every side whichever way the path turns."""
    import math
    rings = []
    for i, (p, r) in enumerate(zip(path, radii)):
        a, b = path[max(i - 1, 0)], path[min(i + 1, len(path) - 1)]
        tx, ty = b[0] - a[0], b[1] - a[1]
        length = math.hypot(tx, ty) or 1.0
        nx, ny = -ty / length, tx / length
        ring = []
        for s in range(segments + 1):
            t = 2 * math.pi * s / segments
            c, z = math.cos(t), math.sin(t)
            normal = (nx * c, ny * c, z)
            ring.append(m.vertex((p[0] + r * normal[0], p[1] + r * normal[1], r * z), normal, (0, 0),
                                 colours[i % len(colours)]))
        rings.append(ring)
    for i in range(len(rings) - 1):
        for s in range(segments):
            q = (rings[i][s], rings[i][s + 1], rings[i + 1][s + 1], rings[i + 1][s])
            m.quad(*q)
            m.quad(q[3], q[2], q[1], q[0])


def _horn(colour):
    """A ram's horn: thick at its root, curling one and a half turns to a point, ridged in rings; its
    height runs from -HALF_HEIGHT to HALF_HEIGHT, the way it sinks into the grater."""
    import math
    m = k.MeshBuilder()
    steps = 28
    raw = []
    for i in range(steps + 1):
        t = i / steps
        a = math.pi * 0.2 + t * math.pi * 1.45
        radius = 0.55 * (1 - 0.55 * t)
        raw.append((radius * math.cos(a), radius * math.sin(a)))
    lo = min(p[1] for p in raw)
    hi = max(p[1] for p in raw)
    scale = 2 * HALF_HEIGHT * 0.82 / (hi - lo)
    mid = (lo + hi) / 2
    path = [(x * scale, (y - mid) * scale) for x, y in raw]
    radii = [0.3 * (1 - i / steps) + 0.035 for i in range(steps + 1)]
    _tube(m, path, radii, [colour, k.shade(colour, 0.78)])
    # The root's end closed by a cap of bone.
    m.sphere(radius=radii[0], segments=12, rings=6, center=(path[0][0], path[0][1], 0), color=k.shade(colour, 0.9))
    return m


def _body(name):
    colour = k.look(name)
    if name == "RamHorn":
        return k.write_mesh("%s/%s" % (FOLDER, name), _horn(colour))
    m = k.MeshBuilder()
    m.lathe([(0.0, -HALF_HEIGHT), (0.45, -HALF_HEIGHT + 0.05), (0.55, 0.0), (0.45, HALF_HEIGHT - 0.1),
             (0.0, HALF_HEIGHT)], segments=8, color=colour)
    m.sphere(radius=0.15, segments=8, rings=4, center=(0.3, 0.3, 0.35), color=k.shade(colour, 1.3))
    return k.write_mesh("%s/%s" % (FOLDER, name), m)


def make(name, minigame, contribution, rarity):
    if not _shared:
        _shared["grater"] = _grater()
    colour = k.look(name)
    kill = {"enabled": True, "type": 0, "planes": [{"ref": "PfxPlane"}], "bounce": 0, "lifetimeLoss": 1}
    flakes = k.particles(colour, (0.05, 0.12), (0.2, 0.6), (2.0, 3.0), 1.0, rate=45, loop=True,
                         shape={"enabled": True, "shapeType": 3, "scale": [0.6, 0.05, 0.6]},
                         extra={"collision": kill})
    sparkle = k.particles((1, 1, 1, 0.9), (0.03, 0.06), (0.1, 0.3), (1.5, 2.5), 0.8, rate=12, loop=True,
                          shape={"enabled": True, "shapeType": 3, "scale": [0.6, 0.05, 0.6]},
                          extra={"collision": kill})
    return {
        "name": name,
        "components": [
            dict(k.KINEMATIC),
            {"class": "BoxCollider", "isTrigger": True, "center": [0, HALF_HEIGHT, 0], "size": [1.4, 1.6, 1.4]},
            {"class": "GrateIngredient",
             "grater": {"ref": "Grater"},
             "ingredient": {"ref": "Ingredient"},
             "ingredientMin": {"ref": "Ingredient/Min"},
             "ingredientMax": {"ref": "Ingredient/Max"},
             "pfxPlane": {"ref": "PfxPlane"},
             "gratingPfx": {"ref": "Flakes", "component": "ParticleSystem"},
             "ingredientTextureId": {"name": name},
             "prizeContribution": k.contribution(name, contribution, rarity)},
        ],
        "children": [
            {"name": "Grater", "components": k.drawn(_shared["grater"])},
            {"name": "Ingredient", "position": [0, HALF_HEIGHT, 0], "rotation": [0, 0, 20],
             "components": k.drawn(_body(name)),
             "children": [{"name": "Min", "position": [0, -HALF_HEIGHT, 0]},
                          {"name": "Max", "position": [0, HALF_HEIGHT, 0]}]},
            {"name": "PfxPlane", "position": [0, -6, 0]},
            {"name": "Flakes", "position": [0, -0.05, 0], "components": [flakes],
             "children": [{"name": "Sparkle", "components": [sparkle]}]},
        ],
    }
