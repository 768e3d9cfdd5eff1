/*
 * Turns a glTF or GLB file into one engine mesh with a material for each sub-mesh. ImportGltf runs
 * tinygltf over the bytes, then Builder walks the scene's nodes and bakes the triangle primitives,
 * transformed and mirrored, into shared vertex arrays; MaterialReader then makes the materials in
 * the same sub-mesh order. Both stop at the first failure with a place and a reason, while
 * features that are left out go into one shared set. The two loaders at the end find the file by
 * resource name and pass on the mesh, or one material by its number.
 */
#include "engine/render/GltfImport.h"

#include <fstream>

// nlohmann/json first, with the default visibility: tinygltf would include it
// hidden, and the engine's reader types that hold its values would warn.
#include <nlohmann/json.hpp>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#define TINYGLTF_USE_CPP14
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/math/Quat.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/serial/Resources.h"

namespace engine {
namespace {

// More than any stand-in or phone asset needs; a count beyond it is damage.
constexpr std::size_t kMaxElements = std::size_t{1} << 24;
// Root nodes count as depth 0, so a chain of 65 nodes still loads and the 66th fails. The limit is
// what ends the recursion when a node lists one of its ancestors as a child.
constexpr int kMaxNodeDepth = 64;

// A failure as a place in the file's JSON and a reason, such as
// "meshes[0].primitives[1].attributes" and "no POSITION"; ImportGltf joins the two with a colon.
// An empty `what` means nothing has failed, which MaterialReader relies on.
struct Fail {
    std::string where;
    std::string what;
};

// Reads an accessor as floats, `want` components per element (missing ones
// stay 0, extra ones are dropped); normalised integers become 0..1 or -1..1.
bool ReadFloats(const tinygltf::Model& m, int index, int want, std::vector<float>& out, const std::string& where,
                Fail& fail, std::size_t* countOut = nullptr) {
    auto bad = [&](const std::string& what) {
        fail = {where, what};
        return false;
    };
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) return bad("no accessor " + std::to_string(index));
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    if (a.sparse.isSparse) return bad("sparse accessors are not read");
    int comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    int compSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (comps <= 0 || comps > 4 || compSize <= 0) return bad("an accessor type that is not a scalar or vector");
    std::size_t count = a.count;
    if (count > kMaxElements) return bad("too many elements (" + std::to_string(count) + ")");
    out.assign(count * static_cast<std::size_t>(want), 0.0f);
    if (countOut) *countOut = count;
    // An empty accessor is a success with an empty array, whatever its buffer view. Leaving here
    // also keeps count - 1 below from wrapping round to a huge number.
    if (count == 0) return true;
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()))
        return bad("an accessor without a buffer view");
    const tinygltf::BufferView& bv = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (bv.buffer < 0 || bv.buffer >= static_cast<int>(m.buffers.size())) return bad("a buffer view without a buffer");
    const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(bv.buffer)].data;
    std::size_t elementSize = static_cast<std::size_t>(comps) * static_cast<std::size_t>(compSize);
    // A stride of 0 means tightly packed elements. Interleaved data has a larger one: 12-byte
    // positions next to 12-byte normals give a stride of 24.
    std::size_t stride = bv.byteStride ? bv.byteStride : elementSize;
    if (stride < elementSize) return bad("a byte stride smaller than one element");
    std::size_t viewEnd = 0, first = 0, span = 0, end = 0;
    if (__builtin_add_overflow(bv.byteOffset, bv.byteLength, &viewEnd) || viewEnd > data.size())
        return bad("a buffer view beyond its buffer");
    // The last element needs only its own bytes, not a whole stride: three 12-byte elements at a
    // stride of 16 end 2 * 16 + 12 = 44 bytes after the first one's start. The offsets come from
    // the file, so each sum and product is checked for overflow before the comparison; a wrapped
    // result could pass as small.
    if (__builtin_add_overflow(bv.byteOffset, a.byteOffset, &first) ||
        __builtin_mul_overflow(count - 1, stride, &span) || __builtin_add_overflow(first, span, &end) ||
        __builtin_add_overflow(end, elementSize, &end) || end > viewEnd)
        return bad("an accessor beyond its buffer view");
    const unsigned char* base = data.data() + first;
    int keep = std::min(comps, want);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = base + i * stride;
        for (int c = 0; c < keep; ++c) {
            const unsigned char* p = e + static_cast<std::size_t>(c * compSize);
            float v = 0.0f;
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied with memcpy because the file's offsets give no promise of alignment, here
                // and for the wider integers below.
                std::memcpy(&f, p, 4);
                v = f;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = a.normalized ? *p / 255.0f : *p; break;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto s = static_cast<std::int8_t>(*p);
                // Signed types have one more negative value than positive: -128 / 127 is about
                // -1.008, so it is clamped to -1. Shorts do the same with -32768.
                v = a.normalized ? std::max(s / 127.0f, -1.0f) : s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t s;
                std::memcpy(&s, p, 2);
                v = a.normalized ? s / 65535.0f : s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t s;
                std::memcpy(&s, p, 2);
                v = a.normalized ? std::max(s / 32767.0f, -1.0f) : s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t s;
                std::memcpy(&s, p, 4);
                v = static_cast<float>(s);
                break;
            }
            // Reached by types that have a size but no case here, such as a signed 32-bit int or a
            // double.
            default: return bad("an unknown component type");
            }
            // Stops NaN and infinity in float data before they spread through the transforms.
            if (!std::isfinite(v)) return bad("a value that is not finite");
            out[i * static_cast<std::size_t>(want) + static_cast<std::size_t>(c)] = v;
        }
    }
    return true;
}

