"""Writes the inline icons texts draw for "<sprite=N>" (Resources/Sprites/InlineIcons.png
and its sheet) and Resources/TextSettings.json, which makes them the default sheet.

    python3 tools_gen/content/make_ui_sprites.py

Icons, 64 x 64 each, left to right: 0 coin (gold disc), 1 gem (blue diamond),
2 leaf (green), 3 heart (red).
"""
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools_gen" / "mesh"))
from png_writer import write_png  # noqa: E402

SIZE = 64
NAMES = ["Coin", "Gem", "Leaf", "Heart"]


def inside(icon, x, y):
    """Is the pixel centre (x, y), 0..1 with y down, inside the icon's shape?"""
    u, v = x - 0.5, y - 0.5
    if icon == 0:
        return u * u + v * v < 0.42 ** 2
    if icon == 1:
        return abs(u) + abs(v) < 0.42
    if icon == 2:
        # An ellipse tilted 45 degrees.
        a, b = (u + v) / math.sqrt(2), (u - v) / math.sqrt(2)
        return (a / 0.44) ** 2 + (b / 0.22) ** 2 < 1
    # Heart: two lobes over a point.
    v = -v + 0.05
    return (u * u + v * v - 0.09) ** 3 - u * u * v ** 3 * 1.2 < 0


COLORS = [(240, 190, 30), (60, 130, 240), (60, 180, 70), (220, 50, 70)]


def pixel(px, py):
    icon = px // SIZE
    x = (px % SIZE + 0.5) / SIZE
    y = (py + 0.5) / SIZE
    if not inside(icon, x, y):
        return (0, 0, 0, 0)
    r, g, b = COLORS[icon]
    # Darker towards the bottom right, so the shapes read as shapes.
    k = 1.0 - 0.35 * (x + y) / 2
    return (int(r * k), int(g * k), int(b * k), 255)


def main():
    out = ROOT / "Resources" / "Sprites"
    write_png(str(out / "InlineIcons.png"), SIZE * len(NAMES), SIZE, pixel)
    sheet = {"asset": "SpriteSheet", "texture": "Sprites/InlineIcons",
             "sprites": [{"name": n, "rect": {"x": i * SIZE, "y": 0, "width": SIZE, "height": SIZE}}
                         for i, n in enumerate(NAMES)]}
    (out / "InlineIcons.json").write_text(json.dumps(sheet, indent=2) + "\n")
    (ROOT / "Resources" / "TextSettings.json").write_text(
        json.dumps({"class": "TextSettings", "defaultSpriteAsset": "Sprites/InlineIcons"}, indent=2) + "\n")


if __name__ == "__main__":
    main()
