#!/usr/bin/env python3
"""Writes the brewing level's catalogues and their stand-in content under Resources/.

What it writes (commit the output after running it):

    LevelAssets.json, LevelFunnels/*.json    the level catalogue and its level orders
    Levels/*.json                             the level templates (Level_10 is the merge level)
    LevelSegments/*.json, LevelSequences/*.json
    Ingredients/*.json                        one template per ingredient
    Level/GameController.json                 the level controller's template
    MeshAssets.json, Models/**/*.json         the mesh catalogue and its model templates
    ColorStyles.json, CurveManager.json       liquid looks, colour types and easing curves

Run:  python3 tools_gen/level_data/make_level_data.py

The ingredient templates are plain named objects for now: the ingredient
behaviours (one per minigame) come later and will carry the minigame, the
contribution and the liquid look listed in INGREDIENTS below; each template
says them in its leading comment. Likewise the body, feature, cauldron, shrub
and building templates carry their catalogue components and named children,
and get their meshes once templates can name meshes.
"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import brewling_models  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "garden"))
import garden_models  # noqa: E402
import wand_models  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mesh"))
import ingredient_icons  # noqa: E402

import level_scene

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Resources")

# The member names of the enums the catalogues are keyed by, in value order.
SHRUB_TYPES = [
    "TallGrass", "Trunk_01", "Trunk_02", "Trunk_03_large", "Rock_01", "Rock_02", "Rock_03_large", "Tree_01",
    "Tree_02", "Tree_03", "Tree_04", "Tree_05", "Thorns_01", "Snow_Packedice_01", "Snow_Packedice_02",
    "Snow_LargeTrunk_01", "Snow_LargeTrunk_02", "Snow_Rock_01", "Snow_Rock_02", "Snow_Tree_01", "Snow_Tree_02",
    "Snow_Tree_03", "Snow_Tree_04", "Snow_TallTree_01", "Snow_TallTree_02", "Snow_TallTree_03", "SnowPile_01",
    "Withered_Bush_01", "SnowBush_01", "Cauldron",
]
BUILDING_TYPES = ["treeWithSwing", "rainbowCastle", "candyFactory", "docks", "hammock", "butterflyField",
                  "mushroomGarden"]
BLUEPRINT_TYPES = ["cornerPiece", "straightPiece", "middlePiece"]
DECORATION_TYPES = ["None", "Flowers", "Clover"]
PORTAL_GEMS = ["Blue", "Green", "Purple"]
FEATURE_LOCATIONS = ["Head", "Face", "Tail", "Wings", "Horns", "Body"]
FEATURE_THEMES = [
    "Mane", "Foxtail", "ButterflyWings", "LizardTail", "ArmWings", "DragonEars", "MothWings", "LongHorns",
    "CrystalGrowth", "DragonWings", "Mohawk", "FeatheryWings", "DragonTail", "MushroomCap", "SmallAntlers",
    "BigAntlers", "BullHorns", "RamHorns", "FlowerHat", "Insect_Wings", "Glowing_Wings", "FairyWings",
    "ButterflyWings_Blue", "ButterflyWings_sunset", "ButterflyWings_Green", "BlackSpikes",
]
COLOR_TYPES = [("Safe", -2, "#4CAF50"), ("Dangerous", -1, "#D32F2F"), ("Red", 0, "#E53935"), ("Blue", 1, "#1E88E5"),
               ("Green", 2, "#43A047"), ("Yellow", 3, "#FDD835"), ("Purple", 4, "#8E24AA"), ("Orange", 5, "#FB8C00")]

# Brewling bodies: name, tribe word of the ingredient that gives it.
BODIES = ["Body_Blob", "Body_Bunny", "Body_Drake", "Body_Sprout"]
# The feature objects every body carries: (location, theme).
BODY_FEATURES = [("Tail", "Foxtail"), ("Tail", "LizardTail"), ("Wings", "DragonWings"),
                 ("Wings", "ButterflyWings"), ("Horns", "RamHorns"), ("Head", "MushroomCap")]

# Palettes: four colours each, read by position.
PALETTES = {
    "DefaultBrewling": ["#C9B8E8", "#F2E6FF", "#8E7CC3", "#5B4A8A"],
    "Ruby": ["#C62828", "#FF8A80", "#8E0000", "#FFD180"],
    "Sapphire": ["#1565C0", "#90CAF9", "#0D3C78", "#E1F5FE"],
    "Emerald": ["#2E7D32", "#A5D6A7", "#1B5E20", "#FFF59D"],
    "Sunflower": ["#F9A825", "#FFF176", "#E65100", "#6D4C41"],
    "Amethyst": ["#6A1B9A", "#CE93D8", "#38006B", "#B2EBF2"],
    "Ember": ["#E65100", "#FFAB40", "#BF360C", "#263238"],
}

# Liquid looks: name -> (diffuse, smoothness, metallic, glitter colour or None).
TEXTURES = {
    "BaseWater": ("#4FA3B8", 0.8, 0.0, None),
    "MoonMushroom": ("#B9A7D8", 0.4, 0.0, None),
    "FrogEgg": ("#8BC34A", 0.9, 0.0, None),
    "DragonScale": ("#2E7D5B", 0.6, 0.5, "#B2FF59"),
    "Mandrake": ("#8D6E63", 0.3, 0.0, None),
    "RubyDust": ("#C62828", 0.7, 0.3, "#FF8A80"),
    "SapphireSyrup": ("#1565C0", 0.9, 0.1, None),
    "EmeraldMoss": ("#2E7D32", 0.3, 0.0, None),
    "SunWax": ("#F9A825", 0.6, 0.0, None),
    "AmethystShard": ("#6A1B9A", 0.8, 0.6, "#E1BEE7"),
    "EmberPepper": ("#E65100", 0.5, 0.0, "#FFD180"),
    "FoxTuft": ("#FF7043", 0.2, 0.0, None),
    "BatWing": ("#37474F", 0.5, 0.0, None),
    "RamHorn": ("#D7CCC8", 0.4, 0.2, None),
    "Butterfly": ("#4FC3F7", 0.7, 0.0, "#FFFFFF"),
    "MushroomCap": ("#D84315", 0.4, 0.0, None),
    "Lizard": ("#9CCC65", 0.6, 0.1, None),
    "TestBrewlingIngredient": ("#C9B8E8", 0.6, 0.0, "#FFFFFF"),
}

# Ingredients: name -> (minigame, contribution, rarity). The contribution is
# ("Body", body), ("Color", palette) or ("Feature", location, theme); the tribe
# word is in TRIBE_WORDS. The liquid look has the ingredient's name.
INGREDIENTS = {
    "MoonMushroom": ("Cutting", ("Body", "Body_Blob"), 0),
    "FrogEgg": ("Drop", ("Body", "Body_Bunny"), 0),
    "DragonScale": ("Grate", ("Body", "Body_Drake"), 2),
    "Mandrake": ("Mortar", ("Body", "Body_Sprout"), 1),
    "RubyDust": ("Mortar", ("Color", "Ruby"), 0),
    "SapphireSyrup": ("Pour", ("Color", "Sapphire"), 0),
    "EmeraldMoss": ("Scoop", ("Color", "Emerald"), 0),
    "SunWax": ("Melt", ("Color", "Sunflower"), 1),
    "AmethystShard": ("Grate", ("Color", "Amethyst"), 2),
    "EmberPepper": ("Cutting", ("Color", "Ember"), 1),
    "FoxTuft": ("Drop", ("Feature", "Tail", "Foxtail"), 0),
    "BatWing": ("Melt", ("Feature", "Wings", "DragonWings"), 1),
    "RamHorn": ("Grate", ("Feature", "Horns", "RamHorns"), 1),
    "Butterfly": ("Pour", ("Feature", "Wings", "ButterflyWings"), 2),
    "MushroomCap": ("Scoop", ("Feature", "Head", "MushroomCap"), 0),
    "Lizard": ("Cutting", ("Feature", "Tail", "LizardTail"), 3),
    # The merge level's tray: one saved Brewling per pick.
    "TestBrewlingIngredient": ("Brewling", None, 0),
}

# The word each ingredient gives the species name, which reads colour, feature and body in that order
# ("Violet Batwing Hopper"): a colour reads as an adjective, a feature as a creature's mark, a body as
# what the creature is.
TRIBE_WORDS = {
    "MoonMushroom": "Puffcap", "FrogEgg": "Hopper", "DragonScale": "Drake", "Mandrake": "Sprout",
    "RubyDust": "Ruby", "SapphireSyrup": "Azure", "EmeraldMoss": "Verdant", "SunWax": "Golden",
    "AmethystShard": "Violet", "EmberPepper": "Ember",
    "FoxTuft": "Foxtail", "BatWing": "Batwing", "RamHorn": "Horned", "Butterfly": "Flutterwing",
    "MushroomCap": "Capped", "Lizard": "Scaletail",
}

GROUPS = {
    "Bodies": ["MoonMushroom", "FrogEgg", "DragonScale", "Mandrake"],
    "Colors": ["RubyDust", "SapphireSyrup", "EmeraldMoss", "SunWax", "AmethystShard", "EmberPepper"],
    "Features": ["FoxTuft", "BatWing", "RamHorn", "Butterfly", "MushroomCap", "Lizard"],
    "Brewlings": ["TestBrewlingIngredient"],
}

# Chest tiers, in the order chests unlock them. Their ingredients are locked on
# the tray until a chest wins them; every other ingredient is free from the
# start, and each minigame keeps at least one free ingredient (AmethystShard
# for grating) so every level can be played before any chest is opened. The
# second chest wins RamHorn, whose ram horns ask the player for a rating.
LOOT_TIERS = [["EmberPepper", "RamHorn", "Lizard"], ["Butterfly", "MushroomCap"],
              ["DragonScale", "Mandrake", "SunWax"]]
LOCKED_UNTIL_WON = {n for tier in LOOT_TIERS for n in tier}
BUILDING_LOOT = {
    "treeWithSwing": ["FoxTuft", "Butterfly"],
    "rainbowCastle": ["AmethystShard", "RubyDust"],
    "candyFactory": ["SunWax", "EmberPepper"],
    "docks": ["SapphireSyrup", "FrogEgg"],
    "hammock": ["MoonMushroom", "EmeraldMoss"],
    "butterflyField": ["Butterfly", "BatWing"],
    "mushroomGarden": ["MushroomCap", "MoonMushroom"],
}

# Levels by name; the name order puts Level_10 at position 9, the merge level.
# Each: (base look, [(group, ingredients to add)], unlocks a cauldron).
LEVELS = {
    # The first level is dropped in by hand: a body and a feature that both come by drag.
    "Level_01": ("BaseWater", [("Bodies", 1), ("Features", 1)], False),
    "Level_02": ("BaseWater", [("Bodies", 1), ("Colors", 2)], False),
    "Level_03": ("BaseWater", [("Bodies", 1), ("Colors", 1), ("Features", 1)], False),
    "Level_04": ("BaseWater", [("Bodies", 1), ("Colors", 2), ("Features", 1)], True),
    "Level_05": ("BaseWater", [("Bodies", 1), ("Colors", 2), ("Features", 2)], False),
    "Level_06": ("BaseWater", [("Bodies", 1), ("Colors", 3), ("Features", 2)], False),
    "Level_07": ("BaseWater", [("Bodies", 1), ("Colors", 2), ("Features", 2)], False),
    "Level_08": ("BaseWater", [("Bodies", 1), ("Colors", 3), ("Features", 2)], True),
    "Level_09": ("BaseWater", [("Bodies", 1), ("Colors", 3), ("Features", 2)], False),
    "Level_10": ("BaseWater", [("Brewlings", 1), ("Brewlings", 1), ("Brewlings", 1)], False),
    "Level_11": ("BaseWater", [("Bodies", 1), ("Colors", 3), ("Features", 2)], False),
    "Level_12": ("BaseWater", [("Bodies", 1), ("Colors", 3), ("Features", 2)], False),
}
MERGE_LEVEL = "Level_10"
# The level whose table also holds the stone recipe tablet and whose win opens rays behind the Brewling.
SHOWCASE_LEVEL = "Level_03"
# Ingredients that leave bubbles rising in the brew once their group ends.
BUBBLE_EFFECTS = {"RubyDust": "Effects/Bubbles", "BatWing": "Effects/Bubbles"}
FUNNELS = {
    # The merge level is started from the garden, never from the level order.
    "Main": [n for n in sorted(LEVELS) if n != MERGE_LEVEL],
    "Short": ["Level_01", "Level_03", "Level_05"],
}
SELECTED_FUNNEL = "Main"
# Switches a funnel turns on over the level funnel's defaults. The selected funnel
# offers the garden's work-speed video, so its button shows on the garden screen.
FUNNEL_SWITCHES = {"Main": {"increaseWorkSpeedRV": True}}
SEGMENTS = ["Segment_Shelf", "Segment_Table"]
SEQUENCES = {"Sequence_Intro": ["Segment_Table", "Segment_Shelf"]}

# (file name, keys as (time, value, inTangent, outTangent))
CURVES = [
    ("EaseIn", [(0, 0, 0, 0), (1, 1, 2, 2)]),
    ("EaseOut", [(0, 0, 2, 2), (1, 1, 0, 0)]),
    ("EaseInOut", [(0, 0, 0, 0), (1, 1, 0, 0)]),
    # Down, a short hold, back up: one crush of the pestle.
    ("MortarPestle", [(0, 0, 0, 0), (0.45, 1, 0, 0), (0.55, 1, 0, 0), (1, 0, 0, 0)]),
    ("Linear", [(0, 0, 1, 1), (1, 1, 1, 1)]),
]

# Shrubs with a footprint larger than one cell, and the rewards of each kind.
LARGE_SHRUBS = {"Trunk_03_large": [2, 2], "Rock_03_large": [2, 2], "Snow_LargeTrunk_01": [2, 1],
                "Snow_LargeTrunk_02": [1, 2], "Snow_TallTree_03": [2, 2], "Cauldron": [2, 2]}


def shrub_rewards(name):
    if "Rock" in name or "Packedice" in name:
        return 4, 0
    if "Trunk" in name or "Tree" in name:
        return 0, 4
    return 1, 1


# Buildings: footprint, rock and wood price, stamina rest, ingredient reward, construction seconds.
BUILDINGS = {
    "treeWithSwing": ([2, 2], 10, 20, False, True, 60),
    "rainbowCastle": ([3, 3], 60, 40, False, True, 300),
    "candyFactory": ([3, 2], 40, 40, False, True, 240),
    "docks": ([2, 3], 20, 50, False, True, 180),
    "hammock": ([2, 1], 5, 15, True, False, 45),
    "butterflyField": ([2, 2], 15, 15, False, True, 90),
    "mushroomGarden": ([2, 2], 20, 10, True, True, 120),
}


def write(path, data, comment=None):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    text = json.dumps(data, indent=2)
    if comment:
        text = "\n".join("// " + line for line in comment.splitlines()) + "\n" + text
    with open(full, "w") as f:
        f.write(text + "\n")


def clean(folder):
    shutil.rmtree(os.path.join(ROOT, folder), ignore_errors=True)


def keys(points):
    return {"keys": [{"time": t, "value": v, "inTangent": i, "outTangent": o} for t, v, i, o in points]}


def check():
    """The names the catalogues use must resolve within this data."""
    for group, names in GROUPS.items():
        for n in names:
            assert n in INGREDIENTS, (group, n)
    for name, (mini, contribution, rarity) in INGREDIENTS.items():
        assert name in TEXTURES, name
        if contribution and contribution[0] == "Body":
            assert contribution[1] in BODIES, name
        if contribution and contribution[0] == "Color":
            assert contribution[1] in PALETTES, name
        if contribution and contribution[0] == "Feature":
            assert (contribution[1], contribution[2]) in BODY_FEATURES, name
    # Every ingredient that gives a part gives a word of its own, never its id.
    for name, (_, contribution, _) in INGREDIENTS.items():
        if contribution:
            word = TRIBE_WORDS.get(name)
            assert word and word != name and word.isalpha(), (name, word)
    assert len(set(TRIBE_WORDS.values())) == len(TRIBE_WORDS), "two ingredients give one tribe word"
    # The species line stands under the Brewling's own first name: neither may read as the other.
    assert not set(TRIBE_WORDS.values()) & set(FIRST_NAMES), set(TRIBE_WORDS.values()) & set(FIRST_NAMES)
    kinds = {m for m, _, _ in INGREDIENTS.values()}
    assert kinds == {"Cutting", "Drop", "Grate", "Melt", "Mortar", "Pour", "Scoop", "Brewling"}, kinds
    for tier in LOOT_TIERS + list(BUILDING_LOOT.values()):
        for n in tier:
            assert n in INGREDIENTS, n
    assert set(BUILDING_LOOT) == set(BUILDING_TYPES)
    # Every minigame can be played before any chest: a free ingredient per minigame.
    free_kinds = {m for n, (m, _, _) in INGREDIENTS.items() if n not in LOCKED_UNTIL_WON}
    assert free_kinds == kinds, ("minigames with every ingredient locked", sorted(kinds - free_kinds))
    # The chest popup asks for a rating only after a prize with these themes, so the loot must hold one.
    rating_themes = {"RamHorns", "BlackSpikes"}
    assert any(INGREDIENTS[n][1][0] == "Feature" and INGREDIENTS[n][1][2] in rating_themes
               for tier in LOOT_TIERS for n in tier), "no chest prize leads to the rating prompt"
    names = sorted(LEVELS)
    assert len(names) >= 10 and names[9] == MERGE_LEVEL
    assert [c for _, c in LEVELS[MERGE_LEVEL][1]] == [1, 1, 1]
    for name, (base, groups, _) in LEVELS.items():
        assert base in TEXTURES
        for g, _ in groups:
            assert g in GROUPS, (name, g)
    for funnel in FUNNELS.values():
        for n in funnel:
            assert n in LEVELS
            # A player who has won nothing must be able to give every group what it asks for.
            for g, count in LEVELS[n][1]:
                free = [i for i in GROUPS[g] if i not in LOCKED_UNTIL_WON]
                assert count <= len(free), (n, g, count, "free:", free)
    assert "DefaultBrewling" in PALETTES and all(len(p) >= 4 for p in PALETTES.values())


def contribution_record(name, contribution, rarity):
    """What an ingredient gives the Brewling, as its template's prizeContribution field."""
    out = {"tribeName": TRIBE_WORDS[name], "rarity": rarity}
    kind = contribution[0]
    out["contributionType"] = ["Body", "Color", "Feature"].index(kind)
    if kind == "Body":
        out["bodyId"] = {"name": contribution[1]}
    elif kind == "Color":
        out["colorId"] = {"name": contribution[1]}
    else:
        out["featureId"] = {"location": FEATURE_LOCATIONS.index(contribution[1]),
                            "theme": FEATURE_THEMES.index(contribution[2])}
    return out