// Fills `out` with triangle corners as indices into this primitive's own vertices, from 0 to
// vertexCount - 1; AddMesh adds the offset into the merged arrays. On success the size is a
// multiple of 3, which AddMesh's loop over triples counts on.
bool ReadIndices(const tinygltf::Model& m, int index, std::size_t vertexCount, std::vector<int>& out,
                 const std::string& where, Fail& fail) {
    if (index < 0) { // not indexed: every three vertices are a triangle
        // Vertices left over after the last full triangle are dropped: 8 vertices give the indices
        // 0 to 5.
        out.resize(vertexCount - vertexCount % 3);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int>(i);
        return true;
    }
    // An index past the accessors gives null here and is left to ReadFloats, which reports it as a
    // missing accessor.
    const tinygltf::Accessor* a =
        index < static_cast<int>(m.accessors.size()) ? &m.accessors[static_cast<std::size_t>(index)] : nullptr;
    if (a && a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        fail = {where, "indices that are not unsigned integers"};
        return false;
    }
    // ReadFloats would scale normalised values into 0..1, so the byte index 255 would become 1 and
    // point at the wrong vertex.
    if (a && a->normalized) {
        fail = {where, "normalised indices"};
        return false;
    }
    std::vector<float> raw;
    // Unsigned ints above 2^24 lose precision as floats; no such mesh fits our limits anyway.
    if (!ReadFloats(m, index, 1, raw, where, fail)) return false;
    if (raw.size() % 3 != 0) {
        fail = {where, "an index count that is not a multiple of 3"};
        return false;
    }
    out.resize(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // With 24 vertices, 23 passes and 24 fails; with no vertices, any index fails. The
        // comparison is exact, since ReadFloats has held vertexCount to 2^24 and a float
        // represents every whole number up to there.
        if (raw[i] < 0 || raw[i] >= static_cast<float>(vertexCount)) {
            fail = {where, "an index beyond the vertices (" + std::to_string(static_cast<long long>(raw[i])) + ")"};
            return false;
        }
        out[i] = static_cast<int>(raw[i]);
    }
    return true;
}

