"""The melting minigame's ingredient rig: one template per melting ingredient.

Laid out in the root's space, the pot's inner floor at the origin:
    Pot              the pot's mesh (the root carries the body)
    Lid              flies off at the grab
    IngredientPivot  the solid ingredient (Solid), which shrinks and sinks
    LiquidRotatePivot / MeltSurface
                     the molten surface that rises to FillTarget and, when
                     pouring, swings out through LiquidPourMaxPivot to the
                     lip (LiquidLipPivot)
    Content          the molten content, drawn below the surface
    Burner           slides in under the pot while melting
    PourStream       the stream poured into the cauldron
The solid and the molten content use clip-plane materials of their own
(Minigames/Melt/<name>Solid and <name>Molten), so each ingredient's pot
clips only its own contents.
"""
import rig_kitchen as k

FOLDER = "Minigames/Melt"
POT_RADIUS = 0.8
POT_HEIGHT = 1.2
FILL = 0.85
LIP = (POT_RADIUS + 0.05, POT_HEIGHT, 0)


def _pot():
    m = k.MeshBuilder()
    metal, rim = (0.35, 0.36, 0.4, 1), (0.6, 0.6, 0.65, 1)
    m.lathe([(0.0, -0.12), (POT_RADIUS + 0.05, -0.1), (POT_RADIUS + 0.1, POT_HEIGHT - 0.1),
             (POT_RADIUS + 0.15, POT_HEIGHT)], segments=28, color=metal, cap_ends=False)
    m.lathe([(POT_RADIUS + 0.15, POT_HEIGHT), (POT_RADIUS, POT_HEIGHT - 0.05), (POT_RADIUS - 0.02, 0.02),
             (0.0, 0.0)], segments=28, color=rim, cap_ends=False)
    # The spout the stream pours from, and a handle on the far side.
    m.box(size=(0.3, 0.12, 0.3), center=(POT_RADIUS + 0.1, POT_HEIGHT - 0.05, 0), color=rim)
    m.box(size=(0.9, 0.12, 0.16), center=(-POT_RADIUS - 0.5, POT_HEIGHT - 0.3, 0), color=(0.25, 0.18, 0.12, 1))
    return k.write_mesh(FOLDER + "/Pot", m)


def _lid():
    m = k.MeshBuilder()
    m.lathe([(0.0, 0.0), (POT_RADIUS + 0.2, 0.0), (POT_RADIUS + 0.1, 0.12), (0.2, 0.25), (0.0, 0.28)],
            segments=24, color=(0.45, 0.46, 0.5, 1))
    m.sphere(radius=0.12, center=(0, 0.36, 0), color=(0.25, 0.18, 0.12, 1))
    return k.write_mesh(FOLDER + "/Lid", m)


def _burner():
    m = k.MeshBuilder()
    m.cylinder(radius=1.0, height=0.5, segments=24, center=(0, 0.25, 0), color=(0.2, 0.2, 0.22, 1))
    m.lathe([(0.75, 0.5), (0.85, 0.6), (0.7, 0.62)], segments=24, color=(0.5, 0.5, 0.55, 1), cap_ends=False)
    for i in range(8):
        import math
        a = i * math.pi / 4
        m.cone(radius=0.12, height=0.45, segments=8, center=(0.5 * math.cos(a), 0.72, 0.5 * math.sin(a)),
               color=(1.0, 0.55, 0.1, 1))
    m.cone(radius=0.2, height=0.6, segments=10, center=(0, 0.8, 0), color=(1.0, 0.8, 0.2, 1))
    return k.write_mesh(FOLDER + "/Burner", m)


_shared = {}


def _shared_meshes():
    if not _shared:
        _shared.update(pot=_pot(), lid=_lid(), burner=_burner())
        m = k.MeshBuilder()
        m.cylinder(radius=POT_RADIUS - 0.03, height=FILL, segments=24, center=(0, FILL / 2, 0))
        _shared["content"] = k.write_mesh(FOLDER + "/Content", m)
        m = k.MeshBuilder()
        m.cylinder(radius=POT_RADIUS - 0.03, height=0.02, segments=24)
        _shared["surface"] = k.write_mesh(FOLDER + "/Surface", m)
    return _shared


