"""Writes the small content set the engine's asset and drawing tests load,
into Resources/Tests/Content: a two-part mesh, textured models (a .glb with its
picture inside and a self-contained .gltf), a picture and its material, a
sprite sheet, a render texture and physic materials. Run from anywhere:

    python3 tools_gen/content/make_test_content.py
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools_gen" / "mesh"))
from gltf_writer import CLAMP, NEAREST, Material, MeshBuilder, write_glb, write_gltf  # noqa: E402
from png_writer import png_bytes, write_png  # noqa: E402

OUT = ROOT / "Resources" / "Tests" / "Content"


def write_json(name, doc):
    path = OUT / (name + ".json")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(doc, indent=2) + "\n")


def main():
    # A crate (sub-mesh 0, brown) with a ball on top (sub-mesh 1, green).
    crate = MeshBuilder()
    crate.box(size=(1, 1, 1), color=(0.6, 0.4, 0.2, 1))
    crate.new_submesh()
    crate.sphere(radius=0.25, segments=12, rings=6, center=(0, 0.75, 0), color=(0.2, 0.8, 0.3, 1))
    write_glb(str(OUT / "Crate.glb"), crate)

    # Lathe, extrude and blob in one file, for the writer's own shapes.
    shapes = MeshBuilder()
    shapes.lathe([(0.0, 0.0), (0.4, 0.05), (0.5, 0.4), (0.35, 0.6)], segments=16, color=(0.3, 0.3, 0.35, 1))
    shapes.new_submesh()
    shapes.extrude([(-0.2, -0.2), (0.2, -0.2), (0.0, 0.25)], depth=0.1, center=(1, 0, 0), color=(1, 0.8, 0.2, 1))
    shapes.new_submesh()
    shapes.blob(radius=0.3, bumps=0.2, seed=7, center=(-1, 0, 0), color=(0.7, 0.2, 0.6, 1))
    write_glb(str(OUT / "Shapes.glb"), shapes)

    # A board facing the viewer whose picture is red on its left half and blue on its right
    # (sharp and clamped), and a see-through green pane behind it, seen from both sides.
    halves = png_bytes(4, 4, lambda x, y: (255, 0, 0, 255) if x < 2 else (0, 0, 255, 255))
    board = MeshBuilder()
    board.quad_xy(size=(2, 2))
    board.set_material(Material(png=halves, wrap=CLAMP, mag_filter=NEAREST, min_filter=NEAREST, name="Board"))
    board.new_submesh()
    board.quad_xy(size=(3, 3), center=(0, 0, -0.5))
    board.set_material(Material(color=(0.1, 0.9, 0.2, 0.5), alpha_mode="BLEND", double_sided=True, name="Pane"))
    write_glb(str(OUT / "TexturedBoard.glb"), board)

    # A sample shape in one text file: a box whose every face shows a yellow top half and a
    # purple bottom half, its buffer and picture as data URIs.
    box = MeshBuilder()
    box.box(size=(1.5, 1.5, 1.5))
    box.set_material(Material(png=png_bytes(2, 2, lambda x, y: (255, 220, 0, 255) if y == 0 else (128, 0, 200, 255)),
                              mag_filter=NEAREST, min_filter=NEAREST))
    write_gltf(str(OUT / "SampleBox.gltf"), box)
    # The same two as seeds of the model reader's fuzz target, behind its reader byte (0 .glb, 1 .gltf).
    seeds = ROOT / "fuzz" / "seeds" / "fuzz_render_assets"
    (seeds / "textured_board.glb").write_bytes(b"\x00" + (OUT / "TexturedBoard.glb").read_bytes())
    (seeds / "sample_box.gltf").write_bytes(b"\x01" + (OUT / "SampleBox.gltf").read_bytes())

    # A 4x4 picture: red left half, blue right half; rows from the top.
    write_png(str(OUT / "Halves.png"), 4, 4, lambda x, y: (255, 0, 0, 255) if x < 2 else (0, 0, 255, 255))
    write_json("Halves", {"asset": "Texture", "filterMode": 0, "wrapMode": 1, "mipmaps": False})
    write_json("Crate", {"asset": "Material", "shader": "Unlit/Texture",
                         "textures": {"_MainTex": "Tests/Content/Halves"},
                         "properties": {"_Color": [1, 1, 1, 1]}})
    write_json("Glow", {"asset": "Material", "shader": "Unlit/Color", "properties": {"_Color": "#FFCC00"},
                        "blend": "Additive", "renderQueue": 3000})

    # Icons: a 64x32 picture, a yellow coin on the left and a green leaf on the right.
    write_png(str(OUT / "Icons.png"), 64, 32, lambda x, y: (255, 220, 0, 255) if x < 32 else (40, 200, 60, 255))
    write_json("IconSheet", {"asset": "SpriteSheet", "texture": "Tests/Content/Icons",
                             "sprites": [{"name": "Coin", "rect": {"x": 0, "y": 0, "width": 32, "height": 32}},
                                         {"name": "Leaf", "rect": {"x": 32, "y": 0, "width": 32, "height": 32}}]})
    write_json("Portrait", {"asset": "RenderTexture", "width": 128, "height": 256, "depth": 16})
    write_json("Rubber", {"asset": "PhysicMaterial", "dynamicFriction": 0.9, "staticFriction": 1.0,
                          "bounciness": 0.8, "bounceCombine": 3})
    write_json("Ice", {"asset": "PhysicsMaterial2D", "friction": 0.02, "bounciness": 0.1})


if __name__ == "__main__":
    main()