// The node's transform relative to its parent. A 16-number matrix wins over translation, rotation
// and scale; each of those three falls back to its identity when absent or of another length.
Matrix4x4 NodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Matrix4x4 m(1.0f);
        // Both glTF and glm store columns first, so number c * 4 + r goes to column c, row r; the
        // translation sits in numbers 12 to 14.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(n.matrix[static_cast<std::size_t>(c * 4 + r)]);
        return m;
    }
    Vector3 t(0.0f), s(1.0f);
    Quaternion q(1.0f, 0.0f, 0.0f, 0.0f);
    if (n.translation.size() == 3) t = Vector3(n.translation[0], n.translation[1], n.translation[2]);
    if (n.scale.size() == 3) s = Vector3(n.scale[0], n.scale[1], n.scale[2]);
    // glTF stores a rotation as x, y, z, w while this constructor takes w first, hence index 3
    // leading. Normalising removes the scale that a quaternion not quite of unit length would
    // bring in.
    if (n.rotation.size() == 4)
        q = glm::normalize(Quaternion(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    // Applied from right to left: scale, then rotation, then translation, the order glTF
    // prescribes. With a scale of 2 and a translation of 5 along x, a point at x = 1 lands at 7.
    return glm::translate(Matrix4x4(1.0f), t) * glm::mat4_cast(q) * glm::scale(Matrix4x4(1.0f), s);
}

// Merges the triangle primitives the walk reaches into one set of vertex arrays. positions,
// normals, uvs and colors stay the same length, because AddMesh pushes to all four for each
// vertex, with fillers where the file has no data. submeshes and submeshMaterials run in parallel
// too. A mesh used by two nodes is baked twice, once for each transform. After a false return the
// arrays may hold part of the scene, and only `fail` is of use.
struct Builder {
    const tinygltf::Model& model;
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::vector<int>> submeshes;
    std::vector<int> submeshMaterials; // the file's material index per sub-mesh, -1 for glTF's default
    std::set<std::string> unused;
    // Whether some primitive brought real data; ImportGltf uses these to leave out UVs and colours
    // that are only fillers, and to decide whether normals must be computed.
    bool anyNormals = false, anyUvs = false, anyColors = false;
    Fail fail{};

    // Appends the triangle primitives of one mesh, with `transform` already holding the whole
    // chain of parent nodes. The caller must pass a valid mesh index and a transform with an
    // inverse; AddNode checks both, and the path without a scene passes mesh 0 and the identity.
    bool AddMesh(int meshIndex, const Matrix4x4& transform) {
        const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(meshIndex)];
        // The inverse transpose keeps normals at right angles to a surface under uneven scaling.
        // Squashing y to half turns a slope's normal (1, 1) into (1, 2) rather than (1, 0.5); the
        // length is put right later.
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = mesh.primitives[p];
            std::string where = "meshes[" + std::to_string(meshIndex) + "].primitives[" + std::to_string(p) + "]";
            // A mode of -1 counts as triangles, glTF's default. A skipped primitive adds no
            // sub-mesh, so sub-mesh numbers can differ from primitive numbers.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue; // lines and points draw nothing here
            auto attr = [&](const char* name) {
                auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            int posIndex = attr("POSITION");
            if (posIndex < 0) {
                fail = {where + ".attributes", "no POSITION"};
                return false;
            }
            // A position or normal read from two components would lay the mesh flat without a word.
            for (const auto& [name, type] : {std::pair{"POSITION", TINYGLTF_TYPE_VEC3}, std::pair{"NORMAL", TINYGLTF_TYPE_VEC3},
                                             std::pair{"TEXCOORD_0", TINYGLTF_TYPE_VEC2}}) {
                // An accessor index out of range passes here and is reported by ReadFloats with
                // its own message.
                const int i = attr(name);
                if (i >= 0 && i < static_cast<int>(model.accessors.size()) &&
                    model.accessors[static_cast<std::size_t>(i)].type != type) {
                    fail = {where + ".attributes." + name,
                            std::string("an accessor of another type than ") + (type == TINYGLTF_TYPE_VEC3 ? "VEC3" : "VEC2")};
                    return false;
                }
            }
            std::vector<float> pos, nrm, uv, col;
            std::size_t count = 0;
            if (!ReadFloats(model, posIndex, 3, pos, where + ".attributes.POSITION", fail, &count)) return false;
            // An absent attribute is a success that leaves `out` empty, and the vertex loop below
            // takes emptiness as the sign to use a filler. A count that differs from POSITION's is
            // refused, because that loop indexes all the arrays by the same vertex number.
            auto readSame = [&](const char* name, int want, std::vector<float>& out) {
                int i = attr(name);
                if (i < 0) return true;
                std::size_t n = 0;
                if (!ReadFloats(model, i, want, out, where + ".attributes." + name, fail, &n)) return false;
                if (n != count) {
                    fail = {where + ".attributes." + name, "a count unlike POSITION's"};
                    return false;
                }
                return true;
            };
            if (!readSame("NORMAL", 3, nrm) || !readSame("TEXCOORD_0", 2, uv)) return false;
            int colorIndex = attr("COLOR_0");
            // ReadFloats leaves the missing fourth component at 0, which would give a VEC3 colour
            // an alpha of 0; this flag puts it at 1 instead.
            bool rgb = colorIndex >= 0 && colorIndex < static_cast<int>(model.accessors.size()) &&
                       model.accessors[static_cast<std::size_t>(colorIndex)].type == TINYGLTF_TYPE_VEC3;
            if (!readSame("COLOR_0", 4, col)) return false;
            std::vector<int> indices;
            if (!ReadIndices(model, prim.indices, count, indices, where + ".indices", fail)) return false;
            // The limit covers the sum over all primitives merged so far, not just this one. It
            // also keeps the cast to int below, and base plus index, within range.
            if (positions.size() + count > kMaxElements) {
                fail = {where, "too many vertices"};
                return false;
            }

            // Indices in the file start from 0 for each primitive, so they are shifted past the
            // vertices already merged: after a first primitive of 24 vertices, index 3 of the
            // second becomes 27.
            int base = static_cast<int>(positions.size());
            for (std::size_t i = 0; i < count; ++i) {
                Vector4 w = transform * Vector4(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1.0f);
                // glTF is right-handed; negating x after the node transform, here and for the
                // normals, turns the result left-handed.
                positions.emplace_back(-w.x, w.y, w.z);
                Vector3 n(0.0f, 1.0f, 0.0f);
                if (!nrm.empty()) {
                    Vector3 t = normalMatrix * Vector3(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]);
                    float len = glm::length(t);
                    // Dividing by the length undoes the scale in the normal matrix. A zero normal
                    // has no direction and would divide to NaN, so it keeps the upward filler.
                    n = len > 1e-12f ? Vector3(-t.x, t.y, t.z) / len : n;
                }
                normals.push_back(n);
                // v is turned upside down: glTF counts it from the top edge of the picture, so
                // 0.25 becomes 0.75.
                uvs.push_back(uv.empty() ? Vector2(0.0f) : Vector2(uv[i * 2], 1.0f - uv[i * 2 + 1]));
                colors.push_back(col.empty() ? Color(1, 1, 1, 1)
                                             : Color(col[i * 4], col[i * 4 + 1], col[i * 4 + 2], rgb ? 1.0f : col[i * 4 + 3]));
            }
            anyNormals |= !nrm.empty();
            anyUvs |= !uv.empty();
            anyColors |= !col.empty();
            // Mirroring x turns the winding round; a mirroring node turns it back.
            bool flip = glm::determinant(glm::mat3(transform)) >= 0.0f;
            std::vector<int> tris(indices.size());
            // With flip set and a base of 10, the corners 0, 1, 2 are written as 10, 12, 11.
            // Swapping the last two reverses the winding and keeps the first corner in place.
            for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
                tris[i] = base + indices[i];
                tris[i + 1] = base + (flip ? indices[i + 2] : indices[i + 1]);
                tris[i + 2] = base + (flip ? indices[i + 1] : indices[i + 2]);
            }
            submeshes.push_back(std::move(tris));
            submeshMaterials.push_back(prim.material);
            if (!prim.targets.empty()) unused.insert("morph targets");
            for (const auto& [name, accessor] : prim.attributes)
                if (name != "POSITION" && name != "NORMAL" && name != "TEXCOORD_0" && name != "COLOR_0")
                    unused.insert("attribute " + name);
        }
        return true;
    }

    // Bakes a node and then its children, depth first, so sub-meshes follow the order of nodes in
    // the scene. `parent` is the product of all transforms above; multiplying it on the left makes
    // a vertex pass through this node's transform first and its ancestors' after.
    bool AddNode(int index, const Matrix4x4& parent, int depth) {
        if (index < 0 || index >= static_cast<int>(model.nodes.size())) {
            fail = {"nodes", "no node " + std::to_string(index)};
            return false;
        }
        if (depth > kMaxNodeDepth) {
            fail = {"nodes[" + std::to_string(index) + "]", "nodes nested too deep (a loop?)"};
            return false;
        }
        const tinygltf::Node& n = model.nodes[static_cast<std::size_t>(index)];
        Matrix4x4 m = parent * NodeMatrix(n);
        if (n.mesh >= 0) {
            // A zero matrix or scale has no inverse: its normals would all be NaN.
            const float det = glm::determinant(glm::mat3(m));
            // The determinant measures volume: a uniform scale of 0.001 gives 1e-9 and passes,
            // while 0.00005 gives about 1e-13 and fails. A node without a mesh is not tested, but
            // its scale is part of its children's matrices.
            if (!std::isfinite(det) || std::fabs(det) < 1e-12f) {
                fail = {"nodes[" + std::to_string(index) + "]" + (n.matrix.size() == 16 ? ".matrix" : ""),
                        "a transform that flattens its mesh to nothing (no inverse)"};
                return false;
            }
            if (n.mesh >= static_cast<int>(model.meshes.size())) {
                fail = {"nodes[" + std::to_string(index) + "].mesh", "no mesh " + std::to_string(n.mesh)};
                return false;
            }
            if (!AddMesh(n.mesh, m)) return false;
        }
        for (int child : n.children)
            if (!AddNode(child, m, depth + 1)) return false;
        return true;
    }
};

