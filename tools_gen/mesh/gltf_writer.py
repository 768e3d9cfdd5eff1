"""Stand-in meshes as glTF 2.0 binary files (.glb), with the standard library only.

A `MeshBuilder` collects vertices (position, normal, uv, colour) and triangles
in sub-meshes; each sub-mesh becomes one primitive, so a renderer gives each
its own material. Shapes: box, uv sphere, cylinder, cone, plane, quad, and the
simple modelling ops lathe (a profile turned round the y axis), extrude (a
flat outline pulled along z) and blob (a sphere pushed in and out by seeded
bumps). Everything is written in glTF's own convention: metres, +y up,
right-handed (+z towards the viewer), counter-clockwise front faces, uv with
v running down from the top of the picture. The game's importer converts.

    import sys, pathlib
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "mesh"))
    from gltf_writer import MeshBuilder, write_glb

    m = MeshBuilder()
    m.lathe([(0.0, 0.0), (0.5, 0.1), (0.6, 0.6), (0.45, 0.8)], segments=24, color=(0.3, 0.3, 0.35, 1))
    m.new_submesh()
    m.box(size=(0.2, 0.2, 0.2), center=(0, 1, 0), color=(1, 0.8, 0.2, 1))
    write_glb("Resources/Meshes/Cauldron.glb", m)

A sub-mesh may carry a material (`set_material`): base colour, a PNG picture
(stored in the file: in a buffer view of a .glb, as a data URI in a .gltf
written by `write_gltf`), its sampler's wrap and filter, alpha mode and
sidedness. Sub-meshes without one get glTF's default material.
"""
import json
import math
import random
import struct

__all__ = ["MeshBuilder", "Material", "write_glb", "glb_bytes", "write_gltf", "gltf_text"]

# glTF's sampler codes (the GL enums).
REPEAT, CLAMP, MIRROR = 10497, 33071, 33648
NEAREST, LINEAR, LINEAR_MIPMAP_LINEAR = 9728, 9729, 9987


