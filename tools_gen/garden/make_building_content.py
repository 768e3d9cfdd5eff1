#!/usr/bin/env python3
"""Writes the garden buildings' stand-in content under Resources/: the building
site template (Garden/Sites/Building) and the status bubble over a building
(Garden/UI/BuildingCanvas) with its four parts: a progress bar, a "COLLECT"
prompt with a gift, a cooldown countdown and a video skip.

The building models with their worker slots are written by
tools_gen/level_data/make_level_data.py (through garden_models.py).

Run from anywhere: python3 tools_gen/garden/make_building_content.py
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_garden_content as content  # noqa: E402
from make_garden_content import PANEL_SCALE, label, rect  # noqa: E402

# The garden content's writer, naming this script in what it writes.
content.HEADER = "Written by tools_gen/garden/make_building_content.py; edit that and run it again."
write = content.write

# The bubble's parts sit this far over the point the building puts it at, in pixels.
LIFT = 120


def part(name, children, colour, size=(300, 110), active=False, lift=LIFT):
    node = {"name": name, "transform": rect(pos=(0, lift), size=size),
            "components": [{"class": "Image", "color": colour, "raycastTarget": False}],
            "children": children}
    if not active:
        node["active"] = False
    return node


def bubble():
    fill = {"name": "Fill", "transform": rect((0, 0), (1, 1), size=(-8, -8)),
            "components": [{"class": "Image", "color": "#8BD45C", "type": 1, "fillMethod": 0, "fillOrigin": 0,
                            "fillAmount": 0, "raycastTarget": False}]}
    progress = part("Progress", [
        label("Caption", "WORKING...", 30, rect((0, 0.55), (1, 1)), "#FFFFFF", sprites=False),
        {"name": "Back", "transform": rect((0.04, 0.1), (0.96, 0.5)),
         "components": [{"class": "Image", "color": "#2B2140", "raycastTarget": False}], "children": [fill]},
    ], "#00000000")
    collect = part("Collect", [
        {"name": "Reward", "transform": rect((0, 0.5), (0, 0.5), (55, 0), (80, 80)),
         "components": [{"class": "Image", "sprite": "Sprites/WorldText/Gift", "color": "#FFFFFF",
                         "raycastTarget": False}]},
        label("Caption", "COLLECT", 36, rect((0.3, 0), (1, 1)), "#2B2140", sprites=False),
    ], "#FFD54F")
    countdown = part("Countdown", [
        label("Text", "Ready again in:\n00:00", 28, rect((0, 0), (1, 1)), "#FFFFFF", sprites=False),
    ], "#2B2140CC", size=(300, 120))
    skip = part("Skip", [
        label("Caption", "SKIP \u25B6", 30, rect((0, 0), (1, 1)), "#FFFFFF", sprites=False),
    # Above the construction's progress bar, and small: under it, grown with
    # the zoom, it sank over the building and the Brewling at work there.
    ], "#7B61FF", size=(170, 64), lift=LIFT)
    p = ""
    return {"name": "BuildingCanvas", "scale": PANEL_SCALE, "transform": rect(size=(320, 360)),
            "components": content.site_panel_canvas() + [
                {"class": "GardenBuildingCanvas",
                 "canvas": {"ref": p, "component": "Canvas"},
                 "progressBarPivot": {"ref": "Progress"},
                 "progressBarFill": {"ref": "Progress/Back/Fill", "component": "Image"},
                 "progressText": {"ref": "Progress/Caption", "component": "Text"},
                 "tapToCollectPivot": {"ref": "Collect"},
                 "tapToCollectText": {"ref": "Collect/Caption", "component": "Text"},
                 "tapToCollectRewardImage": {"ref": "Collect/Reward", "component": "Image"},
                 "countdownPivot": {"ref": "Countdown"},
                 "countdownText": {"ref": "Countdown/Text", "component": "Text"},
                 "rvSkip": {"ref": "Skip"}}],
            "children": [progress, collect, countdown, skip]}


def site():
    # The tap collider is added and sized to the footprint by the building itself.
    return {"name": "Building", "layer": "Garden", "components": [{"class": "GardenBuilding"}]}


if __name__ == "__main__":
    write("Garden/Sites/Building", site(),
          "A garden building (LevelAssets.buildingPOI): bought, built and worked in its model's slots.")
    write("Garden/UI/BuildingCanvas", bubble(),
          "The status bubble over a building (LevelAssets.buildingCanvas).")