// The encoded pictures of data-URI images by image index. Pictures in buffer
// views are read after the load, where the views' bounds can be checked.
using ImageBytes = std::map<int, std::vector<unsigned char>>;
bool KeepImageBytes(tinygltf::Image* image, const int index, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void* user) {
    // An image that meets none of this goes on without an entry, and returning true keeps the load
    // alive; Bytes reports an image without data only when a texture uses it.
    if (image->bufferView < 0 && bytes && size > 0)
        (*static_cast<ImageBytes*>(user))[index].assign(bytes, bytes + size);
    return true;
}

// External buffers come from inside the resources folder only.
bool InsideResources(const std::string& path) {
    // Judges the text of the path alone: absolute paths, backslashes and any segment that is
    // exactly ".." are refused. "textures/../wood.png" fails, while "wood..old.png" passes because
    // its dots are only part of a name.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    // The <= lets the loop look at the empty segment after a trailing slash; start then moves past
    // the size and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}
// Removes one leading "./", so "./wood.bin" and "wood.bin" ask for the same resource.
std::string Tidy(const std::string& path) { return path.rfind("./", 0) == 0 ? path.substr(2) : path; }
// The four functions from here on are tinygltf's file access, redirected to Resources. Existence
// is found out by loading, so a buffer that exists is asked for again by ReadResource.
bool ResourceExists(const std::string& path, void*) {
    return InsideResources(Tidy(path)) && Resources::LoadBytes(Tidy(path)).has_value();
}
std::string SamePath(const std::string& path, void*) { return path; }
// Adds to `err` instead of replacing it, so that earlier messages from the reader stay. `out` is
// written only on success.
bool ReadResource(std::vector<unsigned char>* out, std::string* err, const std::string& path, void*) {
    if (!InsideResources(Tidy(path))) {
        if (err) *err += "the buffer \"" + path + "\" is outside the resources folder";
        return false;
    }
    auto bytes = Resources::LoadBytes(Tidy(path));
    if (!bytes) {
        if (err) *err += "no resource \"" + path + "\"";
        return false;
    }
    out->assign(bytes->begin(), bytes->end());
    return true;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// An unset or unknown value becomes Repeat, which is also glTF's default.
TextureWrapMode WrapOf(int gl) {
    switch (gl) {
    case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE: return TextureWrapMode::Clamp;
    case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT: return TextureWrapMode::Mirror;
    default: return TextureWrapMode::Repeat;
    }
}

// Nearest sampling stays sharp; a mipmap filter that blends levels is trilinear.
FilterMode FilterOf(int minFilter, int magFilter) {
    // Nearest wins before mipmaps are looked at: a nearest magFilter gives Point even with a
    // trilinear minFilter. An unset filter is -1 and falls through to Bilinear.
    if (magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST || minFilter == TINYGLTF_TEXTURE_FILTER_NEAREST)
        return FilterMode::Point;
    if (minFilter == TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR ||
        minFilter == TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR)
        return FilterMode::Trilinear;
    return FilterMode::Bilinear;
}

// An unset filter (-1) counts as using mipmaps; just the two filters without a mipmap part turn
// them off.
bool UsesMipmaps(int minFilter) {
    return minFilter != TINYGLTF_TEXTURE_FILTER_NEAREST && minFilter != TINYGLTF_TEXTURE_FILTER_LINEAR;
}

// The file's materials as the engine's: base colour and its picture, alpha mode
// and sidedness on the lit shader. What else a material holds is noted as unused.
struct MaterialReader {
    // The references point at ImportGltf's locals and arguments, so a reader must not outlive that
    // call. `unused` is Builder's own set, which puts the notes of both in one list.
    const tinygltf::Model& model;
    const std::string& meshName;
    const std::string& folder;
    const ImageBytes& dataUriImages;
    std::set<std::string>& unused;
    // Never cleared, since the first failure ends the import. Read tells a real failure from a
    // picture that is merely left out by looking at fail.what after Texture returns.
    Fail fail;
    // Wrap and filter are set on the texture object, so one image under two samplers needs two
    // textures, while materials that share both get the same one. Only textures that loaded are
    // entered.
    std::map<std::pair<int, int>, std::shared_ptr<Texture2D>> textures; // by image and sampler

    // Fetches an image's encoded bytes from one of three places, in this order: a buffer view, the
    // data-URI bytes kept during the load, or a resource named by the URI. The caller must pass a
    // valid image index, as Texture does.
    bool Bytes(int imageIndex, std::vector<unsigned char>& out, const std::string& where) {
        const tinygltf::Image& image = model.images[static_cast<std::size_t>(imageIndex)];
        if (image.bufferView >= 0) {
            if (image.bufferView >= static_cast<int>(model.bufferViews.size())) {
                fail = {where, "no buffer view " + std::to_string(image.bufferView)};
                return false;
            }
            const tinygltf::BufferView& bv = model.bufferViews[static_cast<std::size_t>(image.bufferView)];
            std::size_t end = 0;
            // The buffer index is tested first because the last test uses it, and the sum is
            // checked for overflow before it is compared.
            if (bv.buffer < 0 || bv.buffer >= static_cast<int>(model.buffers.size()) ||
                __builtin_add_overflow(bv.byteOffset, bv.byteLength, &end) ||
                end > model.buffers[static_cast<std::size_t>(bv.buffer)].data.size()) {
                fail = {where, "a buffer view beyond its buffer"};
                return false;
            }
            const auto& data = model.buffers[static_cast<std::size_t>(bv.buffer)].data;
            out.assign(data.begin() + static_cast<std::ptrdiff_t>(bv.byteOffset),
                       data.begin() + static_cast<std::ptrdiff_t>(end));
            return true;
        }
        if (auto it = dataUriImages.find(imageIndex); it != dataUriImages.end()) {
            out = it->second;
            return true;
        }
        if (image.uri.empty()) {
            fail = {where, "an image without data"};
            return false;
        }
        // Decoding comes before the check, so that the path judged is the path loaded:
        // "my%20wood.png" asks for "my wood.png".
        std::string path = tinygltf::dlib::urldecode(image.uri);
        if (!InsideResources(Tidy(path))) {
            fail = {where + ".uri", "\"" + image.uri + "\" leads outside the resources folder"};
            return false;
        }
        auto bytes = Resources::LoadBytes(folder + Tidy(path));
        if (!bytes) {
            fail = {where + ".uri", "no resource \"" + folder + Tidy(path) + "\""};
            return false;
        }
        out.assign(bytes->begin(), bytes->end());
        return true;
    }

    // nullptr with fail empty: a picture we do not read (noted as unused).
    std::shared_ptr<Texture2D> Texture(int textureIndex, const std::string& where) {
        if (textureIndex < 0 || textureIndex >= static_cast<int>(model.textures.size())) {
            fail = {where + ".index", "no texture " + std::to_string(textureIndex)};
            return nullptr;
        }
        const tinygltf::Texture& t = model.textures[static_cast<std::size_t>(textureIndex)];
        const std::string at = "textures[" + std::to_string(textureIndex) + "]";
        // An extension may hold the picture in another format; that is noted and the material goes
        // without its texture. With no extension, the missing source is a failure.
        if (t.source < 0 || t.source >= static_cast<int>(model.images.size())) {
            if (!t.extensions.empty()) unused.insert(at + ": pictures in an extension's format");
            else fail = {at + ".source", "no image " + std::to_string(t.source)};
            return nullptr;
        }
        // A negative sampler is allowed and means that none was named; the defaults further down
        // then apply.
        if (t.sampler >= static_cast<int>(model.samplers.size())) {
            fail = {at + ".sampler", "no sampler " + std::to_string(t.sampler)};
            return nullptr;
        }
        auto key = std::make_pair(t.source, t.sampler);
        if (auto it = textures.find(key); it != textures.end()) return it->second;

        const std::string imageAt = "images[" + std::to_string(t.source) + "]";
        const tinygltf::Image& image = model.images[static_cast<std::size_t>(t.source)];
        std::vector<unsigned char> bytes;
        if (!Bytes(t.source, bytes, imageAt)) return nullptr;
        static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // The size is tested first because memcmp reads eight bytes. The signature decides, not
        // mimeType, which only goes into the note.
        if (bytes.size() < sizeof kPng || std::memcmp(bytes.data(), kPng, sizeof kPng) != 0) {
            unused.insert(imageAt + ": " + (image.mimeType.empty() ? std::string("a picture") : image.mimeType) +
                          " that is not PNG");
            return nullptr;
        }
        int minFilter = -1, magFilter = -1, wrap = TINYGLTF_TEXTURE_WRAP_REPEAT;
        if (t.sampler >= 0) {
            const tinygltf::Sampler& sm = model.samplers[static_cast<std::size_t>(t.sampler)];
            minFilter = sm.minFilter;
            magFilter = sm.magFilter;
            // One wrap mode serves both axes here; u's is the one kept.
            wrap = sm.wrapS;
            if (sm.wrapT != sm.wrapS) unused.insert("samplers[" + std::to_string(t.sampler) + "]: a wrapT unlike wrapS");
        }
        // Mipmaps follow the min filter, and the same test is used here and in Apply so that the
        // two calls agree.
        auto tex = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, UsesMipmaps(minFilter));
        tex->SetName(meshName + "#" + imageAt);
        std::string why;
        if (!tex->LoadImageQuietly(bytes.data(), bytes.size(), false, &why)) {
            fail = {imageAt, why};
            return nullptr;
        }
        tex->SetWrapMode(WrapOf(wrap));
        tex->SetFilterMode(FilterOf(minFilter, magFilter));
        tex->Apply(UsesMipmaps(minFilter));
        textures[key] = tex;
        return tex;
    }

    // Builds a new material on every call, even for an index seen before, because each sub-mesh's
    // material has its own name; only textures are shared. Returns null with `fail` set on damage.
    // Pictures and features that are not read do not count as damage.
    std::shared_ptr<Material> Read(int index, const std::string& name) {
        auto material = std::make_shared<Material>("Standard");
        material->SetName(name);
        if (index < 0) return material; // glTF's default: white, opaque, one-sided
        if (index >= static_cast<int>(model.materials.size())) {
            fail = {"materials", "no material " + std::to_string(index)};
            return nullptr;
        }
        const tinygltf::Material& m = model.materials[static_cast<std::size_t>(index)];
        const std::string where = "materials[" + std::to_string(index) + "]";
        const tinygltf::PbrMetallicRoughness& pbr = m.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4) {
            Color c(static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                    static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3]));
            // One test covers four channels: a NaN or infinity in any of them carries into the
            // sum.
            if (!std::isfinite(c.r + c.g + c.b + c.a)) {
                fail = {where + ".pbrMetallicRoughness.baseColorFactor", "a value that is not finite"};
                return nullptr;
            }
            material->SetColor(c);
        }
        if (pbr.baseColorTexture.index >= 0) {
            // The texture is still applied, with TEXCOORD_0, since that is the one UV set AddMesh
            // keeps.
            if (pbr.baseColorTexture.texCoord != 0)
                unused.insert(where + ".baseColorTexture: texCoord " + std::to_string(pbr.baseColorTexture.texCoord));
            auto tex = Texture(pbr.baseColorTexture.index, where + ".pbrMetallicRoughness.baseColorTexture");
            if (!fail.what.empty()) return nullptr;
            if (tex) material->SetMainTexture(tex);
        }
        // BLEND keeps the shader and changes blending and queue, while MASK swaps in the cutout
        // shader and passes its threshold. OPAQUE and an empty mode keep what the material starts
        // with, and any other word is refused.
        if (m.alphaMode == "BLEND") {
            material->SetBlend(BlendMode::Alpha);
            material->SetRenderQueue(RenderQueue::Transparent);
        } else if (m.alphaMode == "MASK") {
            material->SetShader(Shader::Find("Standard_Cutout"));
            material->SetFloat("_Cutoff", static_cast<float>(m.alphaCutoff));
            material->SetRenderQueue(RenderQueue::AlphaTest);
        } else if (m.alphaMode != "OPAQUE" && !m.alphaMode.empty()) {
            fail = {where + ".alphaMode", "\"" + m.alphaMode + "\" is not OPAQUE, MASK or BLEND"};
            return nullptr;
        }
        if (m.doubleSided) material->SetInt("_Cull", static_cast<int>(CullMode::Off));
        // These notes leave out the material's index, so ten materials with normal maps produce
        // one entry in the set.
        if (pbr.metallicRoughnessTexture.index >= 0) unused.insert("metallicRoughnessTexture");
        if (m.normalTexture.index >= 0) unused.insert("normalTexture");
        if (m.occlusionTexture.index >= 0) unused.insert("occlusionTexture");
        if (m.emissiveTexture.index >= 0) unused.insert("emissiveTexture");
        if (m.emissiveFactor.size() == 3 && (m.emissiveFactor[0] != 0 || m.emissiveFactor[1] != 0 || m.emissiveFactor[2] != 0))
            unused.insert("emissiveFactor");
        for (const auto& [ext, value] : m.extensions)
            unused.insert(ext);
        return material;
    }
};

