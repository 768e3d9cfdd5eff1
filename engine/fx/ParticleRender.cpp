// Particles drawn as camera-facing quads. Each system becomes one mesh a frame:
// four corners per particle, all at the particle's centre, with the corner's
// offset carried in the tangent; the shader pushes the corners apart in view
// space, so the quads face whichever camera draws them.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/fx/internal/ParticleSimulation.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine::fx_detail {
namespace {

// Made on the first request, then shared by the systems that set no material.
std::shared_ptr<Material> DefaultMaterial() {
    static std::shared_ptr<Material> material;
    if (!material) material = std::make_shared<Material>("Particles/Billboard");
    return material;
}

// What one system keeps between frames. quads is the particle count the triangles were last built
// for; -1 means none yet, so the first fill builds them.
struct Batch {
    std::shared_ptr<Mesh> mesh;
    int quads = -1;
    std::vector<Vector3> positions;
    std::vector<Vector4> corners;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
};

std::unordered_map<int, Batch>& Batches() {
    static std::unordered_map<int, Batch> batches;
    return batches;
}

// Rewrites the vertices on each call but the triangles only when the particle count changes, since
// they depend on nothing else.
void Fill(const ParticleSystem& ps, Batch& b) {
    const auto& list = ps.particles();
    int n = static_cast<int>(list.size());
    b.positions.resize(static_cast<size_t>(n) * 4);
    b.corners.resize(b.positions.size());
    b.uvs.resize(b.positions.size());
    b.colors.resize(b.positions.size());
    static const Vector2 kCorner[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    static const Vector2 kUv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    Vector3 lo(1e30f), hi(-1e30f);
    float biggest = 0;
    for (int i = 0; i < n; ++i) {
        const Particle& p = list[static_cast<size_t>(i)];
        float half = p.size * 0.5f;
        biggest = std::max(biggest, half);
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        for (int k = 0; k < 4; ++k) {
            size_t v = static_cast<size_t>(i) * 4 + static_cast<size_t>(k);
            b.positions[v] = p.position;
            // A particle of size 3 gets offsets of 1.5 either way, (-1.5, -1.5) for its first
            // corner.
            b.corners[v] = Vector4(kCorner[k] * half, 0.0f, 0.0f);
            b.uvs[v] = kUv[k];
            b.colors[v] = p.color;
        }
    }
    Mesh& mesh = *b.mesh;
    if (n != b.quads) {
        // The triangles must never point past the vertices, whichever way the count moves.
        std::vector<int> indices(static_cast<size_t>(n) * 6);
        for (int i = 0; i < n; ++i) {
            // Both triangles share the diagonal from corner 0 to corner 2; particle 1 gets 4, 5, 6
            // and 4, 6, 7.
            int base = i * 4;
            int* t = &indices[static_cast<size_t>(i) * 6];
            t[0] = base;
            t[1] = base + 1;
            t[2] = base + 2;
            t[3] = base;
            t[4] = base + 2;
            t[5] = base + 3;
        }
        // When shrinking, the shorter triangle list goes in while the old vertices are still
        // there; when growing, the new vertices go in first. From 3 quads to 1, vertices first
        // would leave indices up to 11 pointing into 4 vertices.
        if (n < b.quads) mesh.SetTriangles(indices, 0, false);
        mesh.SetVertices(b.positions);
        if (n > b.quads) mesh.SetTriangles(indices, 0, false);
        b.quads = n;
    } else {
        mesh.SetVertices(b.positions);
    }
    mesh.SetTangents(b.corners);
    mesh.SetUVs(b.uvs);
    mesh.SetColors(b.colors);
    // The vertices sit at the centres, so the box is widened by the largest half size: centres
    // from x 2 to 5 with a half size of 1 give 1 to 6. With no particles lo and hi still hold
    // their starting extremes, so the bounds are left alone.
    if (n > 0) mesh.SetBounds(Bounds::FromMinMax(lo - Vector3(biggest), hi + Vector3(biggest)));
}

} // namespace

// Meshes are kept by instance id, so a system refills its own from frame to frame.
void QueueParticleDraws(const std::vector<ParticleSystem*>& systems) {
    auto& batches = Batches();
    if (!Graphics::isInitialized() || Graphics::backend() == GraphicsBackend::Null) {
        batches.clear();
        return;
    }
    std::unordered_set<int> seen;
    for (ParticleSystem* ps : systems) {
        if (ps->canvasSpace || ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
        int id = ps->GetInstanceID();
        seen.insert(id);
        Batch& b = batches[id];
        if (!b.mesh) b.mesh = std::make_shared<Mesh>("Particles");
        Fill(*ps, b);
        GameObject* go = ps->owner();
        // Local particles are stored relative to the emitter and need its matrix; world ones are
        // already in place.
        Matrix4x4 m = ps->main.simulationSpace == ParticleSystemSimulationSpace::Local
                          ? go->transformPtr()->localToWorldMatrix()
                          : Matrix4x4(1.0f);
        auto material = ps->renderer.material ? ps->renderer.material : DefaultMaterial();
        Graphics::DrawMesh(b.mesh, m, material, go->layer());
    }
    // Systems that went away or have nothing to show give their meshes back.
    for (auto it = batches.begin(); it != batches.end();)
        it = seen.count(it->first) ? std::next(it) : batches.erase(it);
}

// Leaves out untouched when the mesh has no vertices, so the caller can try another source.
bool SampleMeshVertex(const engine::Mesh& mesh, RandomStream& random, Vector3& out) {
    const auto& v = mesh.vertices();
    if (v.empty()) return false;
    out = v[static_cast<size_t>(random.Range(0, static_cast<int>(v.size())))];
    return true;
}

} // namespace engine::fx_detail
