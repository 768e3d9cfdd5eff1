// Physics steps while 500 bodies fall onto a floor and settle: the worst a
// minigame's pile of pieces asks of the 3D world.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/install/Install.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

constexpr int kBodies = 500;

// Alternating spheres and boxes in a grid `side` wide, layer above layer, so
// they land on each other: a side of 23 gives one layer, 16 two, 8 a pile eight high.
void BuildPile(int side) {
    auto floor = GameObject::Create("Floor");
    floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(Vector3(60, 1, 60));
    const float spacing = 1.2f;
    for (int i = 0; i < kBodies; ++i) {
        int layer = i / (side * side);
        int x = i % side, z = (i / side) % side;
        auto go = GameObject::Create("Piece");
        go->transform()->SetPosition(Vector3((x - side / 2) * spacing + 0.05f * layer, 0.6f + layer * 1.2f,
                                             (z - side / 2) * spacing));
        if (i % 2)
            go->AddComponent<BoxCollider>()->SetSize(Vector3(0.8f));
        else
            go->AddComponent<SphereCollider>()->SetRadius(0.4f);
        go->AddComponent<Rigidbody>();
    }
}

// Times each step of the first four simulated seconds, fall and settling both.
void BM_PhysicsSettle(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int steps = 200;
    double totalMs = 0, worstMs = 0;
    std::int64_t measured = 0;
    engine::Install();
    for (auto _ : state) {
        state.PauseTiming();
        World::Get().Reset();
        Physics::autoSimulation = false;
        BuildPile(side);
        Physics::SyncTransforms();
        state.ResumeTiming();
        for (int s = 0; s < steps; ++s) {
            auto t0 = std::chrono::steady_clock::now();
            Physics::Simulate(0.02f);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            totalMs += ms;
            worstMs = std::max(worstMs, ms);
            ++measured;
        }
    }
    state.counters["ms_per_step"] = totalMs / static_cast<double>(measured);
    state.counters["worst_step_ms"] = worstMs;
    World::Get().Reset();
}
BENCHMARK(BM_PhysicsSettle)->ArgName("side")->Arg(23)->Arg(16)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