// Keeps an error message to one log line. Without a line break find gives npos, and substr then
// takes the whole text.
std::string FirstLine(const std::string& text) {
    std::string s = text.substr(0, text.find('\n'));
    return s.size() > 200 ? s.substr(0, 200) + "..." : s;
}

// The bytes a base64 data URI holds, without decoding it.
std::size_t DataUriLength(const std::string& uri) {
    std::size_t comma = uri.find(',');
    if (comma == std::string::npos) return 0;
    std::size_t chars = uri.size() - comma - 1, pad = 0;
    while (pad < 2 && chars > pad && uri[uri.size() - 1 - pad] == '=') ++pad;
    // Four characters hold three bytes and each = takes one away: "TWE=" gives 3 - 1 = 2.
    // Unpadded, the three characters "TWE" give 0 + 2 = 2 as well.
    return chars / 4 * 3 + (chars % 4 ? chars % 4 - 1 : 0) - (chars % 4 ? 0 : pad);
}

// When the reader refused the file, says which buffer is at fault and how, in
// place of its message (which names an outside file as missing and quotes a
// data URI whole).
std::string DiagnoseBuffers(const std::uint8_t* data, std::size_t size, bool binary, const std::string& folder) {
    std::string_view json(reinterpret_cast<const char*>(data), size);
    std::size_t binLength = 0;
    bool hasBin = false;
    if (binary) {
        // A GLB has a 12-byte header and then chunks, each with a 4-byte length, a 4-byte type and
        // its data. The JSON chunk comes first, so its length is at byte 12 and its text at byte
        // 20. A file too short for this gives no diagnosis, and ImportGltf falls back to the
        // reader's message.
        if (size < 20) return "";
        std::uint32_t jsonLength = 0;
        std::memcpy(&jsonLength, data + 12, 4);
        if (jsonLength > size - 20) return "";
        json = json.substr(20, jsonLength);
        std::size_t bin = 20 + static_cast<std::size_t>(jsonLength);
        // With 100 bytes of JSON, the BIN chunk's length is at byte 120 and its data at 128. The
        // length is cut to what the file really holds, so a truncated file shows up as a chunk
        // shorter than declared.
        if (size >= bin + 8) {
            std::uint32_t length = 0;
            std::memcpy(&length, data + bin, 4);
            hasBin = true;
            binLength = std::min<std::size_t>(length, size - bin - 8);
        }
    }
    // The last argument turns exceptions off; text that does not parse gives a discarded value,
    // which is not an object.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object() || !doc.contains("buffers") || !doc["buffers"].is_array()) return "";
    const nlohmann::json& buffers = doc["buffers"];
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const nlohmann::json& b = buffers[i];
        if (!b.is_object() || !b.contains("byteLength") || !b["byteLength"].is_number_unsigned()) continue;
        const auto declared = b["byteLength"].get<std::uint64_t>();
        const std::string at = "buffers[" + std::to_string(i) + "]";
        std::size_t actual = 0;
        std::string what;
        if (b.contains("uri") && b["uri"].is_string()) {
            const std::string uri = b["uri"].get<std::string>();
            if (uri.rfind("data:", 0) == 0) {
                actual = DataUriLength(uri);
                what = "its data URI";
            } else {
                const std::string path = Tidy(tinygltf::dlib::urldecode(uri));
                if (!InsideResources(path)) return at + ".uri: \"" + uri + "\" leads outside the resources folder";
                auto bytes = Resources::LoadBytes(folder + path);
                if (!bytes) return at + ".uri: no resource \"" + folder + path + "\"";
                actual = bytes->size();
                what = "\"" + folder + path + "\"";
            }
        } else if (binary && i == 0) {
            // Only the first buffer of a GLB may leave out its URI and mean the BIN chunk.
            if (!hasBin) return at + ": no BIN chunk in the file";
            actual = binLength;
            what = "the BIN chunk";
        } else {
            continue;
        }
        if (actual < declared)
            return at + ": " + what + " holds " + std::to_string(actual) + " bytes, shorter than its byteLength of " +
                   std::to_string(declared);
        // A surplus in the BIN chunk is normal, as chunks are padded to a multiple of 4: 61
        // declared bytes sit in a chunk of 64.
        if (actual != declared && what != "the BIN chunk")
            return at + ": " + what + " holds " + std::to_string(actual) + " bytes, not its byteLength of " +
                   std::to_string(declared);
    }
    return "";
}