# Each minigame's ingredient rig comes from a module of its own next to this
# file: kind -> function(name, minigame, contribution, rarity) returning the
# ingredient's template. A kind without one writes a plain named object.
RIGS = {
    "Cutting": __import__("rig_cutting").make,
    "Drop": __import__("rig_drop").make,
    "Brewling": __import__("rig_drop").make,
    "Pour": __import__("rig_pour").make,
    "Scoop": __import__("rig_scoop").make,
    "Mortar": __import__("rig_mortar").make,
    "Melt": __import__("rig_melt").make,
    "Grate": __import__("rig_grate").make,
}


def ingredients():
    clean("Ingredients")
    icons = ingredient_icons.write_icons(ROOT, INGREDIENTS, TEXTURES, write)
    for name, (mini, contribution, rarity) in INGREDIENTS.items():
        if contribution is None:
            says = "no contribution of its own (it brings a saved Brewling)"
        elif contribution[0] == "Feature":
            says = "feature %s %s" % (contribution[1], contribution[2])
        else:
            says = "%s %s" % (contribution[0].lower(), contribution[1])
        comment = "minigame: %s; gives: %s; tribe: %s; rarity: %d; liquid look: %s" % (
            mini, says, TRIBE_WORDS.get(name, "none"), rarity, name)
        rig = RIGS.get(mini)
        template = rig(name, mini, contribution, rarity) if rig else {"name": name}
        # The icon the screens show for it: on its ingredient behaviour, the component naming its liquid look.
        # A chest's loot stays locked on the tray until the chest is opened.
        for component in template.get("components", []):
            if "ingredientTextureId" in component:
                component["icon"] = icons[name]
                if name in LOCKED_UNTIL_WON:
                    component["isUnlockable"] = True
                if name in BUBBLE_EFFECTS:
                    component["bubbleEffect"] = BUBBLE_EFFECTS[name]
        write("Ingredients/" + name, template, comment)


