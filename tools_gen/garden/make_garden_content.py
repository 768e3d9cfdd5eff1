#!/usr/bin/env python3
"""Writes the garden's stand-in content under Resources/: the workers' pooled
clearing effect and the three effects a cleared shrub leaves behind (each
destroys itself when it has played); the site templates of the shrub, the
overgrown site, the flowerbed and a secondary cell (Garden/Sites); the
world-space progress bar, tap label and floating reward text (Garden/UI); and
the world texts' sprite sheet (Sprites/WorldText: "<sprite=0>" wood, 1 rock,
2 mana crystal, then the three portal gems and a gift for the pointers); the
buried chest, portal and gem rock templates with the portal's repair panel and
the repair and activation bursts, which destroy themselves when played.

Run from anywhere: python3 tools_gen/garden/make_garden_content.py
"""
import json
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "content"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
import make_ui_sprites as icons  # noqa: E402
from png_writer import write_png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Resources")
HEADER = "Written by tools_gen/garden/make_garden_content.py; edit that and run it again."

# Particle stop actions of the engine: None, Disable, Destroy, Callback.
STOP_DESTROY = 2


def write(path, data, comment):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        for line in (comment + "\n" + HEADER).split("\n"):
            f.write("// " + line + "\n")
        json.dump(data, f, indent=1)
        f.write("\n")


def const(v):
    return {"constantMin": v, "constantMax": v}


def span(a, b):
    return {"constantMin": a, "constantMax": b}


# ---------------------------------------------------------------- effects

def burst(name, colors, size, speed, count, gravity):
    """A one-shot burst of bits that falls back down; gone once played."""
    return {"name": name, "components": [{
        "class": "ParticleSystem",
        "main": {"duration": 0.8, "loop": False, "playOnAwake": True, "startLifetime": span(0.6, 1.0),
                 "startSpeed": span(speed * 0.6, speed), "startSize": span(size * 0.6, size),
                 "startColor": {"mode": 1, "colorMin": colors[0], "colorMax": colors[1]},
                 "gravityModifier": gravity, "maxParticles": count * 2, "stopAction": STOP_DESTROY},
        "emission": {"enabled": True, "rateOverTime": const(0),
                     "bursts": [{"time": 0, "count": const(count), "cycleCount": 1, "repeatInterval": 0.1}]},
        "shape": {"enabled": True, "shapeType": 1, "radius": 0.5},
        "sizeOverLifetime": {"enabled": True, "size": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0.2}]}},
    }]}


BREAK_EFFECTS = {
    # The leaves of cut grass flutter; wood chips and rock shards drop fast.
    "BreakShrub_Leaves": (([0.35, 0.75, 0.25, 1], [0.6, 0.9, 0.3, 1]), 0.25, 3.0, 24, 0.3),
    "BreakShrub_Wood": (([0.45, 0.3, 0.15, 1], [0.7, 0.5, 0.3, 1]), 0.22, 4.0, 20, 1.0),
    "BreakShrub_Rock": (([0.45, 0.45, 0.48, 1], [0.7, 0.7, 0.72, 1]), 0.25, 4.5, 18, 1.4),
}


def effects():
    for name, (colors, size, speed, count, gravity) in BREAK_EFFECTS.items():
        write("Effects/Garden/" + name, burst(name, colors, size, speed, count, gravity),
              "What a cleared shrub leaves behind for a moment; the particle system destroys it when played.")
    # The worker's dust while it clears: it loops until the worker stops its
    # emission and hands it back to the garden pool.
    write("Effects/Garden/ClearShrub", {"name": "ClearShrub", "components": [
        {"class": "PooledPS"},
        {"class": "ParticleSystem",
         "main": {"duration": 1, "loop": True, "playOnAwake": True, "startLifetime": span(0.5, 0.8),
                  "startSpeed": span(1.0, 2.0), "startSize": span(0.12, 0.25),
                  "startColor": {"mode": 1, "colorMin": [0.55, 0.45, 0.3, 0.9], "colorMax": [0.5, 0.75, 0.3, 0.9]},
                  "gravityModifier": 0.6, "maxParticles": 40},
         "emission": {"enabled": True, "rateOverTime": const(18)},
         "shape": {"enabled": True, "shapeType": 0, "angle": 35, "radius": 0.3}},
    ]}, "The dust a Brewling raises while it clears a shrub; pooled by GardenPool.")