// The reader's message without the base64 it may quote.
std::string WithoutDataUris(std::string text) {
    for (std::size_t at = text.find("data:"); at != std::string::npos; at = text.find("data:", at + 1)) {
        std::size_t comma = text.find(',', at), end = text.find_first_of(" \n\"'", at);
        // A comma beyond the next space, line break or quote belongs to other text, so that match
        // is left alone. Otherwise the part after the comma goes: "data:x;base64,AAAA" becomes
        // "data:x;base64,...".
        if (comma != std::string::npos && (end == std::string::npos || comma < end))
            text.replace(comma + 1, (end == std::string::npos ? text.size() : end) - comma - 1, "...");
    }
    return text;
}

// The reader takes a count or offset that is not a whole number from 0 up
// (a negative byteOffset) as absent, and would read from the buffer's start.
// The file's JSON is looked at first so such a field is named, not guessed.
std::string FirstNegativeCount(const std::uint8_t* data, std::size_t size, bool binary) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (binary) {
        if (size < 20) return {};
        std::uint32_t length = 0;
        std::memcpy(&length, data + 12, 4);
        // The size check above keeps size - 20 from wrapping. Data that does not start with a JSON
        // chunk counts as no finding.
        if (std::memcmp(data + 16, "JSON", 4) != 0 || length > size - 20) return {};
        text = std::string_view(reinterpret_cast<const char*>(data) + 20, length);
    }
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return {};
    struct Counts {
        const char* list;
        std::array<const char*, 4> fields; // unused places are null
    };
    // Places not filled in become null, and the loop over the fields stops at the first one.
    static constexpr Counts kFields[] = {{"accessors", {"bufferView", "byteOffset", "count"}},
                                         {"bufferViews", {"buffer", "byteOffset", "byteLength", "byteStride"}},
                                         {"buffers", {"byteLength"}}};
    for (const auto& [list, fields] : kFields) {
        const auto it = doc.find(list);
        if (it == doc.end() || !it->is_array()) continue;
        for (std::size_t i = 0; i < it->size(); ++i) {
            const auto& entry = (*it)[i];
            if (!entry.is_object()) continue;
            for (const char* field : fields) {
                if (!field) break;
                const auto f = entry.find(field);
                // The parser marks a whole number from 0 up as unsigned, so -4, 2.5 and a quoted
                // "8" are all caught, while an absent field passes. The message reads like
                // "accessors[2].byteOffset: -4 is not a whole number from 0 up".
                if (f != entry.end() && !f->is_number_unsigned())
                    return std::string(list) + "[" + std::to_string(i) + "]." + field + ": " + f->dump() +
                           " is not a whole number from 0 up";
            }
        }
    }
    return {};
}

} // namespace