class Material:
    """A sub-mesh's material: base colour factor, an optional PNG (its bytes),
    the sampler's wrap and filters, "OPAQUE" / "MASK" / "BLEND", double-sided."""

    def __init__(self, color=(1, 1, 1, 1), png=None, wrap=REPEAT, mag_filter=LINEAR, min_filter=LINEAR,
                 alpha_mode="OPAQUE", alpha_cutoff=0.5, double_sided=False, name=None):
        self.color = tuple(float(c) for c in color)
        self.png = png
        self.wrap = wrap
        self.mag_filter = mag_filter
        self.min_filter = min_filter
        self.alpha_mode = alpha_mode
        self.alpha_cutoff = alpha_cutoff
        self.double_sided = double_sided
        self.name = name


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / n, v[1] / n, v[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


class MeshBuilder:
    """Vertices shared by every sub-mesh; triangles kept per sub-mesh."""

    def __init__(self):
        self.positions = []
        self.normals = []
        self.uvs = []
        self.colors = []
        self.submeshes = [[]]
        self.materials = {}  # sub-mesh index -> Material

    # ------------------------------------------------------------ building blocks
    def new_submesh(self):
        """Starts the next sub-mesh (the next material slot); returns its index."""
        if self.submeshes[-1]:
            self.submeshes.append([])
        return len(self.submeshes) - 1

    def set_material(self, material):
        """Gives the current sub-mesh its material."""
        self.materials[len(self.submeshes) - 1] = material

    def vertex(self, position, normal=(0, 1, 0), uv=(0, 0), color=(1, 1, 1, 1)):
        c = tuple(color) + (1.0,) * (4 - len(color))
        self.positions.append(tuple(float(x) for x in position))
        self.normals.append(_norm(normal))
        self.uvs.append((float(uv[0]), float(uv[1])))
        self.colors.append(tuple(float(x) for x in c[:4]))
        return len(self.positions) - 1

    def triangle(self, a, b, c):
        """Counter-clockwise seen from the front."""
        self.submeshes[-1].extend((a, b, c))

    def quad(self, a, b, c, d):
        """Four vertex indices counter-clockwise seen from the front."""
        self.triangle(a, b, c)
        self.triangle(a, c, d)

    def face(self, corners, color=(1, 1, 1, 1), uvs=None):
        """A flat convex polygon (counter-clockwise from the front), its own vertices."""
        n = _norm(_cross(_sub(corners[1], corners[0]), _sub(corners[2], corners[0])))
        uvs = uvs or [(0, 0)] * len(corners)
        idx = [self.vertex(p, n, uv, color) for p, uv in zip(corners, uvs)]
        for i in range(1, len(idx) - 1):
            self.triangle(idx[0], idx[i], idx[i + 1])

    # ------------------------------------------------------------------ primitives
    def box(self, size=(1, 1, 1), center=(0, 0, 0), color=(1, 1, 1, 1)):
        sx, sy, sz = (s / 2.0 for s in size)
        cx, cy, cz = center
        p = lambda x, y, z: (cx + x * sx, cy + y * sy, cz + z * sz)
        uv = [(0, 1), (1, 1), (1, 0), (0, 0)]
        for corners in (
            [p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)],      # +z
            [p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1)],  # -z
            [p(1, -1, 1), p(1, -1, -1), p(1, 1, -1), p(1, 1, 1)],      # +x
            [p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1)],  # -x
            [p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), p(-1, 1, -1)],      # +y
            [p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1)],  # -y
        ):
            self.face(corners, color, uv)

    def plane(self, size=(1, 1), center=(0, 0, 0), color=(1, 1, 1, 1)):
        """Flat on the ground (y up)."""
        sx, sz = size[0] / 2.0, size[1] / 2.0
        cx, cy, cz = center
        self.face([(cx - sx, cy, cz + sz), (cx + sx, cy, cz + sz), (cx + sx, cy, cz - sz), (cx - sx, cy, cz - sz)],
                  color, [(0, 1), (1, 1), (1, 0), (0, 0)])

    def quad_xy(self, size=(1, 1), center=(0, 0, 0), color=(1, 1, 1, 1)):
        """Upright, facing +z."""
        sx, sy = size[0] / 2.0, size[1] / 2.0
        cx, cy, cz = center
        self.face([(cx - sx, cy - sy, cz), (cx + sx, cy - sy, cz), (cx + sx, cy + sy, cz), (cx - sx, cy + sy, cz)],
                  color, [(0, 1), (1, 1), (1, 0), (0, 0)])

    def lathe(self, profile, segments=16, center=(0, 0, 0), color=(1, 1, 1, 1), cap_ends=True):
        """Turns a profile of (radius, height) points, bottom to top, round the y axis.

        Points with radius 0 close the shape there; with cap_ends, open ends get flat caps.
        """
        cx, cy, cz = center
        segments = max(3, int(segments))
        rings = []
        n = len(profile)
        for i, (r, y) in enumerate(profile):
            # The profile's slope gives the normal's tilt.
            a = profile[max(i - 1, 0)]
            b = profile[min(i + 1, n - 1)]
            dr, dy = b[0] - a[0], b[1] - a[1]
            ring = []
            for s in range(segments + 1):
                t = 2 * math.pi * s / segments
                ct, st = math.cos(t), math.sin(t)
                normal = (dy * ct, -dr, dy * st)
                ring.append(self.vertex((cx + r * ct, cy + y, cz + r * st), normal,
                                        (s / segments, 1.0 - i / max(n - 1, 1)), color))
            rings.append(ring)
        for i in range(n - 1):
            for s in range(segments):
                a, b = rings[i][s], rings[i][s + 1]
                c, d = rings[i + 1][s + 1], rings[i + 1][s]
                self.quad(a, d, c, b)
        if cap_ends:
            for end, up in ((0, -1.0), (n - 1, 1.0)):
                r, y = profile[end]
                if r <= 1e-9:
                    continue
                ring = [(cx + r * math.cos(2 * math.pi * s / segments), cy + y,
                         cz + r * math.sin(2 * math.pi * s / segments)) for s in range(segments)]
                self.face(ring if up < 0 else list(reversed(ring)), color)

    def cylinder(self, radius=0.5, height=1.0, segments=16, center=(0, 0, 0), color=(1, 1, 1, 1)):
        cx, cy, cz = center
        self.lathe([(radius, -height / 2), (radius, height / 2)], segments, (cx, cy, cz), color)

    def cone(self, radius=0.5, height=1.0, segments=16, center=(0, 0, 0), color=(1, 1, 1, 1)):
        self.lathe([(radius, -height / 2), (0.0, height / 2)], segments, center, color)

    def sphere(self, radius=0.5, segments=16, rings=8, center=(0, 0, 0), color=(1, 1, 1, 1)):
        profile = [(radius * math.sin(math.pi * i / rings), -radius * math.cos(math.pi * i / rings))
                   for i in range(rings + 1)]
        self.lathe(profile, segments, center, color, cap_ends=False)

    def extrude(self, outline, depth=0.2, center=(0, 0, 0), color=(1, 1, 1, 1), side_color=None):
        """A flat convex or star-shaped outline of (x, y) points, counter-clockwise,
        pulled along z from -depth/2 to +depth/2, with front and back faces."""
        cx, cy, cz = center
        h = depth / 2.0
        pts = [(float(x), float(y)) for x, y in outline]
        front = [(cx + x, cy + y, cz + h) for x, y in pts]
        back = [(cx + x, cy + y, cz - h) for x, y in reversed(pts)]
        # Fans from the centroid, so star shapes close too.
        for ring, z, nz in ((front, cz + h, 1), (back, cz - h, -1)):
            mx = sum(p[0] for p in ring) / len(ring)
            my = sum(p[1] for p in ring) / len(ring)
            mid = self.vertex((mx, my, z), (0, 0, nz), (0.5, 0.5), color)
            idx = [self.vertex(p, (0, 0, nz), (0.5 + (p[0] - mx), 0.5 - (p[1] - my)), color) for p in ring]
            for i in range(len(idx)):
                self.triangle(mid, idx[i], idx[(i + 1) % len(idx)])
        sc = side_color or color
        for i in range(len(pts)):
            (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
            self.face([(cx + x0, cy + y0, cz + h), (cx + x0, cy + y0, cz - h),
                       (cx + x1, cy + y1, cz - h), (cx + x1, cy + y1, cz + h)], sc)

    def blob(self, radius=0.5, bumps=0.15, seed=1, segments=16, rings=10, center=(0, 0, 0), color=(1, 1, 1, 1)):
        """A lumpy sphere: the same seed gives the same lumps."""
        rnd = random.Random(seed)
        waves = [(rnd.uniform(1, 3), rnd.uniform(1, 3), rnd.uniform(0, 2 * math.pi)) for _ in range(3)]

        def r_at(theta, phi):
            k = sum(math.sin(a * theta + p) * math.cos(b * phi) for a, b, p in waves) / len(waves)
            return radius * (1.0 + bumps * k)

        cx, cy, cz = center
        grid = []
        for i in range(rings + 1):
            phi = math.pi * i / rings
            row = []
            for s in range(segments + 1):
                theta = 2 * math.pi * s / segments
                r = r_at(theta if s < segments else 0.0, phi)
                d = (math.sin(phi) * math.cos(theta), -math.cos(phi), math.sin(phi) * math.sin(theta))
                row.append(self.vertex((cx + r * d[0], cy + r * d[1], cz + r * d[2]), d,
                                       (s / segments, 1.0 - i / rings), color))
            grid.append(row)
        for i in range(rings):
            for s in range(segments):
                self.quad(grid[i][s], grid[i + 1][s], grid[i + 1][s + 1], grid[i][s + 1])


# ---------------------------------------------------------------------- writing
def _pad(data, fill=b"\x00"):
    return data + fill * ((4 - len(data) % 4) % 4)


def _document(mesh, name, blob, image_ref):
    """The glTF document for the mesh, its vertex data appended to blob. image_ref(png bytes) gives
    an image entry (a buffer view into blob, or a data URI)."""
    subs = [i for i, s in enumerate(mesh.submeshes) if s]
    if not mesh.positions or not subs:
        raise ValueError("a mesh needs vertices and triangles")
    count = len(mesh.positions)
    views, accessors = [], []

    def add(data, target, component, kind, n, minmax=None):
        offset = len(blob)
        blob.extend(_pad(data))
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(data), "target": target})
        acc = {"bufferView": len(views) - 1, "componentType": component, "count": n, "type": kind}
        if minmax:
            acc["min"], acc["max"] = minmax
        accessors.append(acc)
        return len(accessors) - 1

    flat = lambda rows: [x for r in rows for x in r]
    mins = [min(p[i] for p in mesh.positions) for i in range(3)]
    maxs = [max(p[i] for p in mesh.positions) for i in range(3)]
    pos = add(struct.pack("<%df" % (3 * count), *flat(mesh.positions)), 34962, 5126, "VEC3", count, (mins, maxs))
    nrm = add(struct.pack("<%df" % (3 * count), *flat(mesh.normals)), 34962, 5126, "VEC3", count)
    uv = add(struct.pack("<%df" % (2 * count), *flat(mesh.uvs)), 34962, 5126, "VEC2", count)
    col = add(struct.pack("<%df" % (4 * count), *flat(mesh.colors)), 34962, 5126, "VEC4", count)
    primitives, materials, textures, images, samplers = [], [], [], [], []
    for sub in subs:
        tris = mesh.submeshes[sub]
        big = count > 65535
        data = struct.pack("<%d%s" % (len(tris), "I" if big else "H"), *tris)
        ind = add(data, 34963, 5125 if big else 5123, "SCALAR", len(tris))
        prim = {"attributes": {"POSITION": pos, "NORMAL": nrm, "TEXCOORD_0": uv, "COLOR_0": col},
                "indices": ind, "mode": 4}
        mat = mesh.materials.get(sub)
        if mat is not None:
            entry = {"pbrMetallicRoughness": {"baseColorFactor": list(mat.color)}}
            if mat.name:
                entry["name"] = mat.name
            if mat.png is not None:
                samplers.append({"magFilter": mat.mag_filter, "minFilter": mat.min_filter,
                                 "wrapS": mat.wrap, "wrapT": mat.wrap})
                images.append(image_ref(mat.png, views))
                textures.append({"sampler": len(samplers) - 1, "source": len(images) - 1})
                entry["pbrMetallicRoughness"]["baseColorTexture"] = {"index": len(textures) - 1}
            if mat.alpha_mode != "OPAQUE":
                entry["alphaMode"] = mat.alpha_mode
            if mat.alpha_mode == "MASK":
                entry["alphaCutoff"] = mat.alpha_cutoff
            if mat.double_sided:
                entry["doubleSided"] = True
            materials.append(entry)
            prim["material"] = len(materials) - 1
        primitives.append(prim)
    doc = {
        "asset": {"version": "2.0", "generator": "Brewlings stand-in mesh writer"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": [{"name": name, "primitives": primitives}],
        "buffers": [{"byteLength": 0}],
        "bufferViews": views,
        "accessors": accessors,
    }
    for key, items in (("materials", materials), ("textures", textures), ("images", images),
                       ("samplers", samplers)):
        if items:
            doc[key] = items
    return doc


def glb_bytes(mesh, name="Mesh"):
    """The .glb file's bytes for one mesh (one node, one primitive per sub-mesh); pictures sit in
    buffer views of the BIN chunk."""
    blob = bytearray()

    def image_in_view(png, views):
        offset = len(blob)
        blob.extend(_pad(png))
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(png)})
        return {"bufferView": len(views) - 1, "mimeType": "image/png"}

    doc = _document(mesh, name, blob, image_in_view)
    doc["buffers"][0]["byteLength"] = len(blob)
    js = _pad(json.dumps(doc, separators=(",", ":")).encode("utf-8"), b" ")
    bin_chunk = bytes(blob)
    total = 12 + 8 + len(js) + 8 + len(bin_chunk)
    return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(js), b"JSON") + js +
            struct.pack("<I4s", len(bin_chunk), b"BIN\x00") + bin_chunk)


def gltf_text(mesh, name="Mesh"):
    """The .gltf text for one mesh, its buffer and pictures as base64 data URIs (one self-contained file)."""
    import base64
    blob = bytearray()
    image_uri = lambda png, views: {"uri": "data:image/png;base64," + base64.b64encode(png).decode("ascii")}
    doc = _document(mesh, name, blob, image_uri)
    doc["buffers"][0] = {"byteLength": len(blob),
                         "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(blob)).decode("ascii")}
    return json.dumps(doc, indent=1) + "\n"


def write_glb(path, mesh, name=None):
    """Writes the mesh to path (a .glb); the node and mesh are named after the file unless named."""
    import os
    name = name or os.path.splitext(os.path.basename(path))[0]
    data = glb_bytes(mesh, name)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return path


def write_gltf(path, mesh, name=None):
    """Writes the mesh to path (a self-contained .gltf); named after the file unless named."""
    import os
    name = name or os.path.splitext(os.path.basename(path))[0]
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        f.write(gltf_text(mesh, name))
    return path
