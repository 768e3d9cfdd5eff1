// Twenty effects of a thousand live particles each, the worst a busy level
// shows at once: simulated alone, then simulated and drawn through the
// headless renderer.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/install/Install.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

using namespace engine;

namespace {

constexpr int kSystems = 20;
constexpr int kParticles = 1000;

// Builds the same scene for both benchmarks, with each system already filled, so that their
// difference comes from drawing.
std::vector<Ref<ParticleSystem>> BuildScene() {
    std::vector<Ref<ParticleSystem>> systems;
    for (int i = 0; i < kSystems; ++i) {
        auto go = GameObject::Create("Fx");
        // Lays the systems out in five columns and four rows, 3 units apart and centred on the
        // origin. For i = 7 the column is 2 and the row 1, giving (0, -1.5, 0).
        go->transform()->SetPosition(
            Vector3(static_cast<float>(i % 5) * 3.0f - 6.0f, static_cast<float>(i / 5) * 3.0f - 4.5f, 0));
        go->transform()->SetEulerAngles(Vector3(-90, 0, 0));
        auto ps = go->AddComponent<ParticleSystem>();
        // Fixed seeds make runs repeatable, and i + 1 gives each system its own.
        ps->useAutoRandomSeed = false;
        ps->randomSeed = i + 1;
        ps->main.maxParticles = kParticles;
        ps->main.startLifetime = MinMaxFloat(1.5f, 2.5f);
        ps->main.startSpeed = MinMaxFloat(1.0f, 3.0f);
        ps->main.startSize = MinMaxFloat(0.05f, 0.2f);
        ps->main.startColor = MinMaxGradient(Color(1, 0.6f, 0.2f, 1), Color(0.4f, 0.2f, 1, 1));
        ps->main.gravityModifier = 0.3f;
        // Lifetimes average 2 seconds, so this rate alone would sustain about 4000 particles, four
        // times the cap. Expired ones are therefore replaced quickly.
        ps->emission.rateOverTime = 2000.0f; // held at the cap
        ps->colorOverLifetime.enabled = true;
        ps->colorOverLifetime.color = Gradient::Blend(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
        ps->sizeOverLifetime.enabled = true;
        ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0.2f);
        // Fills the system at once; the emission rate alone would take half a second to reach
        // 1000.
        ps->Emit(kParticles);
        systems.push_back(ps);
    }
    return systems;
}

// Shared body of both benchmarks. The draw flag decides whether a renderer and a camera exist; the
// simulation settings are the same either way.
void Run(benchmark::State& state, bool draw) {
    engine::Install();
    World& world = World::Get();
    world.Reset();
    world.SetFixedFrameDelta(1.0f / 60.0f);
    if (draw) {
        Graphics::Initialize({GraphicsBackend::Headless, 540, 960, "bench"});
        auto cam = GameObject::Create("Camera");
        cam->transform()->SetPosition(Vector3(0, 0, -15));
        cam->AddComponent<Camera>();
    }
    auto systems = BuildScene();
    // Half a simulated second passes untimed, so the particles' ages have begun to spread before
    // measuring.
    world.Step(30);
    int live = 0;
    for (auto _ : state) {
        world.Step();
        // Restarts each frame, so the counter shows the last frame's total, at most 20 x 1000 =
        // 20000.
        live = 0;
        for (auto& ps : systems)
            live += ps->particleCount();
        benchmark::DoNotOptimize(live);
    }
    state.counters["particles"] = live;
    // The world is emptied while the renderer still exists, and only then is the renderer shut
    // down.
    world.Reset();
    if (draw) Graphics::Shutdown();
}

void BM_ParticlesSimulate(benchmark::State& state) {
    Run(state, false);
}
void BM_ParticlesSimulateAndDraw(benchmark::State& state) {
    Run(state, true);
}

BENCHMARK(BM_ParticlesSimulate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticlesSimulateAndDraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
