#!/usr/bin/env python3
"""Writes the stand-in content of the mana tree and the merge cauldron under
Resources/: the tree's three level models (a trunk with a crown that grows
level by level and crystals that show while it is ripe), the tree and cauldron
site templates (Garden/Sites), the "COLLECT" bubble over a ripe tree and the
upgrade panel over a ripening one (Garden/UI).

Run from anywhere: python3 tools_gen/garden/make_garden_screen_content.py
"""
import json
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from gltf_writer import MeshBuilder, write_glb  # noqa: E402
import garden_models as gm  # noqa: E402
from make_garden_content import label, rect, site_panel_canvas  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Resources")
HEADER = "Written by tools_gen/garden/make_garden_screen_content.py; edit that and run it again."
MESH_DIR = "Meshes/GardenSites"
CRYSTAL, CRYSTAL_DEEP = gm.rgb("#5EE6F2"), gm.rgb("#2FA6E0")
CROWNS = [gm.rgb("#3E9B58"), gm.rgb("#3AA07A"), gm.rgb("#3C8FA0")]
PANEL_SCALE = 0.01

# Price of reaching a level (wood, rock) and the crystals a ripe tree gives at it.
TREE_LEVELS = [(0, 0, 25), (15, 10, 40), (40, 30, 60)]
# Where a level's crystals hang in its crown, as (x, y, z) from the tree's foot.
CRYSTAL_SPOTS = [[(-0.45, 1.75, -0.35), (0.5, 1.95, -0.3), (0.05, 2.35, -0.5)],
                 [(-0.6, 2.0, -0.4), (0.6, 2.2, -0.35), (0.0, 2.7, -0.55), (-0.2, 1.6, -0.6)],
                 [(-0.7, 2.2, -0.45), (0.7, 2.4, -0.4), (0.0, 3.0, -0.6), (-0.35, 1.8, -0.65), (0.4, 1.7, -0.6)]]


def write(path, data, comment):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        for line in (comment + "\n" + HEADER).split("\n"):
            f.write("// " + line + "\n")
        json.dump(data, f, indent=1)
        f.write("\n")


def mesh(name, builder):
    write_glb(os.path.join(ROOT, MESH_DIR, name + ".glb"), builder, name)
    return MESH_DIR + "/" + name


def renderer(mesh_path):
    return [{"class": "MeshFilter", "sharedMesh": mesh_path},
            {"class": "MeshRenderer", "sharedMaterials": [gm.MATERIAL]}]


# ---------------------------------------------------------------- models

def tree_mesh(level):
    """A thick trunk under a round crown; each level is taller and wider."""
    m = MeshBuilder()
    height = 1.1 + 0.3 * level
    crown = 0.85 + 0.2 * level
    m.cylinder(radius=0.2 + 0.04 * level, height=height, segments=10, center=(0, height / 2, 0), color=gm.BARK)
    m.blob(radius=crown, bumps=0.12, seed=7 + level, segments=14, rings=8, center=(0, height + crown * 0.55, 0),
           color=CROWNS[level])
    m.blob(radius=crown * 0.6, bumps=0.1, seed=11 + level, segments=10, rings=6,
           center=(crown * 0.45, height + crown * 0.2, crown * 0.25), color=gm.LEAF_DARK)
    return m


def crystal_mesh():
    m = MeshBuilder()
    m.lathe([(0.0, -0.22), (0.14, 0.0), (0.1, 0.16), (0.0, 0.26)], segments=6, color=CRYSTAL)
    m.lathe([(0.0, -0.2), (0.07, 0.0), (0.0, 0.2)], segments=6, center=(0.12, -0.05, 0.05), color=CRYSTAL_DEEP)
    return m


def tree_level(level, crystal):
    trunk = mesh("ManaTree_Level%d" % (level + 1), tree_mesh(level))
    gems = [{"name": "Crystal%d" % i, "position": list(at), "components": renderer(crystal)}
            for i, at in enumerate(CRYSTAL_SPOTS[level])]
    burst = {"name": "CollectFX", "position": [0, 2.2, 0], "components": [{
        "class": "ParticleSystem",
        "main": {"duration": 0.6, "loop": False, "playOnAwake": False, "startLifetime": {"constantMin": 0.5,
                                                                                          "constantMax": 0.9},
                 "startSpeed": {"constantMin": 2, "constantMax": 4}, "startSize": {"constantMin": 0.12,
                                                                                   "constantMax": 0.25},
                 "startColor": {"mode": 1, "colorMin": list(CRYSTAL), "colorMax": [1, 1, 1, 1]},
                 "gravityModifier": 0.5, "maxParticles": 40},
        "emission": {"enabled": True, "rateOverTime": {"constantMin": 0, "constantMax": 0},
                     "bursts": [{"time": 0, "count": {"constantMin": 24, "constantMax": 24}, "cycleCount": 1,
                                 "repeatInterval": 0.1}]},
        "shape": {"enabled": True, "shapeType": 1, "radius": 0.8}}]}
    write("Garden/ManaTree/Level%d" % (level + 1), {
        "name": "ManaTreeLevel%d" % (level + 1),
        "components": [{"class": "TreeObject", "collectFX": {"ref": "CollectFX", "component": "ParticleSystem"},
                        "gems": [{"ref": g["name"]} for g in gems]}] + renderer(trunk),
        "children": gems + [burst]},
        "Level %d of the mana tree: its model and the crystals shown while it is ripe." % (level + 1))