def level_parts():
    """The tray, its badges, the props' materials and meshes, the cauldron cameras' targets, the book's animator."""
    clean("Level/Badges")
    for path, template in level_scene.badges().items():
        write(path, template)
    write("Level/GroupedIngredients", level_scene.tray(), "The ingredient tray: a row of slots on the table.")
    for path in sorted(set(BUBBLE_EFFECTS.values())):
        write(path, level_scene.bubbles(), "The bubbles an ingredient leaves rising in the brew.")
    for path, asset in (list(level_scene.materials().items()) + list(level_scene.render_textures().items()) +
                        list(level_scene.animators().items())):
        write(path, asset)
    level_scene.write_meshes(ROOT)


def levels():
    clean("Levels")
    layout, layout_fields = level_scene.level_layout()
    for name, (base, groups, unlocks) in LEVELS.items():
        children, fields = layout, layout_fields
        if name == MERGE_LEVEL:
            children, fields = level_scene.level_layout(book_at=level_scene.MERGE_BOOK_AT)
        if name == SHOWCASE_LEVEL:
            children, fields = level_scene.showcase(layout, layout_fields)
        level = {
            "class": "Level",
            "saveName": name,
            "isBrewlingMergeLevel": name == MERGE_LEVEL,
            "tempUnlockCauldron": unlocks,
            "baseTextureId": {"name": base},
            "ingredientGroups": [{"id": {"name": g}, "ingredientsToAddCount": n} for g, n in groups],
        }
        level.update(fields)
        comment = "The merge level: three saved Brewlings fuse into one." if name == MERGE_LEVEL else None
        write("Levels/" + name, {"name": name, "components": [level], "children": children}, comment)
    clean("LevelSegments")
    for name in SEGMENTS:
        write("LevelSegments/" + name, {"name": name, "components": [{"class": "LevelSegment", "saveName": name}]})
    clean("LevelSequences")
    for name, parts in SEQUENCES.items():
        write("LevelSequences/" + name, {"name": name, "components": [
            {"class": "LevelSequence", "saveName": name, "levelSegmentNames": parts}]})
    clean("LevelFunnels")
    for name, order in FUNNELS.items():
        funnel = {"class": "LevelFunnel", "levels": [{"obj": "Levels/" + n} for n in order]}
        funnel.update(FUNNEL_SWITCHES.get(name, {}))
        write("LevelFunnels/" + name, funnel)
    write("Level/GameController", {"name": "GameController", "components": [{"class": "GameController"}]})