# ---------------------------------------------------------------- world texts' sprites

WORLD_SPRITES = ["Wood", "Rock", "Crystal", "GemBlue", "GemGreen", "GemPurple", "Gift"]
# Where each is drawn from in the screens' icon painter, and the tint a gem takes.
ICON_OF = {"Wood": 2, "Rock": 6, "Crystal": 0, "GemBlue": 4, "GemGreen": 4, "GemPurple": 4}
GEM_TINT = {"GemGreen": (0.4, 1.6, 0.55), "GemPurple": (1.9, 0.55, 1.05)}


def gift(u, v):
    """A red box with a gold ribbon and bow; None outside."""
    if abs(u) < 0.34 and -0.18 < v < 0.36:
        return (235, 200, 60) if abs(u) < 0.06 or abs(v - 0.0) < 0.05 else (215, 60, 70)
    if -0.32 < v < -0.18 and abs(abs(u) - 0.12) < 0.1:
        return (235, 200, 60)
    return None


def world_pixel(px, py):
    name = WORLD_SPRITES[px // icons.SIZE]
    if name == "Gift":
        u = (px % icons.SIZE + 0.5) / icons.SIZE - 0.5
        v = (py + 0.5) / icons.SIZE - 0.5
        c = gift(u, v)
        return c + (255,) if c else (0, 0, 0, 0)
    r, g, b, a = icons.pixel(ICON_OF[name] * icons.SIZE + px % icons.SIZE, py)
    t = GEM_TINT.get(name)
    if t and a:
        r, g, b = (int(min(255, c * k)) for c, k in zip((r, g, b), t))
    return (r, g, b, a)


def world_text_sheet():
    size = icons.SIZE
    write_png(os.path.join(ROOT, "Sprites", "WorldText.png"), size * len(WORLD_SPRITES), size, world_pixel)
    sheet = {"asset": "SpriteSheet", "texture": "Sprites/WorldText",
             "sprites": [{"name": n, "rect": {"x": i * size, "y": 0, "width": size, "height": size}}
                         for i, n in enumerate(WORLD_SPRITES)]}
    write("Sprites/WorldText", sheet, "Inline sprites of the garden's world texts: 0 wood, 1 rock, 2 mana crystal;\n"
          "then the portal gems and a gift, which the off-screen pointers show.")


# ---------------------------------------------------------------- world-space panels

def rect(anchor_min=(0.5, 0.5), anchor_max=(0.5, 0.5), pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"class": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def label(name, value, size, transform, colour="#FFFFFF", sprites=True):
    c = {"class": "Text", "text": value, "fontSize": size, "color": colour, "alignment": 4, "raycastTarget": False,
         "richText": True}
    if colour.upper().startswith("#FFF"):
        # Light world text is outlined, so it reads on the snow world's white ground too.
        c["outlineWidth"] = 3
        c["outlineColor"] = "#2B2140"
    if sprites:
        c["spriteAsset"] = "Sprites/WorldText"
    return {"name": name, "transform": transform, "components": [c]}


# World canvases are laid out in pixels and scaled to world units.
PANEL_SCALE = 0.01


def site_panel_canvas(order=0):
    """The canvas of a site's world panel: drawn over the models round it, so
    its own site's model never hides it, sized with the garden's zoom and shown
    only while all of it lies in the screen's free part. A higher order draws
    over the panels of neighbouring sites."""
    canvas = {"class": "Canvas", "renderMode": 2, "drawOverScene": True}
    if order:
        canvas["sortingOrder"] = order
    return [canvas, {"class": "GardenUIScaler"}, {"class": "GardenPanelInView"}]


def progress_bar():
    return {"name": "GardenProgressBar", "scale": PANEL_SCALE, "transform": rect(size=(260, 90)),
            "components": site_panel_canvas() + [
                {"class": "GardenProgressBar", "yOffset": 2.6,
                 "text": {"ref": "Caption", "component": "Text"},
                 "fillImage": {"ref": "Back/Fill", "component": "Image"}}],
            "children": [
                label("Caption", "CLEARING...", 30, rect((0, 0.55), (1, 1)), "#FFFFFF", sprites=False),
                {"name": "Back", "transform": rect((0, 0), (1, 0.5), size=(0, 0)),
                 "components": [{"class": "Image", "color": "#2B2140", "raycastTarget": False}],
                 "children": [{"name": "Fill", "transform": rect((0, 0), (1, 1), size=(-8, -8)),
                               "components": [{"class": "Image", "color": "#8BD45C", "type": 1, "fillMethod": 0,
                                               "fillOrigin": 0, "fillAmount": 0, "raycastTarget": False}]}]},
            ]}


def tap_label():
    # No wider than a cell at the usual zoom, so the labels of neighbouring
    # sites do not run together: longer titles wrap between their words. A
    # neighbour's progress bar, wider than its cell, goes under the label.
    return {"name": "ArrowObject", "scale": PANEL_SCALE, "transform": rect(size=(170, 240)),
            "components": site_panel_canvas(order=1) + [
                {"class": "ArrowObject",
                 "title": {"ref": "Title", "component": "Text"}, "arrow": {"ref": "Arrow"},
                 "rvIcon": {"ref": "RV"}, "rvText": {"ref": "RV/Text", "component": "Text"},
                 "buyButton": {"ref": "Buy", "component": "Image"}}],
            "children": [
                label("Title", "TAP TO REVEAL", 30, rect((0, 0.4), (1, 1)), "#FFFFFF"),
                {"name": "Arrow", "transform": rect((0.5, 0), (0.5, 0), (0, 40), (50, 50)),
                 "rotation": [0, 0, 45],
                 "components": [{"class": "Image", "color": "#FFB347", "raycastTarget": False}]},
                {"name": "RV", "active": False, "transform": rect((0.5, 0), (0.5, 0), (0, 45), (150, 70)),
                 "components": [{"class": "Image", "color": "#7B61FF", "raycastTarget": False}],
                 "children": [label("Text", "FREE", 30, rect((0, 0), (1, 1)), sprites=False)]},
                {"name": "Buy", "active": False, "transform": rect((0.5, 0), (0.5, 0), (0, 45), (150, 70)),
                 "components": [{"class": "Image", "color": "#FFFFFF", "raycastTarget": False}],
                 "children": [label("Price", "", 30, rect((0, 0), (1, 1)), "#2B2140")]},
            ]}


def floating_text():
    # Sized and laid out as the site panels are, after them (its lower
    # order): as it rises it keeps clear of their buttons and is never hidden
    # under them. Its box holds two lines of reward, no more, so the room it
    # asks for is what it shows.
    return {"name": "FloatingText", "scale": PANEL_SCALE, "transform": rect(size=(220, 110)),
            "components": site_panel_canvas(order=-1) +
                          [{"class": "FloatingText", "text": {"ref": "Text", "component": "Text"}}],
            "children": [label("Text", "", 44, rect((0, 0), (1, 1)), "#FFF3C4")]}


def panels():
    write("Garden/UI/ProgressBar", progress_bar(),
          "The work progress bar over a site (LevelAssets.gardenProgressBar).")
    write("Garden/UI/TapLabel", tap_label(), "The tap label over a site (LevelAssets.clickArrow).")
    write("Garden/UI/FloatingText", floating_text(),
          "The rising reward text over a site (LevelAssets.floatingText); its texts use Sprites/WorldText.")


# ---------------------------------------------------------------- site templates

def box(size=(2, 2, 2), center=(0, 1, 0)):
    return {"class": "BoxCollider", "isTrigger": True, "size": list(size), "center": list(center)}


def sites():
    write("Garden/Sites/Shrub", {"name": "Shrub", "layer": "Garden", "components": [
        {"class": "GardenShrub"}]},
        "A shrub site (LevelAssets.shrubPOI); its visual comes from the garden pool by kind.")
    # The box takes the taps on a one-cell site; a larger site makes the colliders of its cells itself.
    write("Garden/Sites/Overgrown", {"name": "Overgrown", "layer": "Garden", "components": [
        {"class": "HiddenBuilding",
         "destroyFX": {"template": "Effects/Garden/BreakShrub_Leaves", "component": "ParticleSystem"}}, box()]},
        "An overgrown site hiding a building, the mana tree or the portal (LevelAssets.hiddenBuildingPOI).")
    write("Garden/Sites/MultiCell", {"name": "MultiCell", "layer": "Garden", "components": [
        {"class": "MultiCellPOI"}]}, "A secondary cell of a site larger than one cell (LevelAssets.multiCellPOI).")
    flowers = []
    for i, (x, z, colour) in enumerate([(-0.45, -0.4, "#F06292"), (0.4, -0.35, "#FFD54F"), (0.0, 0.1, "#BA68C8"),
                                        (-0.4, 0.45, "#FFFFFF"), (0.45, 0.45, "#F06292")]):
        flowers.append({"name": "Bloom%d" % i, "position": [x, 0.45, z], "scale": 0.32, "components": [
            {"class": "MeshFilter", "sharedMesh": "Primitives/Sphere"},
            {"class": "MeshRenderer", "sharedMaterials": ["Garden/Flowerbed/" + colour.lstrip("#")]}]})
    write("Garden/Sites/Flowerbed", {"name": "Flowerbed", "layer": "Garden", "components": [
        {"class": "GardenFlowerbed", "processDuration": 10}, box()],
        "children": [{"name": "Soil", "position": [0, 0.15, 0], "scale": [1.6, 0.3, 1.6], "components": [
            {"class": "MeshFilter", "sharedMesh": "Primitives/Cube"},
            {"class": "MeshRenderer", "sharedMaterials": ["Garden/Flowerbed/6D4C41"]}]}] + flowers},
        "A flowerbed (LevelAssets.flowerbedPOI): it regrows on the wall clock and is tended by a worker.")
    for colour in ("6D4C41", "F06292", "FFD54F", "BA68C8", "FFFFFF"):
        write("Garden/Flowerbed/" + colour, {"asset": "Material", "shader": "Standard",
                                             "properties": {"_Color": "#" + colour, "_Glossiness": 0.1}},
              "A flowerbed's soil or bloom colour.")


# ---------------------------------------------------------------- chests, portal and gem rocks

def model(name, group, mesh, position=(0, 0, 0), active=True, material=None):
    n = {"name": name, "position": list(position), "components": [
        {"class": "MeshFilter", "sharedMesh": "Meshes/Garden/" + group + "/" + mesh},
        {"class": "MeshRenderer", "sharedMaterials": [material or "Materials/Garden/Garden"]}]}
    if not active:
        n["active"] = False
    return n


GEMS = ["Blue", "Green", "Purple"]
GEM_RGBA = {"Blue": [0.18, 0.5, 0.93, 1], "Green": [0.15, 0.68, 0.38, 1], "Purple": [0.61, 0.32, 0.88, 1]}
# A 2 x 2 site's centre sits one cell-half from its owner cell on both axes.
PORTAL_CENTRE = (1, 0, 1)


def treasure_effects():
    write("Effects/Garden/RepairPortal",
          burst("RepairPortal", ([0.6, 0.6, 0.65, 1], [0.95, 0.9, 0.7, 1]), 0.35, 5.0, 40, 0.8),
          "The dust of a repaired portal; the particle system destroys it when played.")
    write("Effects/Garden/ActivatePortal",
          burst("ActivatePortal", ([0.66, 0.42, 1, 1], [0.95, 0.85, 1, 1]), 0.3, 6.0, 60, -0.2),
          "The violet sparks of a portal that holds all three gems; destroyed when played.")


def upgrade_portal_canvas():
    # It stands on its place rather than round it, so grown with the zoom it
    # rises away from its site instead of sinking over it and the Brewling at
    # work there. The video button is small: over a gem rock it is all there
    # is, beside the mining's own progress bar.
    return {"name": "UpgradePortalCanvas", "scale": PANEL_SCALE, "transform": rect(size=(420, 260), pivot=(0.5, 0)),
            "components": site_panel_canvas() + [
                {"class": "UpgradePortalCanvas",
                 "buyText": {"ref": "Buy/Price", "component": "Text"},
                 "restoreText": {"ref": "Buy/Restore", "component": "Text"},
                 "skipText": {"ref": "RV/Label", "component": "Text"},
                 "buyBtn": {"ref": "Buy"}, "rvBtn": {"ref": "RV"}}],
            "children": [
                {"name": "Buy", "transform": rect((0, 0.5), (1, 1), size=(0, -10)),
                 "components": [{"class": "Image", "color": "#FFFFFF", "raycastTarget": False}],
                 "children": [label("Restore", "REPAIR", 30, rect((0, 0.55), (1, 1)), "#2B2140", sprites=False),
                              label("Price", "", 34, rect((0, 0), (1, 0.55)), "#2B2140")]},
                {"name": "RV", "active": False, "transform": rect((0.5, 0), (0.5, 0), (0, 34), (170, 64)),
                 "components": [{"class": "Image", "color": "#7B61FF", "raycastTarget": False}],
                 "children": [label("Label", "FREE", 30, rect((0, 0), (1, 1)), sprites=False)]},
            ]}


def gem_progress():
    """Five slots: purple, green and blue (lit once collected), a frame, and a
    tick that replaces them once all three are in."""
    slots = []
    for i, (name, colour) in enumerate([("Purple", "#9B51E0"), ("Green", "#27AE60"), ("Blue", "#2F80ED")]):
        slots.append({"name": name, "transform": rect((0.5, 0.5), (0.5, 0.5), ((i - 1) * 110, 0), (90, 90)),
                      "components": [{"class": "Image", "color": colour, "raycastTarget": False}]})
    slots.append({"name": "Frame", "transform": rect((0.5, 0.5), (0.5, 0.5), (0, -70), (340, 16)),
                  "components": [{"class": "Image", "color": "#2B2140", "raycastTarget": False}]})
    slots.append({"name": "Done", "active": False, "transform": rect((0.5, 0.5), (0.5, 0.5), (0, 0), (300, 100)),
                  "children": [label("Label", "READY!", 56, rect((0, 0), (1, 1)), "#FFE08A", sprites=False)]})
    return {"name": "GemProgress", "position": [PORTAL_CENTRE[0], 5.2, PORTAL_CENTRE[2]], "scale": PANEL_SCALE,
            "transform": rect(size=(400, 200)), "rotation": [45, 0, 0],
            # Kept in the free view and clear of the other panels, at the size
            # of the portal it stands over rather than the labels' zoom size.
            "components": [{"class": "Canvas", "renderMode": 2, "drawOverScene": True}, {"class": "GardenPanelInView"}],
            "children": [{"name": "Slots", "transform": rect((0, 0), (1, 1)), "children": slots}]}


def treasure_sites():
    write("Garden/Sites/BuriedTreasure", {"name": "BuriedTreasure", "layer": "Garden", "components": [
        {"class": "GardenBuriedTreasure"},
        {"class": "BoxCollider", "isTrigger": True, "size": [2, 1.5, 2], "center": [0, 0.75, 0]}]},
        "A buried chest (LevelAssets.buriedTreasurePOI); its models come from the mesh catalogue.")
    gems = [model("Gem" + g, "Gems", "Gem_" + g, (PORTAL_CENTRE[0] + (i - 1) * 0.9, 3.35, PORTAL_CENTRE[2] - 0.3),
                  active=False) for i, g in enumerate(GEMS)]
    write("Garden/Sites/Portal", {"name": "Portal", "layer": "Garden", "components": [
        {"class": "GardenPortal", "size": [2, 2], "executeDuration": 60, "crystalPrice": 10, "rockPrice": 5,
         "woodPrice": 5,
         "gems": [{"ref": "Gem" + g} for g in GEMS],
         "portalObjBroken": {"ref": "Broken"}, "portalObjUpgraded": {"ref": "Repaired"},
         "col": {"ref": "", "component": "BoxCollider"},
         "activatedPortalparts": [{"ref": "Active"}],
         "objectiveAnim": {"ref": "Objective", "component": "Animator"},
         "gemProgress": {"ref": "GemProgress"}},
        {"class": "BoxCollider", "isTrigger": True, "size": [4, 2, 4], "center": [1, 1, 1]}],
        "children": [
            model("Broken", "Portal", "PortalBroken", PORTAL_CENTRE, material="Materials/Garden/Portal"),
            model("Repaired", "Portal", "PortalRepaired", PORTAL_CENTRE, active=False,
                  material="Materials/Garden/Portal"),
            model("Active", "Portal", "PortalActive", PORTAL_CENTRE, active=False),
            {"name": "Objective", "position": [PORTAL_CENTRE[0], 4.2, PORTAL_CENTRE[2]], "active": False,
             "components": [{"class": "Animator"}],
             "children": [{"name": "Marker", "scale": 0.5, "components": [
                 {"class": "MeshFilter", "sharedMesh": "Primitives/Sphere"},
                 {"class": "MeshRenderer", "sharedMaterials": ["Garden/Flowerbed/FFD54F"]}]}]},
            gem_progress(),
        ] + gems},
        "The world portal (LevelAssets.portalPOI), 2 x 2 cells: broken, repaired and active looks, its three\n"
        "gems and the gem progress over it.")
    write("Garden/Sites/GemRock", {"name": "GemRock", "layer": "Garden", "components": [
        {"class": "GardenGemRock", "size": [1, 1], "executeDuration": 350,
         "breakFX": [{"ref": "Break" + g, "component": "ParticleSystem"} for g in GEMS],
         "col": {"ref": "", "component": "BoxCollider"}},
        {"class": "BoxCollider", "isTrigger": True, "size": [2, 2, 2], "center": [0, 1, 0]}],
        "children": [model("Rock", "GemRock", "GemRock")]
        + [dict(burst("Break" + g, ([0.5, 0.5, 0.52, 1], GEM_RGBA[g]), 0.25, 4.5, 26, 1.2), active=False)
           for g in GEMS]},
        "A gem rock (LevelAssets.portalGemPOI): the rock, the gem model from the mesh catalogue on it, and\n"
        "one break burst per gem, which outlives the rock and destroys itself when played.")
    write("Garden/UI/UpgradePortalCanvas", upgrade_portal_canvas(),
          "The portal's repair panel and a mined gem rock's video panel (LevelAssets.upgradePortalRVCanvas).")
    write("Materials/Garden/Portal", {"asset": "Material", "shader": "Standard",
                                      "properties": {"_Color": [1, 1, 1, 1], "_Glossiness": 0.15, "_Metallic": 0}},
          "The portal's stone: tinted red-brown in the second world.")


if __name__ == "__main__":
    effects()
    world_text_sheet()
    panels()
    sites()
    treasure_effects()
    treasure_sites()