// Imports one file from memory. `folder` must be empty or end in a slash, and `binary` must tell
// GLB from JSON. result.mesh is never null: on an error it is returned without geometry, because
// the arrays are handed to it only after the steps that can fail. result.materials may then hold
// those read before the failure, so callers must look at `error` first.
GltfResult ImportGltf(const std::uint8_t* data, std::size_t size, bool binary, const std::string& meshName,
                      const std::string& folder) {
    GltfResult result;
    result.mesh = std::make_shared<Mesh>(meshName);
    tinygltf::TinyGLTF loader;
    ImageBytes dataUriImages;
    loader.SetImageLoader(KeepImageBytes, &dataUriImages);
    loader.SetFsCallbacks({ResourceExists, SamePath, ReadResource, NoWrite, nullptr});
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    // The reader takes the size as an unsigned int; a larger one would be cut down by the cast and
    // only part of the file read.
    if (size > std::numeric_limits<unsigned int>::max()) {
        result.error = "file: too large";
        return result;
    }
    if (binary)
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned int>(size), folder);
    else
        ok = loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(data),
                                        static_cast<unsigned int>(size), folder);
    if (ok) {
        // This must come before Builder reads any accessor, since a load that succeeded does not
        // rule such fields out.
        if (std::string negative = FirstNegativeCount(data, size, binary); !negative.empty()) {
            result.error = negative;
            return result;
        }
    }
    if (!ok) {
        std::string buffer = DiagnoseBuffers(data, size, binary, folder);
        // Data URIs are shortened before the message is cut to 200 characters, or a quoted buffer
        // could use up the whole length.
        result.error = !buffer.empty() ? buffer
                       : "file: " + (err.empty() ? std::string("not a glTF 2.0 file") : FirstLine(WithoutDataUris(err)));
        return result;
    }

    Builder b{model, {}, {}, {}, {}, {}, {}, {}, false, false, false};
    bool built = true;
    // The file's default scene, else its first one, else -1 for a file without scenes.
    int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : (model.scenes.empty() ? -1 : 0);
    if (sceneIndex >= static_cast<int>(model.scenes.size())) {
        result.error = "scene: no scene " + std::to_string(sceneIndex);
        return result;
    }
    if (sceneIndex >= 0) {
        for (int n : model.scenes[static_cast<std::size_t>(sceneIndex)].nodes)
            if (!(built = b.AddNode(n, Matrix4x4(1.0f), 0))) break;
    } else if (!model.meshes.empty()) {
        // With no scene there are no placements to follow, so the first mesh is taken alone,
        // untransformed.
        built = b.AddMesh(0, Matrix4x4(1.0f));
    }
    if (!built) {
        result.error = b.fail.where + ": " + b.fail.what;
        return result;
    }
    // Reached when the scene uses no mesh, or when its primitives are all empty or of modes that
    // are skipped.
    if (b.positions.empty()) {
        result.error = "meshes: no triangles";
        return result;
    }
    MaterialReader reader{model, meshName, folder, dataUriImages, b.unused, {}, {}};
    for (std::size_t i = 0; i < b.submeshes.size(); ++i) {
        // Named by sub-mesh, not by the file's material index: the second sub-mesh of
        // "Models/crate" gets "Models/crate#1". LoadImportedMaterial takes such names apart again,
        // so the two must change together.
        auto material = reader.Read(b.submeshMaterials[i], meshName + "#" + std::to_string(i));
        if (!material) {
            result.error = reader.fail.where + ": " + reader.fail.what;
            return result;
        }
        result.materials.push_back(std::move(material));
    }
    if (!model.animations.empty()) b.unused.insert("animations");
    if (!model.cameras.empty()) b.unused.insert("cameras");
    if (!model.skins.empty()) b.unused.insert("skins");
    if (!model.lights.empty()) b.unused.insert("lights");
    for (const std::string& ext : model.extensionsUsed)
        b.unused.insert(ext);
    // The set gives a sorted list without duplicates. It is copied here, after the last insert.
    result.unused.assign(b.unused.begin(), b.unused.end());
    Mesh& mesh = *result.mesh;
    mesh.SetVertices(std::move(b.positions));
    mesh.SetNormals(std::move(b.normals));
    if (b.anyUvs) mesh.SetUVs(std::move(b.uvs));
    if (b.anyColors) mesh.SetColors(std::move(b.colors));
    mesh.SetSubMeshCount(static_cast<int>(b.submeshes.size()));
    for (std::size_t i = 0; i < b.submeshes.size(); ++i)
        mesh.SetTriangles(std::move(b.submeshes[i]), static_cast<int>(i), false);
    // With no normals in the file, each vertex has only the (0, 1, 0) filler, so real ones are
    // computed once the vertices and triangles are in place.
    if (!b.anyNormals) mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    return result;
}

