#!/usr/bin/env python3
"""Writes the garden's stand-in content under Resources/: the workers' pooled
clearing effect and the three effects a cleared shrub leaves behind (each
destroys itself when it has played).

Run from anywhere: python3 tools_gen/garden/make_garden_content.py
"""
import json
import os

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


if __name__ == "__main__":
    effects()
