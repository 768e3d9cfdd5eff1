"""Writes the inline icons texts draw for "<sprite=N>" (Resources/Sprites/InlineIcons.png
and its sheet) and Resources/TextSettings.json, which makes them the default sheet.

    python3 tools_gen/content/make_ui_sprites.py

Icons, 64 x 64 each, left to right, at the places the screens' texts name
them: 0 mana crystal (cyan, a tall faceted gem), 1 coin (gold disc), 2 wood
(a brown log end with its rings), 3 heart (red), 4 gem (blue diamond),
5 leaf (green), 6 rock (grey, a lumpy stone).
"""
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools_gen" / "mesh"))
from png_writer import write_png  # noqa: E402

SIZE = 64
NAMES = ["Crystal", "Coin", "Wood", "Heart", "Gem", "Leaf", "Rock"]


def crystal(u, v):
    """A tall hexagonal gem: a band with pointed ends; None outside, else the facet."""
    if abs(v) > 0.44:
        return None
    half = 0.24 if abs(v) < 0.18 else 0.24 * (0.44 - abs(v)) / 0.26
    if abs(u) > half:
        return None
    return 0 if u < -half / 3 else (1 if u < half / 3 else 2)


def log_ring(u, v):
    d = math.sqrt(u * u + v * v)
    return d if d < 0.42 else None


def rock(u, v):
    a = math.atan2(v, u)
    r = 0.36 + 0.05 * math.sin(3 * a + 1) + 0.03 * math.cos(5 * a)
    return u * u + (v * 1.25 - 0.06) ** 2 < r * r


def heart(u, v):
    v = -v + 0.05
    return (u * u + v * v - 0.09) ** 3 - u * u * v ** 3 * 1.2 < 0


def leaf(u, v):
    a, b = (u + v) / math.sqrt(2), (u - v) / math.sqrt(2)
    return (a / 0.44) ** 2 + (b / 0.22) ** 2 < 1


def shade(rgb, k):
    return (int(min(255, rgb[0] * k)), int(min(255, rgb[1] * k)), int(min(255, rgb[2] * k)), 255)


def pixel(px, py):
    icon = px // SIZE
    x = (px % SIZE + 0.5) / SIZE
    y = (py + 0.5) / SIZE
    u, v = x - 0.5, y - 0.5
    # Darker towards the bottom right, so the shapes read as shapes.
    k = 1.0 - 0.35 * (x + y) / 2
    if icon == 0:
        facet = crystal(u, v)
        if facet is None:
            return (0, 0, 0, 0)
        return shade((90, 215, 255), (1.15, 0.95, 0.75)[facet])
    if icon == 1:
        return shade((240, 190, 30), k) if u * u + v * v < 0.42 ** 2 else (0, 0, 0, 0)
    if icon == 2:
        d = log_ring(u, v)
        if d is None:
            return (0, 0, 0, 0)
        if d > 0.34:
            return shade((110, 70, 35), k)  # bark
        return shade((205, 150, 90), 0.85 if int(d / 0.08) % 2 else 1.0)
    if icon == 3:
        return shade((220, 50, 70), k) if heart(u, v) else (0, 0, 0, 0)
    if icon == 4:
        return shade((60, 130, 240), k) if abs(u) + abs(v) < 0.42 else (0, 0, 0, 0)
    if icon == 5:
        return shade((60, 180, 70), k) if leaf(u, v) else (0, 0, 0, 0)
    return shade((150, 150, 155), k) if rock(u, v) else (0, 0, 0, 0)


def main():
    out = ROOT / "Resources" / "Sprites"
    write_png(str(out / "InlineIcons.png"), SIZE * len(NAMES), SIZE, pixel)
    sheet = {"asset": "SpriteSheet", "texture": "Sprites/InlineIcons",
             "sprites": [{"name": n, "rect": {"x": i * SIZE, "y": 0, "width": SIZE, "height": SIZE}}
                         for i, n in enumerate(NAMES)]}
    (out / "InlineIcons.json").write_text(json.dumps(sheet, indent=2) + "\n")
    # One icon alone, for the specks of a burst (the crystals that fly into a counter, the hearts over a
    # new Brewling): a canvas particle draws its material's whole texture.
    (ROOT / "Resources" / "Materials" / "UI").mkdir(parents=True, exist_ok=True)
    for name, icon in (("CrystalFleck", 0), ("HeartFleck", 3)):
        write_png(str(out / (name + ".png")), SIZE, SIZE, lambda px, py, icon=icon: pixel(px + icon * SIZE, py))
        (ROOT / "Resources" / "Materials" / "UI" / (name + ".json")).write_text(json.dumps(
            {"asset": "Material", "shader": "UI/Default", "textures": {"_MainTex": "Sprites/" + name}},
            indent=2) + "\n")
    (ROOT / "Resources" / "TextSettings.json").write_text(
        json.dumps({"class": "TextSettings", "defaultSpriteAsset": "Sprites/InlineIcons"}, indent=2) + "\n")


if __name__ == "__main__":
    main()
