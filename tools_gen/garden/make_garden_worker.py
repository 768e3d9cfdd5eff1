#!/usr/bin/env python3
"""Writes the garden worker template, Resources/Garden/GardenBrewling.json: the
object the garden copies for every Brewling placed in a world. It carries the
worker component, a kinematic body with a trigger on the "Garden" layer (what a
press picks up), a soft shadow, the sparkle shown while the work-speed boost is
on and the stamina bar over its head. The body itself is built at run time
from the Brewling's brew.

Run from anywhere: python3 tools_gen/garden/make_garden_worker.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_garden_content as shared  # noqa: E402

HEADER = "Written by tools_gen/garden/make_garden_worker.py; edit that and run it again."
const, span = shared.const, shared.span


def write(path, data, comment):
    shared.HEADER = HEADER
    shared.write(path, data, comment)


ZERO_Y = 0.5
BAR_WIDTH, BAR_HEIGHT = 120, 24
# Faces of the stamina bar: rested, tiring, tired.
FACES = [("Rested", "#6CCB5F"), ("Tiring", "#F2C94C"), ("Tired", "#EB5757")]


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"class": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def stamina_bar():
    faces = [{"name": name, "active": False,
              "transform": rect((0.5, 0.5), (0.5, 0.5), size=(BAR_HEIGHT * 1.6, BAR_HEIGHT * 1.6)),
              "components": [{"class": "Image", "color": colour}]} for name, colour in FACES]
    return {
        "name": "StaminaBar", "position": [0, 1.1, 0], "scale": 0.01,
        "transform": {"class": "RectTransform", "sizeDelta": [BAR_WIDTH, BAR_HEIGHT * 2]},
        "components": [
            {"class": "Canvas", "renderMode": 2},
            {"class": "StaminaBar",
             "fill": {"ref": "StaminaBar/FillParent/Fill", "component": "Image"},
             "fillParent": {"ref": "StaminaBar/FillParent", "component": "RectTransform"},
             "smilies": [{"ref": "StaminaBar/" + name, "component": "Image"} for name, _ in FACES]},
        ],
        "children": [
            {"name": "FillParent", "transform": rect((0.5, 0.5), (0.5, 0.5), size=(BAR_WIDTH, BAR_HEIGHT)),
             "components": [{"class": "Image", "color": "#2B2140"}],
             "children": [
                 {"name": "Fill", "transform": rect((0, 0), (1, 1), size=(-6, -6)),
                  "components": [{"class": "Image", "color": "#7FD3F7", "type": 1, "fillMethod": 0,
                                  "fillOrigin": 0, "fillAmount": 1}]}]},
        ] + faces,
    }


def speed_up_fx():
    # Golden sparks rising round the worker while the boost is on.
    return {"name": "SpeedUpFX", "active": False, "components": [{
        "class": "ParticleSystem",
        "main": {"duration": 1, "loop": True, "playOnAwake": True, "startLifetime": span(0.4, 0.7),
                 "startSpeed": span(0.6, 1.2), "startSize": span(0.08, 0.16),
                 "startColor": {"mode": 1, "colorMin": [1.0, 0.85, 0.3, 1], "colorMax": [1.0, 0.95, 0.6, 1]},
                 "gravityModifier": -0.2, "maxParticles": 30},
        "emission": {"enabled": True, "rateOverTime": const(16)},
        "shape": {"enabled": True, "shapeType": 1, "radius": 0.4},
    }]}


def worker():
    return {
        "name": "GardenBrewling", "layer": "Garden",
        "components": [
            {"class": "GardenBrewling", "zeroY": ZERO_Y,
             "staminaBarCanvas": {"ref": "StaminaBar", "component": "Canvas"},
             "staminaBar": {"ref": "StaminaBar", "component": "StaminaBar"},
             "speedUpFX": {"ref": "SpeedUpFX"}},
            {"class": "Rigidbody", "isKinematic": True, "useGravity": False, "interpolation": 1},
            {"class": "CapsuleCollider", "isTrigger": True, "radius": 0.45, "height": 1.0, "direction": 1},
        ],
        "children": [
            {"name": "Shadow", "position": [0, -ZERO_Y + 0.02, 0], "scale": [0.9, 0.01, 0.9],
             "components": [{"class": "MeshFilter", "sharedMesh": "Primitives/Cylinder"},
                            {"class": "MeshRenderer", "sharedMaterials": ["Garden/WorkerShadow"]}]},
            speed_up_fx(),
            stamina_bar(),
        ],
    }


def main():
    write("Garden/WorkerShadow", {"asset": "Material", "shader": "Unlit/Transparent",
                                  "properties": {"_Color": "#1A102880"}},
          "The soft shadow under a garden worker.")
    write("Garden/GardenBrewling", worker(),
          "The garden worker: one copy per Brewling placed in a garden world (LevelAssets.gardenBrewling).")


if __name__ == "__main__":
    main()