# The 2D template shapes' fill and outline: vertex-coloured, see-through.
SHAPE_MATERIAL = "Materials/Shape"


def level_assets():
    write(SHAPE_MATERIAL, {"asset": "Material", "shader": "Unlit/Transparent"})
    write("LevelAssets", {
        "class": "LevelAssets",
        "ingredients": ["Ingredients/" + n for n in INGREDIENTS],
        "ingredientGroups": [{"groupName": g, "ingredients": [{"name": n} for n in names]}
                             for g, names in GROUPS.items()],
        "ingredientLootTable": [{"ingredients": [{"name": n} for n in tier]} for tier in LOOT_TIERS],
        "buildingLootTable": [{"buildingType": BUILDING_TYPES.index(b), "ingredients": [{"name": n} for n in names]}
                              for b, names in BUILDING_LOOT.items()],
        "chestCrystalRewardAmount": 10,
        "chestRVCrystalRewardAmount": 100,
        "gameController": "Level/GameController",
        "gardenBrewling": "Garden/GardenBrewling",
        "shapeMaterial": SHAPE_MATERIAL,
        "waterPfx": "Effects/Water/WaterPfx",
        "waterPfxMultiPos": "Effects/Water/WaterPfxMultiPos",
        "waterPfxSingle": "Effects/Water/WaterPfxSingle",
        "shrubPOI": "Garden/Sites/Shrub",
        "hiddenBuildingPOI": "Garden/Sites/Overgrown",
        "buildingPOI": "Garden/Sites/Building",
        "buildingCanvas": "Garden/UI/BuildingCanvas",
        "flowerbedPOI": "Garden/Sites/Flowerbed",
        "multiCellPOI": "Garden/Sites/MultiCell",
        "manaTreePOI": "Garden/Sites/ManaTree",
        "cauldronPOI": "Garden/Sites/Cauldron",
        "manatreeClaimCanvas": "Garden/UI/ManaTreeClaim",
        "clickUpgrade": "Garden/UI/UpgradePanel",
        "buriedTreasurePOI": "Garden/Sites/BuriedTreasure",
        "portalPOI": "Garden/Sites/Portal",
        "portalGemPOI": "Garden/Sites/GemRock",
        "upgradePortalRVCanvas": "Garden/UI/UpgradePortalCanvas",
        "gardenProgressBar": "Garden/UI/ProgressBar",
        "clickArrow": "Garden/UI/TapLabel",
        "floatingText": "Garden/UI/FloatingText",
        "SelectedLevelFunnelId": SELECTED_FUNNEL,
        "funnelDataList": [{"funnelName": n, "funnel": {"asset": "LevelFunnels/" + n}} for n in FUNNELS],
        "groupedIngredientsPrefab": "Level/GroupedIngredients",
        "waveWandAnimController": "WaveWand",
        "lockCanvas": "Level/Badges/LockCanvas",
        "rarityCanvas": "Level/Badges/RarityCanvas",
        "newTagCanvas": "Level/Badges/NewTagCanvas",
        "unlockRVCanvas": "Level/Badges/UnlockRVCanvas",
    }, "The level catalogue. Written by tools_gen/level_data/make_level_data.py.\n"
       "Garden site templates and the tray, splash and label templates are added with their classes.")


