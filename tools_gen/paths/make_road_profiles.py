#!/usr/bin/env python3
"""Writes Resources/RoadProfiles.json: the cross-sections the road and collider
makers sweep along a path.

Points are in the frame of a path point: x across the path, y up, z along it.
Entries run so that each face looks outwards (the top up, the kerbs to their
sides); the caps' four corners run right to left so the start cap faces back
along the path and the end cap forward.

    python3 tools_gen/paths/make_road_profiles.py
"""
import json
import pathlib

HALF_WIDTH = 2.0   # half the driving surface
KERB_OUT = 0.3     # how far each kerb slopes out
KERB_DROP = 0.5    # how far it drops
ROAD_U = 0.25      # texture repeats every four path points


def entry(x, y, u, v):
    return {"point": {"x": x, "y": y, "z": 0.0}, "uv": {"x": u, "y": v}}


def main():
    w, o, d = HALF_WIDTH, HALF_WIDTH + KERB_OUT, -KERB_DROP
    strips = [
        {"list": [entry(o, d, ROAD_U, 0.0), entry(w, 0.0, ROAD_U, 0.1)]},
        {"list": [entry(w, 0.0, ROAD_U, 0.1), entry(0.0, 0.0, ROAD_U, 0.5), entry(-w, 0.0, ROAD_U, 0.9)]},
        {"list": [entry(-w, 0.0, ROAD_U, 0.9), entry(-o, d, ROAD_U, 1.0)]},
    ]
    caps = [entry(o, d, 0.1, 0.0), entry(w, 0.0, 0.1, 0.1), entry(-w, 0.0, 0.1, 0.9), entry(-o, d, 0.1, 1.0)]
    cw, ch = w + 0.2, 1.0
    ring = [entry(cw, -ch, 1.0, 0.0), entry(cw, 0.0, 1.0, 0.25), entry(-cw, 0.0, 1.0, 0.75),
            entry(-cw, -ch, 1.0, 1.0)]
    asset = {
        "class": "RoadProfiles",
        "roadStrips": strips,
        "roadCaps": caps,
        "roadShader": "Standard",
        "roadColor": {"r": 0.45, "g": 0.36, "b": 0.28, "a": 1.0},
        "colliderRing": ring,
    }
    out = pathlib.Path(__file__).resolve().parents[2] / "Resources" / "RoadProfiles.json"
    out.write_text("// Made by tools_gen/paths/make_road_profiles.py\n" + json.dumps(asset, indent=2) + "\n")


if __name__ == "__main__":
    main()
