#!/usr/bin/env python3
"""Writes the seed layouts of the two garden worlds, Resources/initGridLayout0.json
and initGridLayout1.json, in the saved-world form the game reads. A world starts
overgrown: shrubs everywhere but a clearing round the camera's ground point, with
one site of every kind placed on it, and the portal's three gem rocks among
the shrubs. Sites keep their own records empty, which
reads as each site's defaults, except the shrubs: each names its kind (meadow
kinds in the first world, snow kinds in the second), and a few leave a buried
chest or a decoration when cleared. The second world's mana tree stands under
a one-cell overgrown site, found when that cell is cleared, and a hammock, a
building where Brewlings rest, stands built there beside the clearing.""" 
import json
import os

EMPTY, SHRUB, FLOWERBED, CHEST, HIDDEN, BUILDING, MULTI, MANATREE, PORTAL, GEM, CAULDRON = range(11)
ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "Resources")


def cell(x, y, kind=EMPTY, size=(1, 1), data="", ready=False, duration=10.0, completed=False):
    return {"data": data, "cellType": kind, "gridPosition": {"x": x, "y": y}, "size": {"x": size[0], "y": size[1]},
            "executingBrewlingId": -1, "isReadyToExecute": ready, "isExecuting": False,
            "executeDuration": duration, "isExecuteCompleted": completed}


# Shrub kinds (their values in the game) and clearing seconds, as the
# controller's duration table gives them.
KINDS = {"TallGrass": (0, 8.0), "Trunk_01": (1, 10.0), "Trunk_02": (2, 10.0), "Rock_01": (4, 18.0),
         "Rock_02": (5, 18.0), "Tree_01": (7, 10.0), "Tree_02": (8, 10.0), "Tree_03": (9, 18.0),
         "Tree_05": (11, 10.0), "Thorns_01": (12, 10.0), "Withered_Bush_01": (27, 10.0),
         "Snow_Packedice_01": (13, 10.0), "Snow_Packedice_02": (14, 10.0), "Snow_Rock_01": (17, 10.0),
         "Snow_Rock_02": (18, 10.0), "Snow_Tree_01": (19, 10.0), "Snow_Tree_02": (20, 10.0),
         "Snow_Tree_04": (22, 10.0), "SnowPile_01": (26, 10.0), "SnowBush_01": (28, 10.0)}
MEADOW = ["TallGrass", "TallGrass", "TallGrass", "Trunk_01", "Trunk_02", "Rock_01", "Rock_02", "Tree_01", "Tree_02",
          "Tree_03", "Tree_05", "Thorns_01", "Withered_Bush_01"]
SNOW = ["SnowPile_01", "SnowPile_01", "SnowBush_01", "Snow_Packedice_01", "Snow_Packedice_02", "Snow_Rock_01",
        "Snow_Rock_02", "Snow_Tree_01", "Snow_Tree_02", "Snow_Tree_04"]
FLOWERS, CLOVER = 1, 2
# The cell flags a site's footprint cells take from its own record.
FOOTPRINT_SHARES = {HIDDEN: ("ready", "duration"), BUILDING: ("completed",)}
# What an overgrown site hides (its payload's hiddenBuildingType) and the building kinds the seeds name.
HIDES_MANA_TREE = json.dumps({"hiddenBuildingType": 1}, separators=(",", ":"))
TREE_WITH_SWING, HAMMOCK = 0, 4


def construction_seconds(kind):
    """A building's construction time as its row in the mesh catalogue gives it,
    as the game's own placement of a building writes it into the cell record."""
    with open(os.path.join(ROOT, "MeshAssets.json")) as f:
        text = "".join(line for line in f if not line.lstrip().startswith("//"))
    for row in json.loads(text)["buildings"]:
        if row["buildingType"] == kind:
            return float(row["contructDuration"])
    raise KeyError("no building row of kind %d in the mesh catalogue" % kind)


def shrub(x, y, kinds):
    """The shrub of a seeded cell: its kind from a fixed scatter, every seventh a
    chest, every eleventh flowers and every thirteenth clover when cleared."""
    h = (x * 7349 + y * 1931 + x * y * 31) % 9973
    kind, duration = KINDS[kinds[h % len(kinds)]]
    record = {"spawnChest": h % 7 == 0, "shrubType": kind,
              "decorationType": FLOWERS if h % 11 == 0 else CLOVER if h % 13 == 0 else 0}
    return cell(x, y, SHRUB, data=json.dumps(record, separators=(",", ":")), ready=True, duration=duration)


