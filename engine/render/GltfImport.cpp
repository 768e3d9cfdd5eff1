#include "engine/render/GltfImport.h"

#include <fstream>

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
#include <cmath>
#include <functional>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/math/Quat.h"
#include "engine/render/Mesh.h"
#include "engine/serial/Resources.h"

namespace engine {
namespace {

// More than any stand-in or phone asset needs; a count beyond it is damage.
constexpr std::size_t kMaxElements = std::size_t{1} << 24;
constexpr int kMaxNodeDepth = 64;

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
    if (count == 0) return true;
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()))
        return bad("an accessor without a buffer view");
    const tinygltf::BufferView& bv = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (bv.buffer < 0 || bv.buffer >= static_cast<int>(m.buffers.size())) return bad("a buffer view without a buffer");
    const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(bv.buffer)].data;
    std::size_t elementSize = static_cast<std::size_t>(comps) * static_cast<std::size_t>(compSize);
    std::size_t stride = bv.byteStride ? bv.byteStride : elementSize;
    if (stride < elementSize) return bad("a byte stride smaller than one element");
    std::size_t viewEnd = 0, first = 0, span = 0, end = 0;
    if (__builtin_add_overflow(bv.byteOffset, bv.byteLength, &viewEnd) || viewEnd > data.size())
        return bad("a buffer view beyond its buffer");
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
                std::memcpy(&f, p, 4);
                v = f;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = a.normalized ? *p / 255.0f : *p; break;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto s = static_cast<std::int8_t>(*p);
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
            default: return bad("an unknown component type");
            }
            if (!std::isfinite(v)) return bad("a value that is not finite");
            out[i * static_cast<std::size_t>(want) + static_cast<std::size_t>(c)] = v;
        }
    }
    return true;
}

bool ReadIndices(const tinygltf::Model& m, int index, std::size_t vertexCount, std::vector<int>& out,
                 const std::string& where, Fail& fail) {
    if (index < 0) { // not indexed: every three vertices are a triangle
        out.resize(vertexCount - vertexCount % 3);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int>(i);
        return true;
    }
    const tinygltf::Accessor* a =
        index < static_cast<int>(m.accessors.size()) ? &m.accessors[static_cast<std::size_t>(index)] : nullptr;
    if (a && a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        fail = {where, "indices that are not unsigned integers"};
        return false;
    }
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
        if (raw[i] < 0 || raw[i] >= static_cast<float>(vertexCount)) {
            fail = {where, "an index beyond the vertices (" + std::to_string(static_cast<long long>(raw[i])) + ")"};
            return false;
        }
        out[i] = static_cast<int>(raw[i]);
    }
    return true;
}

Matrix4x4 NodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Matrix4x4 m(1.0f);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(n.matrix[static_cast<std::size_t>(c * 4 + r)]);
        return m;
    }
    Vector3 t(0.0f), s(1.0f);
    Quaternion q(1.0f, 0.0f, 0.0f, 0.0f);
    if (n.translation.size() == 3) t = Vector3(n.translation[0], n.translation[1], n.translation[2]);
    if (n.scale.size() == 3) s = Vector3(n.scale[0], n.scale[1], n.scale[2]);
    if (n.rotation.size() == 4)
        q = glm::normalize(Quaternion(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    return glm::translate(Matrix4x4(1.0f), t) * glm::mat4_cast(q) * glm::scale(Matrix4x4(1.0f), s);
}

struct Builder {
    const tinygltf::Model& model;
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::vector<int>> submeshes;
    bool anyNormals = false, anyUvs = false, anyColors = false;
    Fail fail;

    bool AddMesh(int meshIndex, const Matrix4x4& transform) {
        const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(meshIndex)];
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = mesh.primitives[p];
            std::string where = "meshes[" + std::to_string(meshIndex) + "].primitives[" + std::to_string(p) + "]";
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
            std::vector<float> pos, nrm, uv, col;
            std::size_t count = 0;
            if (!ReadFloats(model, posIndex, 3, pos, where + ".attributes.POSITION", fail, &count)) return false;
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
            bool rgb = colorIndex >= 0 && colorIndex < static_cast<int>(model.accessors.size()) &&
                       model.accessors[static_cast<std::size_t>(colorIndex)].type == TINYGLTF_TYPE_VEC3;
            if (!readSame("COLOR_0", 4, col)) return false;
            std::vector<int> indices;
            if (!ReadIndices(model, prim.indices, count, indices, where + ".indices", fail)) return false;
            if (positions.size() + count > kMaxElements) {
                fail = {where, "too many vertices"};
                return false;
            }

            int base = static_cast<int>(positions.size());
            for (std::size_t i = 0; i < count; ++i) {
                Vector4 w = transform * Vector4(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1.0f);
                positions.emplace_back(-w.x, w.y, w.z);
                Vector3 n(0.0f, 1.0f, 0.0f);
                if (!nrm.empty()) {
                    Vector3 t = normalMatrix * Vector3(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]);
                    float len = glm::length(t);
                    n = len > 1e-12f ? Vector3(-t.x, t.y, t.z) / len : n;
                }
                normals.push_back(n);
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
            for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
                tris[i] = base + indices[i];
                tris[i + 1] = base + (flip ? indices[i + 2] : indices[i + 1]);
                tris[i + 2] = base + (flip ? indices[i + 1] : indices[i + 2]);
            }
            submeshes.push_back(std::move(tris));
        }
        return true;
    }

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