BODY_MATERIAL = "Materials/BrewlingBody"


def body_template(name, level2):
    """A body: its mesh, its plain tail, the six features it can show and the
    garden worker's mallet; every coloured renderer takes the four channels."""
    base = name[:-len("_Level2")] if level2 else name
    children = [{"name": "Mesh", "components": brewling_models.renderer(name, BODY_MATERIAL)},
                {"name": "Tail", "components": brewling_models.renderer(base + "_Tail", BODY_MATERIAL)}]
    smr = [{"ref": "Mesh", "component": "MeshRenderer"}, {"ref": "Tail", "component": "MeshRenderer"}]
    features = []
    for loc, theme in BODY_FEATURES:
        child = "Features/" + theme
        features.append({"location": FEATURE_LOCATIONS.index(loc), "theme": FEATURE_THEMES.index(theme),
                         "transform": {"ref": child}})
        smr.append({"ref": child, "component": "MeshRenderer"})
    children.append({"name": "Features", "children": [
        {"name": t, "active": False, "components": brewling_models.renderer(base + "_" + t, BODY_MATERIAL)}
        for _, t in BODY_FEATURES]})
    children.append({"name": "Mallet", "active": False,
                     "components": brewling_models.renderer(base + "_Mallet", BODY_MATERIAL)})
    body = {"class": "PrizeBody", "mallet": {"ref": "Mallet"}, "baseTail": {"ref": "Tail"}, "smr": smr,
            "featureLocations": features}
    return {"name": name, "scale": 1.25 if level2 else 1, "components": [body], "children": children}