def _materials(name):
    colour = k.look(name)
    solid = "%s/%sSolid" % (FOLDER, name)
    molten = "%s/%sMolten" % (FOLDER, name)
    k.write_json(solid, {"asset": "Material", "shader": "Standard_Plane",
                         "properties": {"_Color": list(colour), "_Glossiness": 0.3}},
                 "The solid %s, drawn above the molten surface. Written by rig_melt.py." % name)
    k.write_json(molten, {"asset": "Material", "shader": "Standard_Plane",
                          "properties": {"_Color": list(k.shade(colour, 1.2)), "_Glossiness": 0.9}},
                 "Molten %s, drawn below its surface. Written by rig_melt.py." % name)
    return solid, molten


def _solid_mesh(name):
    m = k.MeshBuilder()
    m.blob(radius=0.55, bumps=0.2, seed=11, segments=14, rings=10, center=(0, 0.5, 0))
    m.box(size=(0.5, 0.5, 0.5), center=(0.15, 0.9, 0.1))
    return k.write_mesh("%s/%s_Solid" % (FOLDER, name), m)


def _linear():
    return {"keys": [{"time": 0, "value": 0, "inTangent": 1, "outTangent": 1},
                     {"time": 1, "value": 1, "inTangent": 1, "outTangent": 1}]}


def make(name, minigame, contribution, rarity):
    shared = _shared_meshes()
    solid_mat, molten_mat = _materials(name)
    colour = k.look(name)
    stream = k.particles(k.shade(colour, 1.2), (0.12, 0.22), (0.5, 1.0), (1.0, 1.4), 1.5, rate=60, loop=True,
                         shape={"enabled": True, "shapeType": 0, "angle": 8, "radius": 0.08})
    return {
        "name": name,
        "components": [
            dict(k.KINEMATIC),
            {"class": "BoxCollider", "isTrigger": True, "center": [0, POT_HEIGHT / 2, 0],
             "size": [2.2, POT_HEIGHT + 0.4, 2.0]},
            {"class": "MeltIngredient",
             "ingredientPivot": {"ref": "IngredientPivot"},
             "ingredient": {"ref": "IngredientPivot/Solid", "component": "MeshRenderer"},
             "meltedContent": {"ref": "Content", "component": "MeshRenderer"},
             "meltSurface": {"ref": "LiquidRotatePivot/MeltSurface"},
             "fillTarget": {"ref": "LiquidRotatePivot/FillTarget"},
             "liquidRotatePivot": {"ref": "LiquidRotatePivot"},
             "liquidPourMaxPivot": {"ref": "LiquidPourMaxPivot"},
             "liquidLipPivot": {"ref": "LiquidLipPivot"},
             "burnerPivot": {"ref": "Burner"},
             "pourPfx": {"ref": "PourStream", "component": "ParticleSystem"},
             "lid": {"ref": "Lid"},
             "ingredientStartPos": [0, 0.05, 0],
             "ingredientStartScale": [1, 1, 1],
             "ingredientEndScale": [0.3, 0.3, 0.3],
             "liquidUpCurve": _linear(), "ingredientScaleCurve": _linear(), "ingredientMoveCurve": _linear(),
             "ingredientTextureId": {"name": name},
             "prizeContribution": k.contribution(name, contribution, rarity)},
            {"class": "MeltClippingPlane", "planeTransform": {"ref": "LiquidRotatePivot/MeltSurface"},
             "ingredientMat": solid_mat, "contentMat": molten_mat},
        ],
        "children": [
            {"name": "Pot", "components": k.drawn(shared["pot"])},
            {"name": "Lid", "position": [0, POT_HEIGHT, 0], "components": k.drawn(shared["lid"])},
            {"name": "IngredientPivot", "position": [0, 0.05, 0], "children": [
                {"name": "Solid", "components": k.drawn(_solid_mesh(name), solid_mat)}]},
            {"name": "LiquidRotatePivot", "children": [
                {"name": "MeltSurface", "components": k.drawn(shared["surface"], molten_mat)},
                {"name": "FillTarget", "position": [0, FILL, 0]}]},
            {"name": "LiquidPourMaxPivot", "position": [LIP[0] * 0.6, 0, 0]},
            {"name": "LiquidLipPivot", "position": list(LIP)},
            {"name": "Content", "components": k.drawn(shared["content"], molten_mat)},
            {"name": "Burner", "position": [0, -2.5, 0], "components": k.drawn(shared["burner"])},
            {"name": "PourStream", "position": list(LIP), "rotation": [90, 0, 0], "components": [stream]},
        ],
    }