bool IgnoreImages(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                  void*) {
    return true; // pictures come from materials, not from the mesh file
}

// External buffers come from inside the resources folder only.
bool InsideResources(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}
std::string Tidy(const std::string& path) { return path.rfind("./", 0) == 0 ? path.substr(2) : path; }
bool ResourceExists(const std::string& path, void*) {
    return InsideResources(Tidy(path)) && Resources::LoadBytes(Tidy(path)).has_value();
}
std::string SamePath(const std::string& path, void*) { return path; }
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

std::string FirstLine(const std::string& text) {
    std::string s = text.substr(0, text.find('\n'));
    return s.size() > 200 ? s.substr(0, 200) + "..." : s;
}

} // namespace

GltfResult ImportGltf(const std::uint8_t* data, std::size_t size, bool binary, const std::string& meshName,
                      const std::string& folder) {
    GltfResult result;
    result.mesh = std::make_shared<Mesh>(meshName);
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(IgnoreImages, nullptr);
    loader.SetFsCallbacks({ResourceExists, SamePath, ReadResource, NoWrite, nullptr});
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    if (size > std::numeric_limits<unsigned int>::max()) {
        result.error = "file: too large";
        return result;
    }
    if (binary)
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned int>(size), folder);
    else
        ok = loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(data),
                                        static_cast<unsigned int>(size), folder);
    if (!ok) {
        result.error = "file: " + (err.empty() ? std::string("not a glTF 2.0 file") : FirstLine(err));
        return result;
    }

    Builder b{model, {}, {}, {}, {}, {}};
    bool built = true;
    int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : (model.scenes.empty() ? -1 : 0);
    if (sceneIndex >= static_cast<int>(model.scenes.size())) {
        result.error = "scene: no scene " + std::to_string(sceneIndex);
        return result;
    }
    if (sceneIndex >= 0) {
        for (int n : model.scenes[static_cast<std::size_t>(sceneIndex)].nodes)
            if (!(built = b.AddNode(n, Matrix4x4(1.0f), 0))) break;
    } else if (!model.meshes.empty()) {
        built = b.AddMesh(0, Matrix4x4(1.0f));
    }
    if (!built) {
        result.error = b.fail.where + ": " + b.fail.what;
        return result;
    }
    if (b.positions.empty()) {
        result.error = "meshes: no triangles";
        return result;
    }
    Mesh& mesh = *result.mesh;
    mesh.SetVertices(std::move(b.positions));
    mesh.SetNormals(std::move(b.normals));
    if (b.anyUvs) mesh.SetUVs(std::move(b.uvs));
    if (b.anyColors) mesh.SetColors(std::move(b.colors));
    mesh.SetSubMeshCount(static_cast<int>(b.submeshes.size()));
    for (std::size_t i = 0; i < b.submeshes.size(); ++i)
        mesh.SetTriangles(std::move(b.submeshes[i]), static_cast<int>(i), false);
    if (!b.anyNormals) mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    return result;
}

std::shared_ptr<Mesh> LoadMeshResource(const std::string& name) {
    static const std::pair<const char*, PrimitiveType> kPrimitives[] = {
        {"Primitives/Cube", PrimitiveType::Cube},         {"Primitives/Sphere", PrimitiveType::Sphere},
        {"Primitives/Capsule", PrimitiveType::Capsule},   {"Primitives/Cylinder", PrimitiveType::Cylinder},
        {"Primitives/Plane", PrimitiveType::Plane},       {"Primitives/Quad", PrimitiveType::Quad}};
    for (const auto& [n, type] : kPrimitives)
        if (name == n) return Mesh::CreatePrimitive(type);
    bool binary = true;
    auto bytes = Resources::LoadBytes(name, {".glb"});
    if (!bytes) {
        binary = false;
        bytes = Resources::LoadBytes(name, {".gltf"});
    }
    if (!bytes) return nullptr;
    std::string folder = name.substr(0, name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    GltfResult r = ImportGltf(bytes->data(), bytes->size(), binary, name, folder);
    if (!r.error.empty()) {
        bool whole = r.error.rfind("file: ", 0) == 0;
        Log::Error("Mesh \"" + name + "\" (" + name + (binary ? ".glb" : ".gltf") + ")" +
                   (whole ? ": " + r.error.substr(6) : " at " + r.error) + "; it is drawn empty");
    }
    return r.mesh;
}

} // namespace engine
