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


def _body(name):
    colour = k.look(name)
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
