// Physics steps while 500 bodies fall onto a floor and settle: the worst a
// minigame's pile of pieces asks of the 3D world; and what a garden's tens of
// thousands of static colliders cost, hidden and as they arrive.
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

Ref<GameObject> Floor(float topY) {
    auto go = GameObject::Create("Floor");
    go->transform()->SetPosition(Vector3(0, topY - 0.5f, 0));
    go->AddComponent<BoxCollider>()->SetSize(Vector3(60, 1, 60));
    return go;
}

Ref<Rigidbody> Ball(const Vector3& at) {
    auto go = GameObject::Create("Ball");
    go->transform()->SetPosition(at);
    go->AddComponent<SphereCollider>()->SetRadius(0.4f);
    return go->AddComponent<Rigidbody>();
}

// Alternating spheres and boxes in a grid `side` wide, layer above layer, so
// they land on each other: a side of 23 gives one layer, 16 two, 8 a pile eight high.
void BuildPile(int side) {
    Floor(0.0f);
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

// Static site colliders on a square grid of cells a unit apart, each touching
// its neighbours as a garden's do, every third a trigger; under `parent`.
void BuildSites(Transform* parent, int count, int firstCell, int side) {
    for (int i = firstCell; i < firstCell + count; ++i) {
        auto go = GameObject::Create("Site");
        if (parent) go->transform()->SetParent(parent->owner()->transform(), false);
        go->transform()->SetPosition(Vector3(static_cast<float>(i % side), 0.5f, static_cast<float>(i / side)));
        auto box = go->AddComponent<BoxCollider>();
        box->SetSize(Vector3(1.0f));
        if (i % 3 == 0) box->SetIsTrigger(true);
    }
}

double StepMs() {
    auto t0 = std::chrono::steady_clock::now();
    Physics::Simulate(0.02f);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A menu frame while a big garden sits built but hidden: a rigidbody enters
// the world in one frame and leaves it in the next.
void BM_StructureChangeWithHiddenStatics(benchmark::State& state) {
    const int hidden = static_cast<int>(state.range(0));
    engine::Install();
    World::Get().Reset();
    Physics::autoSimulation = false;
    auto garden = GameObject::Create("Garden");
    BuildSites(garden->transformPtr(), hidden, 0, 256);
    Physics::Simulate(0.02f);
    garden->SetActive(false);
    Physics::Simulate(0.02f);
    Floor(-20.0f);
    auto ball = Ball(Vector3(0, 5, -10));
    GameObject* mover = ball->owner();
    double totalMs = 0, worstMs = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        mover->SetActive(!mover->activeSelf());
        const double ms = StepMs();
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        ++frames;
    }
    state.counters["ms_per_frame"] = totalMs / static_cast<double>(frames);
    state.counters["worst_frame_ms"] = worstMs;
    World::Get().Reset();
}
BENCHMARK(BM_StructureChangeWithHiddenStatics)->ArgName("hidden")->Arg(40000)->Iterations(200)->Unit(benchmark::kMillisecond);

// `arriving` static site colliders appear in one frame beside `present` ones
// while a few bodies move about: the two steps that take them in.
void BM_StaticArrivals(benchmark::State& state) {
    const int present = static_cast<int>(state.range(0)), arriving = static_cast<int>(state.range(1));
    engine::Install();
    double firstMs = 0, secondMs = 0;
    std::int64_t rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        World::Get().Reset();
        Physics::autoSimulation = false;
        BuildSites(nullptr, present, 0, 256);
        for (int i = 0; i < 8; ++i) Ball(Vector3(static_cast<float>(i * 30), 3.0f, static_cast<float>(i * 20)));
        for (int s = 0; s < 3; ++s) Physics::Simulate(0.02f);
        BuildSites(nullptr, arriving, present, 256);
        state.ResumeTiming();
        firstMs += StepMs();
        secondMs += StepMs();
        ++rounds;
    }
    state.counters["first_step_ms"] = firstMs / static_cast<double>(rounds);
    state.counters["second_step_ms"] = secondMs / static_cast<double>(rounds);
    World::Get().Reset();
}
BENCHMARK(BM_StaticArrivals)
    ->ArgNames({"present", "arriving"})
    ->Args({0, 2000})
    ->Args({38000, 2000})
    ->Args({0, 38000})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
