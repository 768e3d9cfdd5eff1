// Drawing a crowd of mesh renderers headless at the game's 540 x 960: a garden
// full of shrubs and Brewlings is about this many. Reports the whole frame and
// the CPU time the render system spends culling, sorting and issuing draws.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/install/Install.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Primitive.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

bool StartGraphics(GraphicsBackend backend) {
    engine::Install();
    if (Graphics::isInitialized() && Graphics::backend() == backend) return true;
    return Graphics::Initialize({backend, 540, 960, "bench"});
}

// count renderers on a grid in view; sharedMaterials: a handful of materials
// shared by all (the batched case) or one copy per renderer (nothing batches).
void BuildCrowd(int count, bool sharedMaterials) {
    auto cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition(Vector3(0, 40, -40));
    cam->transform()->LookAt(Vector3(0, 0, 0));
    cam->AddComponent<Camera>()->SetFarClipPlane(200);
    auto sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Euler(50, -30, 0));
    sun->AddComponent<Light>()->SetShadows(LightShadows::Hard);

    std::vector<std::shared_ptr<Material>> palette;
    for (int i = 0; i < 4; ++i) {
        auto m = std::make_shared<Material>("Standard");
        m->SetColor(Color(0.3f + 0.2f * i, 0.8f - 0.15f * i, 0.5f, 1));
        palette.push_back(m);
    }
    int side = 1;
    while (side * side < count)
        ++side;
    for (int i = 0; i < count; ++i) {
        auto go = CreatePrimitive(i % 2 ? PrimitiveType::Sphere : PrimitiveType::Cube);
        go->transform()->SetPosition(
            Vector3((i % side - side / 2) * 1.2f, 0.5f, (i / side - side / 2) * 1.2f));
        auto r = go->GetComponent<MeshRenderer>();
        r->SetSharedMaterial(palette[static_cast<size_t>(i) % palette.size()]);
        if (!sharedMaterials) r->material();
    }
}

void Run(benchmark::State& state, GraphicsBackend backend) {
    if (!StartGraphics(backend)) {
        state.SkipWithError("no headless GL");
        return;
    }
    World& world = World::Get();
    world.Reset();
    world.SetFixedFrameDelta(1.0f / 60.0f);
    QualitySettings::SetQualityLevel(static_cast<int>(state.range(1)));
    BuildCrowd(2000, state.range(0) != 0);
    world.Step(3); // compile shaders, upload meshes
    double submit = 0;
    int frames = 0;
    for (auto _ : state) {
        world.Step();
        submit += RenderSystem::Get().lastFrameStats().submitMilliseconds;
        ++frames;
    }
    const auto& s = RenderSystem::Get().lastFrameStats();
    state.counters["submit_ms"] = submit / frames;
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["visible"] = s.visibleRenderers;
    world.Reset();
    QualitySettings::SetQualityLevel(0);
}

// The whole frame through Mesa's software renderer: its vertex and pixel work
// runs on the CPU too, so this is far slower than any phone GPU.
void BM_DrawRenderers(benchmark::State& state) {
    Run(state, GraphicsBackend::Headless);
}
// The render system's own CPU work (walking, culling, sorting, batching and
// issuing the draws) with a device that does nothing with them.
void BM_SubmitOnly(benchmark::State& state) {
    Run(state, GraphicsBackend::Null);
}

// Args: shared materials (1) or a copy each (0); quality level.
BENCHMARK(BM_DrawRenderers)
    ->ArgNames({"shared", "quality"})
    ->Args({1, 0})
    ->Args({1, 2})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SubmitOnly)
    ->ArgNames({"shared", "quality"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
