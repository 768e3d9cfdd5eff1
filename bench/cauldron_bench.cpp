// One frame of a brewing level while the cauldron is at its busiest: the
// shipped drop-in ingredients floating in the liquid, a splash that follows
// them all, the liquid easing its height and the wand stirring (shrinking the
// pieces and blending the colour every physics step). Drawing is left out: no
// camera draws. Goal: under 2 ms a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/install/Install.h"
#include "engine/math/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/GameTypes.h"
#include "level/LevelAssets.h"
#include "bench/GameBenchWorld.h"
#include "level/Level.h"
#include "minigames/Liquid.h"
#include "minigames/MoveSpoon.h"
#include "minigames/VertexMeshAtPositions.h"
#include "minigames/WaterBouancy.h"
#include "minigames/WaterPfx.h"

using namespace engine;

namespace {

struct Cauldron {
    Ref<Camera> cam;
    Ref<MoveSpoon> spoon;
    Ref<Liquid> liquid;
    Ref<Level> level;
};

Cauldron Build(int pieces) {
    Cauldron c;
    Screen::SetResolution(1080, 1920);
    auto camObject = GameObject::Create("Main Camera");
    camObject->transform()->SetPosition({0, 40, 0});
    camObject->transform()->SetRotation(Euler(90, 0, 0));
    c.cam = camObject->AddComponent<Camera>();
    c.cam->SetEnabled(false);

    auto surface = GameObject::Create("Liquid");
    surface->SetActive(false);
    surface->SetLayer(LayerMask::NameToLayer("NoCollision"));
    surface->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>("Brew/Liquid"));
    auto box = surface->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetCenter({0, -0.5f, 0});
    c.liquid = surface->AddComponent<Liquid>();
    c.liquid->waterLevelMin = c.liquid->waterLevelMax = 0;
    surface->SetActive(true);
    c.liquid->AddVolume(0.5f);
    // The level in play holds the liquid; its object stays off, so it builds nothing of its own.
    auto levelObject = GameObject::Create("Level");
    levelObject->SetActive(false);
    c.level = levelObject->AddComponent<Level>();
    c.level->liquid = c.liquid;
    Level::current = c.level;

    std::vector<Ref<Transform>> floating;
    auto* tpl = LevelAssets::GetIngredient("FrogEgg");
    for (int i = 0; i < pieces; ++i) {
        const float a = 6.2831853f * i / pieces, r = 0.5f + 2.2f * (i % 5) / 5.0f;
        auto go = Instantiate(*tpl);
        go->transform()->SetPosition({r * std::cos(a), 0.5f + 0.2f * (i % 3), r * std::sin(a)});
        auto body = go->GetComponent<Rigidbody>();
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        go->GetComponent<WaterBouancy>()->SetEnabled(true);
        MoveSpoon::objectsInCauldron.push_back(go);
        floating.push_back(go->transform());
    }
    auto splash = GameObject::Create("WaterPfxMultiPos");
    splash->AddComponent<VertexMeshAtPositions>();
    auto emitter = GameObject::Create("Emitter");
    emitter->transform()->SetParent(splash->transform(), false);
    auto ps = emitter->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = MinMaxFloat(40.0f);
    auto multi = splash->AddComponent<WaterPfxMultiPos>();
    multi->pfx = {ps};
    multi->Init(0, floating);

    auto wand = GameObject::Create("Wand");
    wand->transform()->SetPosition({0, 0, 0});
    wand->AddComponent<Rigidbody>()->SetIsKinematic(true);
    c.spoon = wand->AddComponent<MoveSpoon>();
    c.spoon->liquidTransform = surface->transform();
    c.spoon->cam = c.cam;
    // Settle the pieces into the liquid first: the frame measured is the floating one.
    World::Get().Step(120);
    // A stir that never finishes: the bench drags in small circles.
    c.spoon->StartStir(nullptr);
    return c;
}

void BM_CauldronFrame(benchmark::State& state) {
    GameBenchWorld world("cauldron");
    const int pieces = static_cast<int>(state.range(0));
    Cauldron c = Build(pieces);
    Input::QueueMouseButton(0, true, {540, 960});
    World::Get().Step();
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const float a = 0.3f * static_cast<float>(frame++);
        Input::QueueMouseMove({540 + 60 * std::cos(a), 960 + 60 * std::sin(a)});
        // Keeps the stir going however long the bench runs.
        if (c.spoon->progress > 0.9f) c.spoon->progress = 0.1f;
        state.ResumeTiming();
        World::Get().Step();
    }
    state.counters["floating"] = pieces;
    Input::QueueReleaseAll();
    MoveSpoon::ClearRegistry();
    Level::current = {};
}

} // namespace

BENCHMARK(BM_CauldronFrame)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