# ---------------------------------------------------------------- site templates

def sites():
    crystal = mesh("ManaCrystal", crystal_mesh())
    for level in range(len(TREE_LEVELS)):
        tree_level(level, crystal)
    write("Garden/Sites/ManaTree", {"name": "ManaTree", "layer": "Garden", "components": [{
        "class": "GardenManaTree", "processDuration": 10, "size": [1, 1],
        "treeLevels": [{"treeObj": "Garden/ManaTree/Level%d" % (i + 1), "woodCost": w, "rockCost": r,
                        "manaCrystalReward": c} for i, (w, r, c) in enumerate(TREE_LEVELS)]}]},
        "The mana tree (LevelAssets.manaTreePOI): it ripens crystals on the wall clock; a tap collects\n"
        "them, or buys the next level while it ripens.")
    write("Garden/Sites/Cauldron", {"name": "Cauldron", "layer": "Garden", "components": [
        {"class": "GardenCauldron", "obj": {"ref": "Pot"}},
        {"class": "BoxCollider", "isTrigger": True, "size": [3.8, 2, 3.8], "center": [1, 1, 1]}],
        "children": [{"name": "Pot", "components": gm.renderer("Shrubs", "Cauldron")}]},
        "The merge cauldron (LevelAssets.cauldronPOI), two cells by two: a tap starts the merge level.")


# ---------------------------------------------------------------- world-space panels

def box(name, colour, transform, children=(), active=True, **extra):
    image = {"class": "Image", "color": colour, "raycastTarget": False}
    image.update(extra)
    n = {"name": name, "transform": transform, "components": [image], "children": list(children)}
    if not active:
        n["active"] = False
    return n


def claim_bubble():
    """Three pivots over the tree; the tree uses only "COLLECT"."""
    p = "Content/"
    return {"name": "ManaTreeClaim", "scale": PANEL_SCALE, "transform": rect(size=(340, 180)), "components": site_panel_canvas() + [
        {"class": "GardenManaTreeCanvas",
         "progressBarPivot": {"ref": p + "Progress"},
         "progressBarFill": {"ref": p + "Progress/Fill", "component": "Image"},
         "progressText": {"ref": p + "Progress/Text", "component": "Text"},
         "tapToCollectPivot": {"ref": p + "Collect"},
         "tapToCollectText": {"ref": p + "Collect/Text", "component": "Text"},
         "tapToCollectRewardImage": {"ref": p + "Collect/Crystal", "component": "Image"},
         "countdownPivot": {"ref": p + "Countdown"},
         "countdownText": {"ref": p + "Countdown/Text", "component": "Text"}}],
        "children": [{"name": "Content", "transform": rect(pos=(0, 330), size=(340, 180)), "children": [
            box("Collect", "#FFF3C4", rect((0, 0), (1, 1)), [
                box("Crystal", "#FFFFFF", rect((0, 0.5), (0, 0.5), (60, 0), (80, 80)),
                    sprite="Sprites/WorldText/Crystal", preserveAspect=True),
                label("Text", "COLLECT", 44, rect((0.3, 0), (1, 1)), "#2B2140", sprites=False)]),
            box("Progress", "#2B2140", rect((0, 0.3), (1, 0.7)), [
                box("Fill", "#5EE6F2", rect((0, 0), (1, 1), size=(-8, -8)), type=1, fillMethod=0, fillOrigin=0,
                    fillAmount=0),
                label("Text", "", 30, rect((0, 1), (1, 2)), sprites=False)], active=False),
            box("Countdown", "#2B2140CC", rect((0, 0), (1, 1)), [
                label("Text", "", 34, rect((0, 0), (1, 1)), sprites=False)], active=False)]}]}


def upgrade_panel():
    """The remaining time, and the next level's price as a buy or a video button."""
    return {"name": "UpgradeObject", "scale": PANEL_SCALE, "transform": rect(size=(360, 230)), "components": site_panel_canvas() + [
        {"class": "UpgradeObject", "title": {"ref": "Title", "component": "Text"},
         "buyButton": {"ref": "Buy/Button", "component": "Image"}, "buyButtonPivot": {"ref": "Buy"},
         "rvButtonPivot": {"ref": "RV"}}],
        "children": [
            box("Back", "#2B2140CC", rect((0, 0.55), (1, 1))),
            label("Title", "TAP TO REVEAL", 40, rect((0, 0.55), (1, 1)), sprites=False),
            {"name": "Buy", "transform": rect((0, 0), (1, 0.5)), "children": [
                box("Button", "#FFFFFF", rect((0.5, 0.5), (0.5, 0.5), size=(320, 100)), [
                    label("Price", "", 34, rect((0, 0), (1, 1)), "#2B2140")])]},
            {"name": "RV", "active": False, "transform": rect((0, 0), (1, 0.5)), "children": [
                box("Button", "#7B61FF", rect((0.5, 0.5), (0.5, 0.5), size=(320, 100)), [
                    label("Text", "\u25B6 UPGRADE", 34, rect((0, 0), (1, 1)), sprites=False)])]},
        ]}


def panels():
    write("Garden/UI/ManaTreeClaim", claim_bubble(),
          "The bubble over a ripe mana tree (LevelAssets.manatreeClaimCanvas).")
    write("Garden/UI/UpgradePanel", upgrade_panel(),
          "The panel over a ripening mana tree (LevelAssets.clickUpgrade): time left and the next level's price.")


if __name__ == "__main__":
    sites()
    panels()