def brewling_meshes():
    """The Brewling meshes (Meshes/Brewlings) and the material they share."""
    write("Materials/BeastiaryBlack", {"asset": "Material", "shader": "Unlit/Color",
                                       "properties": {"_Color": [0.05, 0.04, 0.08, 1]}},
          "The silhouette of a species not brewed yet. Written by tools_gen/level_data/make_level_data.py.")
    shutil.rmtree(os.path.join(ROOT, brewling_models.MESH_DIR), ignore_errors=True)
    anchors = brewling_models.write_meshes(ROOT)
    brewling_models.write_tools(ROOT, anchors)
    write("Materials/BrewlingBody", {"asset": "Material", "shader": "Brew/BrewlingBody",
                                     "properties": {"_Glossiness": 0.35}},
          "Every Brewling mesh: four colour regions in its vertex colours, tinted by\n"
          "\"_ColorR\" .. \"_ColorA\". Written by tools_gen/level_data/make_level_data.py.")


def meshes():
    clean("Models")
    brewling_meshes()
    bodies = []
    for b in BODIES:
        for name, level2 in ((b, False), (b + "_Level2", True)):
            write("Models/Bodies/" + name, body_template(name, level2))
            bodies.append("Models/Bodies/" + name)
    features = []
    for loc, theme in BODY_FEATURES:
        name = theme + "_" + loc
        write("Models/Features/" + name, {"name": name, "components": [
            {"class": "PrizeFeature", "location": FEATURE_LOCATIONS.index(loc), "theme": FEATURE_THEMES.index(theme)}]
            + brewling_models.renderer(theme, BODY_MATERIAL)})
        features.append("Models/Features/" + name)
    cauldrons, wands = [], []
    wand_models.write_meshes()
    for i in range(wand_models.COUNT):
        props, prop_fields = level_scene.cauldron_props()
        write("Models/Cauldrons/Cauldron_%d" % i, {"name": "Cauldron_%d" % i,
                                                    "components": [dict({"class": "Cauldron", "waterMin": wand_models.WATER_MIN,
                                                                 "waterMax": wand_models.WATER_MAX,
                                                                 "mouthRadius": wand_models.MOUTH[0],
                                                                 "mouthHeight": wand_models.MOUTH[1]}, **prop_fields)],
                                                    "children": [wand_models.cauldron_model_node(i)] + props})
        write("Models/Wands/Wand_%d" % i, wand_models.wand_template(i))
        cauldrons.append("Models/Cauldrons/Cauldron_%d" % i)
        wands.append("Models/Wands/Wand_%d" % i)
    garden_models.write_meshes(SHRUB_TYPES, {n: BUILDINGS[n][0] for n in BUILDING_TYPES}, PORTAL_GEMS,
                               [d for d in DECORATION_TYPES if d != "None"])
    shrubs = []
    for i, name in enumerate(SHRUB_TYPES):
        size = LARGE_SHRUBS.get(name, [1, 1])
        write("Models/Shrubs/" + name, garden_models.shrub_template(name, i, size))
        rock, wood = shrub_rewards(name)
        shrubs.append({"name": name, "shrubType": i, "shrubObj": "Models/Shrubs/" + name,
                       "rockReward": rock, "woodReward": wood})
    buildings = []
    for i, name in enumerate(BUILDING_TYPES):
        size, rock, wood, rest, ingredient, build = BUILDINGS[name]
        write("Models/Buildings/" + name, garden_models.building_template(name))
        buildings.append({"buildingType": i, "buildingObj": "Models/Buildings/" + name, "size": size,
                          "rockCost": rock, "woodCost": wood, "isStaminaRegen": rest, "rockReward": 2,
                          "woodReward": 2, "ingredientReward": ingredient, "contructDuration": build})
    blueprints = []
    for i, name in enumerate(BLUEPRINT_TYPES):
        write("Models/Blueprints/" + name, garden_models.blueprint_template(name))
        blueprints.append({"bluePrinttype": i, "blueprintObj": "Models/Blueprints/" + name})
    decorations = []
    for i, name in enumerate(DECORATION_TYPES):
        if name == "None":
            continue
        write("Models/Decorations/" + name, garden_models.decoration_template(name))
        decorations.append({"decorationType": i, "prefab": "Models/Decorations/" + name})
    gems = []
    for name in PORTAL_GEMS:
        write("Models/Gems/Gem_" + name, garden_models.gem_template(name))
        gems.append("Models/Gems/Gem_" + name)
    chests = {}
    for field, name in (("claimableChest", "Chest"), ("claimableChestBuried", "ChestBuried"),
                        ("claimableChestRV", "ChestRV"), ("claimableChestBuriedRV", "ChestBuriedRV")):
        write("Models/Chests/" + name, garden_models.chest_template(name))
        chests[field] = "Models/Chests/" + name
    palettes = [{"colorName": n, "colors": [{"location": i, "color": c} for i, c in enumerate(cols)]}
                for n, cols in PALETTES.items()]
    asset = {
        "class": "MeshAssets",
        "wandSpark": "Effects/Sparkle",
        "wandBubbles_firstTap": "Effects/Puff",
        "wandBubbles_secondTap": "Effects/Puff",
        "breakShrub_Leaves": "Effects/Garden/BreakShrub_Leaves",
        "breakShrub_Wood": "Effects/Garden/BreakShrub_Wood",
        "breakShrub_Rock": "Effects/Garden/BreakShrub_Rock",
        "noLootChestPfx": "Effects/Puff",
        "buyBuildingPfx": "Effects/Sparkle",
        "repairPortalPfx": "Effects/Garden/RepairPortal",
        "activatePortalPfx": "Effects/Garden/ActivatePortal",
        "cauldrons": cauldrons,
        "wands": wands,
        "prizeBodyTypes": bodies,
        "prizeColors": palettes,
        "prizeFeatures": features,
        # Locked species in the collection show as silhouettes of this.
        "beastiaryBlack": "Materials/BeastiaryBlack",
        "shrubs": shrubs,
        "bluePrints": blueprints,
        "buildings": buildings,
        "decorations": decorations,
        "gardenGems": gems,
    }
    asset.update(chests)
    write("MeshAssets", asset, "The mesh catalogue. Written by tools_gen/level_data/make_level_data.py.")


