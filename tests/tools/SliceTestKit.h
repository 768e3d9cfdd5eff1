/*
 * Builds small meshes and objects to cut, and measures the results. IsClosed tells whether a
 * surface has holes, and SignedVolume gives the space it encloses, so together they show that a
 * cut was capped and lost nothing. Both read only positions and triangles, so normals and UVs need
 * checks of their own.
 */
#pragma once
// Meshes and checks shared by the slicing suites.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace slice_test {

inline std::shared_ptr<engine::Mesh> Cube() {
    return engine::Mesh::BuildPrimitive(engine::PrimitiveType::Cube);
}

// A flat grid of quads in x-z facing up, centred on the origin, 1 unit per quad.
inline std::shared_ptr<engine::Mesh> Grid(int quadsX, int quadsZ) {
    std::vector<engine::Vector3> v, n;
    std::vector<engine::Vector2> uv;
    std::vector<int> t;
    for (int z = 0; z <= quadsZ; ++z)
        for (int x = 0; x <= quadsX; ++x) {
            v.emplace_back(x - quadsX * 0.5f, 0.0f, z - quadsZ * 0.5f);
            n.emplace_back(0, 1, 0);
            uv.emplace_back(float(x) / quadsX, float(z) / quadsZ);
        }
    for (int z = 0; z < quadsZ; ++z)
        for (int x = 0; x < quadsX; ++x) {
            // A row holds quadsX + 1 vertices, so c lies straight behind a. In a 2 by 1 grid the
            // second quad has a = 1, b = 2, c = 4 and d = 5. The order a, c, b runs clockwise seen
            // from above, which makes the face point up.
            int a = z * (quadsX + 1) + x, b = a + 1, c = a + quadsX + 1, d = c + 1;
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    auto mesh = std::make_shared<engine::Mesh>("Grid");
    mesh->SetVertices(v);
    mesh->SetTriangles(t);
    mesh->SetNormals(n);
    mesh->SetUVs(uv);
    return mesh;
}

// Every edge, matched by position to within 1e-4, is used once in each direction.
inline bool IsClosed(const engine::Mesh& mesh) {
    // Hard edges store several vertices at one place, each with its own normal. Rounded positions
    // let them match where indices would not.
    auto key = [](const engine::Vector3& p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    using Key = decltype(key(engine::Vector3(0.0f)));
    std::map<std::pair<Key, Key>, int> edges;
    const auto& v = mesh.vertices();
    const auto t = mesh.triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            Key a = key(v[size_t(t[i + k])]), b = key(v[size_t(t[i + (k + 1) % 3])]);
            // Skipping these also means that a mesh of nothing but collapsed triangles leaves the
            // map empty and counts as open.
            if (a == b) continue; // a degenerate sliver edge
            edges[{a, b}] += 1;
        }
    if (edges.empty()) return false;
    for (auto& [e, count] : edges) {
        // Counts are compared, so an edge where two sheets meet may be used twice one way if it is
        // also used twice back.
        auto back = edges.find({e.second, e.first});
        if (back == edges.end() || back->second != count) return false;
    }
    return true;
}

// Signed: positive when the faces wind the engine's way (clockwise seen from outside).
inline float SignedVolume(const engine::Mesh& mesh) {
    const auto& v = mesh.vertices();
    const auto t = mesh.triangles();
    double sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        sum += glm::dot(v[size_t(t[i])], glm::cross(v[size_t(t[i + 1])], v[size_t(t[i + 2])]));
    return float(sum / 6.0);
}

// A null mesh is passed on as it is, which gives an object with a filter but nothing to cut.
inline engine::Ref<engine::GameObject> MeshObject(const std::string& name,
                                                  std::shared_ptr<engine::Mesh> mesh) {
    auto go = engine::GameObject::Create(name);
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    go->AddComponent<engine::MeshRenderer>();
    return go;
}

// The object must have a MeshFilter, as the result of the lookup is used unchecked.
inline std::shared_ptr<engine::Mesh> MeshOf(const engine::Ref<engine::GameObject>& go) {
    return go->GetComponent<engine::MeshFilter>()->sharedMesh();
}

} // namespace slice_test