namespace {

struct MeshFile {
    std::vector<std::uint8_t> bytes;
    bool binary = true;
    std::string folder;
};

// A .glb is preferred over a .gltf of the same name, and `binary` records which was found. Returns
// nothing when neither exists.
std::optional<MeshFile> FindMeshFile(const std::string& name) {
    MeshFile file;
    auto bytes = Resources::LoadBytes(name, {".glb"});
    if (!bytes) {
        file.binary = false;
        bytes = Resources::LoadBytes(name, {".gltf"});
    }
    if (!bytes) return std::nullopt;
    file.bytes.assign(bytes->begin(), bytes->end());
    // The part up to and including the last slash: "Models/crate" gives "Models/" and "crate"
    // gives an empty folder. Names of outside buffers and pictures are looked up relative to it.
    file.folder = name.substr(0, name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    return file;
}

} // namespace

// Built-in primitive names are matched first, so a resource file with such a name is not looked
// for. Null means that no file was found; a damaged file is logged and gives an empty mesh
// instead, so callers can tell the two apart.
std::shared_ptr<Mesh> LoadMeshResource(const std::string& name) {
    static const std::pair<const char*, PrimitiveType> kPrimitives[] = {
        {"Primitives/Cube", PrimitiveType::Cube},         {"Primitives/Sphere", PrimitiveType::Sphere},
        {"Primitives/Capsule", PrimitiveType::Capsule},   {"Primitives/Cylinder", PrimitiveType::Cylinder},
        {"Primitives/Plane", PrimitiveType::Plane},       {"Primitives/Quad", PrimitiveType::Quad}};
    for (const auto& [n, type] : kPrimitives)
        if (name == n) return Mesh::CreatePrimitive(type);
    std::optional<MeshFile> file = FindMeshFile(name);
    if (!file) return nullptr;
    const std::string fileName = name + (file->binary ? ".glb" : ".gltf");
    GltfResult r = ImportGltf(file->bytes.data(), file->bytes.size(), file->binary, name, file->folder);
    if (!r.error.empty()) {
        // Errors starting with "file: " concern the whole file and lose that prefix of 6
        // characters; others name a place, as in "at meshes[0].primitives[1].attributes: no
        // POSITION".
        bool whole = r.error.rfind("file: ", 0) == 0;
        Log::Error("Mesh \"" + name + "\" (" + fileName + ")" + (whole ? ": " + r.error.substr(6) : " at " + r.error) +
                   "; it is drawn empty");
    } else if (!r.unused.empty()) {
        std::string list;
        for (const std::string& what : r.unused)
            list += (list.empty() ? "" : ", ") + what;
        Log::Info("Mesh \"" + name + "\" (" + fileName + "): not used here: " + list);
    }
    return r.mesh;
}

// Finds the material for a name such as "Models/crate#2", where the number is the sub-mesh's and
// not the file's material index. The whole file is imported again on each call, so two calls give
// two separate materials. A malformed name, a missing or damaged file and a number past the last
// sub-mesh all give null.
std::shared_ptr<Material> LoadImportedMaterial(const std::string& name) {
    // The last # is taken, so the mesh's own name may contain one.
    const std::size_t hash = name.rfind('#');
    if (hash == std::string::npos) return nullptr;
    const std::string index = name.substr(hash + 1);
    // One to six digits and nothing else, so stoul below cannot throw on text it can't read or a
    // number too large.
    if (index.empty() || index.size() > 6 || index.find_first_not_of("0123456789") != std::string::npos) return nullptr;
    const std::string meshName = name.substr(0, hash);
    std::optional<MeshFile> file = FindMeshFile(meshName);
    if (!file) return nullptr;
    // The mesh's own load has already said what is wrong with a damaged file.
    GltfResult r = ImportGltf(file->bytes.data(), file->bytes.size(), file->binary, meshName, file->folder);
    const std::size_t k = std::stoul(index);
    return r.error.empty() && k < r.materials.size() ? r.materials[k] : nullptr;
}

} // namespace engine