def color_styles():
    textures = []
    for name, (diffuse, smooth, metal, glitter) in TEXTURES.items():
        textures.append({"name": name, "diffuse": diffuse, "smoothness": smooth, "metallic": metal,
                         "glitter": glitter is not None, "glitterColor": glitter or "#FFFFFF"})
    write("ColorStyles", {"class": "ColorStyles",
                          "colorStyles": [{"colorType": v, "color": c} for _, v, c in COLOR_TYPES],
                          "ingredientTextures": textures},
          "Colour types (one each, sorted by type) and liquid looks by name.\n"
          "Written by tools_gen/level_data/make_level_data.py.")
    write("CurveManager", {"class": "CurveManager",
                           "curves": [{"name": n, "curve": keys(k)} for n, k in CURVES]},
          "Named easing curves. Written by tools_gen/level_data/make_level_data.py.")


# The first names new Brewlings draw from (Resources/brewlingNames.txt, one a line).
FIRST_NAMES = [
    "Pip", "Nib", "Bramble", "Tansy", "Wisp", "Mossy", "Fennel", "Juniper", "Pocket", "Sorrel", "Thimble",
    "Clover", "Bixie", "Marrow", "Quill", "Puddle", "Sprig", "Nettle", "Gumdrop", "Acorn", "Bubbles", "Figgy",
    "Rue", "Wren", "Tuffet", "Mallow", "Pepper", "Nutmeg", "Dandy", "Toadstool", "Fizz", "Poppy", "Crumb",
    "Hazel", "Lumen", "Muddle", "Saffron", "Twig", "Barley", "Dewdrop",
]


def first_names():
    assert len(set(FIRST_NAMES)) == len(FIRST_NAMES)
    with open(os.path.join(ROOT, "brewlingNames.txt"), "w") as f:
        f.write("\n".join(FIRST_NAMES))


def main():
    check()
    first_names()
    level_parts()
    ingredients()
    levels()
    level_assets()
    meshes()
    color_styles()


if __name__ == "__main__":
    main()
