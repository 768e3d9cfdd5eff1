"""The ingredients' icons: one sprite sheet, Sprites/Ingredients, one 64 x 64
picture per ingredient in its liquid colour, shaped by what it gives a Brewling
(a round body with eyes, a colour drop, a feature star, a heart for a saved
Brewling), so a player tells the kinds apart at a glance.
"""
import math
import os

from png_writer import write_png

SIZE = 64


def _hex(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def _inside(kind, u, v):
    """Whether (u, v), both in [-0.5, 0.5] with v up, lies in the kind's shape."""
    if kind == "Body":
        return (u / 0.40) ** 2 + ((v + 0.05) / 0.34) ** 2 <= 1
    if kind == "Color":
        # A drop: a disc with a point on top.
        if u * u + (v + 0.12) ** 2 <= 0.27 ** 2:
            return True
        return -0.12 <= v <= 0.42 and abs(u) <= 0.27 * (0.42 - v) / 0.54
    if kind == "Feature":
        # A five-pointed star: the edge runs from a point (0.46) to a notch (0.21) and back.
        r = math.hypot(u, v)
        a = (math.atan2(v, u) - math.pi / 2) % (2 * math.pi / 5)
        t = abs(a - math.pi / 5) / (math.pi / 5)
        return r <= 0.21 + 0.25 * t
    # A heart.
    x, y = u / 0.42, (v - 0.04) / 0.42
    return (x * x + y * y - 0.45) ** 3 - x * x * y ** 3 <= 0


def _pixel(kind, colour, px, py):
    u = (px + 0.5) / SIZE - 0.5
    v = 0.5 - (py + 0.5) / SIZE
    if not _inside(kind, u, v):
        return (0, 0, 0, 0)
    # A dark rim: the shape shrunk a little is the fill.
    if not _inside(kind, u * 1.12, v * 1.12):
        return (43, 30, 58, 255)
    if kind == "Body" and ((abs(u) - 0.13) ** 2 + (v - 0.02) ** 2) <= 0.055 ** 2:
        return (255, 255, 255, 255)
    # A soft highlight towards the top left.
    light = max(0.0, 0.35 - math.hypot(u + 0.12, v - 0.14)) * 1.2
    return tuple(int(min(255, c + (255 - c) * light)) for c in colour) + (255,)


def write_icons(root, ingredients, textures, write):
    """ingredients: name -> (minigame, contribution, rarity); textures: name -> (colour, ...)."""
    names = list(ingredients)
    kinds = [ingredients[n][1][0] if ingredients[n][1] else "Brewling" for n in names]
    colours = [_hex(textures.get(n, ("#C9B8E8",))[0]) for n in names]

    def pixel(x, y):
        i = x // SIZE
        return _pixel(kinds[i], colours[i], x % SIZE, y)

    write_png(os.path.join(root, "Sprites", "Ingredients.png"), SIZE * len(names), SIZE, pixel)
    sheet = {"asset": "SpriteSheet", "texture": "Sprites/Ingredients",
             "sprites": [{"name": n, "rect": {"x": i * SIZE, "y": 0, "width": SIZE, "height": SIZE}}
                         for i, n in enumerate(names)]}
    write("Sprites/Ingredients", sheet, "The ingredients' icons, one per ingredient, named after it.\n"
          "Written by tools_gen/level_data/ingredient_icons.py through make_level_data.py.")
    return {n: "Sprites/Ingredients/" + n for n in names}