def gem(kind):
    """A gem rock of one portal gem (0 blue, 1 green, 2 purple), ready to mine."""
    return {"ready": True, "data": json.dumps({"gemType": kind}, separators=(",", ":"))}


def world(width, height, sites, clearing, kinds):
    cols = [[cell(x, y) for y in range(height)] for x in range(width)]
    cx, cy, r = clearing
    for x in range(width):
        for y in range(height):
            if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
                cols[x][y] = shrub(x, y, kinds)
    for (x, y, kind, size, extra) in sites:
        for i in range(size[0]):
            for j in range(size[1]):
                owner = json.dumps({"ownerGridPosition": {"x": x, "y": y}}, separators=(",", ":"))
                # Every cell of an overgrown site is cleared on its own, so each starts ready;
                # a building seeded built stands finished on all of its footprint.
                shared = FOOTPRINT_SHARES.get(kind, ())
                own_work = {k: v for k, v in extra.items() if k in shared}
                cols[x + i][y + j] = cell(x + i, y + j, MULTI, data=owner, **own_work)
        cols[x][y] = cell(x, y, kind, size=size, **extra)
    return {"worldOffset": {"x": 0, "y": 0, "z": 0}, "cellSize": 2, "width": width, "height": height,
            "lastUpdateTick": 0, "grid": [{"column": c} for c in cols], "decorations": [],
            "inventory": {"_rocks": 0, "_wood": 0}, "hasCameraPos": False,
            "cameraPos": {"x": 0, "y": 0, "z": 0}, "cameraOffset": {"x": 0, "y": 0, "z": 0},
            "increasedWorkSpeed": False, "brewlings": []}


LAYOUTS = {
    0: world(12, 12, [
        (2, 2, FLOWERBED, (1, 1), {"ready": True}),
        (4, 1, CHEST, (1, 1), {"ready": True, "duration": 2.0}),
        (6, 5, HIDDEN, (2, 2), {"ready": True, "duration": 30.0}),
        (3, 4, BUILDING, (2, 2), {"duration": construction_seconds(TREE_WITH_SWING)}),
        (1, 5, MANATREE, (1, 1), {"completed": True}),
        (9, 9, PORTAL, (2, 2), {"completed": True}),
        (8, 2, GEM, (1, 1), gem(0)),
        (1, 9, GEM, (1, 1), gem(1)),
        (10, 4, GEM, (1, 1), gem(2)),
    ], (3, 3, 4.5), MEADOW),
    1: world(12, 12, [
        (4, 4, CAULDRON, (2, 2), {"completed": True}),
        (2, 2, FLOWERBED, (1, 1), {"ready": True}),
        # A video chest: dug like any other, opened by a rewarded video for crystals.
        (6, 2, CHEST, (1, 1), {"ready": True, "duration": 2.0, "data": json.dumps({"isRV": True})}),
        (1, 6, HIDDEN, (2, 2), {"ready": True, "duration": 30.0}),
        (9, 9, PORTAL, (2, 2), {"completed": True}),
        (7, 6, GEM, (1, 1), gem(0)),
        (10, 3, GEM, (1, 1), gem(1)),
        (3, 10, GEM, (1, 1), gem(2)),
        # The second world's mana tree is found under the snow: a one-cell overgrown site hides it.
        (5, 7, HIDDEN, (1, 1), {"ready": True, "duration": 30.0, "data": HIDES_MANA_TREE}),
        # A hammock stands built beside the clearing, where the player sends tired Brewlings to rest.
        (0, 4, BUILDING, (2, 1), {"completed": True, "duration": construction_seconds(HAMMOCK), "data": json.dumps(
            {"buildingType": HAMMOCK, "constructed": True, "purchased": True, "hasFocussed": True},
            separators=(",", ":"))}),
    ], (4, 4, 4.5), SNOW),
}

if __name__ == "__main__":
    for idx, layout in LAYOUTS.items():
        path = os.path.join(ROOT, "initGridLayout%d.json" % idx)
        with open(path, "w") as f:
            json.dump(layout, f, separators=(",", ":"))
            f.write("\n")
        print("wrote", os.path.normpath(path))
