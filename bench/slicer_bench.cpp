// Cutting a 10,000-triangle mesh in two: the half-mesh computation on its own
// (goal: under 5 ms), and a whole cut with its two new objects, colliders and
// bodies, one physics step included so the convex hulls get built.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Quat.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "tools/Sliceable.h"
#include "tools/Slicer.h"
#include "tools/SlicesMetadata.h"

using namespace engine;

namespace {

// A UV sphere of 50 rings by 100 segments: 10,000 triangles with smooth normals
// and a UV seam.
std::shared_ptr<Mesh> DenseSphere() {
    const int rings = 50, segments = 100;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float theta = 3.14159265f * r / rings, phi = 6.2831853f * s / segments;
            const Vector3 dir(std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi));
            v.push_back(dir * 0.5f);
            n.push_back(dir);
            uv.emplace_back(float(s) / segments, float(r) / rings);
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * (segments + 1) + s, c = a + segments + 1;
            t.insert(t.end(), {a, a + 1, c + 1, a, c + 1, c});
        }
    auto mesh = std::make_shared<Mesh>("DenseSphere");
    mesh->SetVertices(v);
    mesh->SetTriangles(t);
    mesh->SetNormals(n);
    mesh->SetUVs(uv);
    return mesh;
}

const Plane kCut(Normalized(Vector3(1, 0.3f, 0.2f)), 0.05f);

void BM_HalfMeshes(benchmark::State& state) {
    auto mesh = DenseSphere();
    for (auto _ : state) {
        SlicesMetadata m(kCut, mesh, true, false, false, false);
        auto pos = m.PositiveSideMesh();
        auto neg = m.NegativeSideMesh();
        benchmark::DoNotOptimize(pos->vertexCount() + neg->vertexCount());
    }
    state.counters["triangles"] = static_cast<double>(mesh->triangleCount());
}
BENCHMARK(BM_HalfMeshes)->Unit(benchmark::kMillisecond);

void BM_SliceObject(benchmark::State& state) {
    World::Get().Reset();
    auto source = GameObject::Create("Source");
    source->AddComponent<MeshFilter>()->SetSharedMesh(DenseSphere());
    source->AddComponent<MeshRenderer>();
    source->AddComponent<Sliceable>();
    for (auto _ : state) {
        auto pieces = Slicer::Slice(kCut, source);
        Physics::Simulate(0.02f);
        for (auto& piece : pieces)
            DestroyImmediate(piece);
    }
    World::Get().Reset();
}
BENCHMARK(BM_SliceObject)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
