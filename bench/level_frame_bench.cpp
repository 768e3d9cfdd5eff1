// One frame of the heaviest shipped level in the game scene while its
// cauldron is at its busiest: the level made as the game flow makes it, its
// liquid holding floating bodies (copies of the shipped drop-ins, with their
// splash trails), and the wand stirring them (shrinking them and blending the
// colour every physics step). Drawing is left out: no graphics device is
// opened. Goal: under 2 ms a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/install/Install.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "bench/GameBenchWorld.h"
#include "framework/GameManager.h"
#include "framework/GameTypes.h"
#include "framework/Preloader.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "minigames/Liquid.h"
#include "minigames/MoveSpoon.h"
#include "minigames/WaterBouancy.h"

using namespace engine;

namespace {

// The shipped level that adds the most ingredients.
Level* HeaviestLevel() {
    Level* best = nullptr;
    int most = -1;
    for (auto& entry : LevelAssets::Instance()->levels) {
        Level* level = entry.Get();
        if (!level || level->isBrewlingMergeLevel) continue;
        int count = 0;
        for (const auto& g : level->ingredientGroups) count += g.ingredientsToAddCount;
        if (count > most) {
            most = count;
            best = level;
        }
    }
    return best;
}

void BM_LevelFrame(benchmark::State& state) {
    GameBenchWorld world("level");
    Resources::RegisterSceneTemplates();
    Screen::SetResolution(540, 960);
    // The game scene, through the preloader, as the game boots.
    SceneManager::LoadSceneImmediate(0);
    for (int i = 0; i < 400 && SceneManager::GetActiveScene()->buildIndex() != 1; ++i) World::Get().Step();
    World::Get().Step(2);

    Level* heaviest = HeaviestLevel();
    auto gm = GameManager::Instance();
    if (!heaviest || !gm) {
        state.SkipWithError("no shipped level or no game manager");
        return;
    }
    gm->LoadLevel(Instantiate(*heaviest->gameObject()));
    gm->StartLevel();
    World::Get().Step(60);
    auto level = Level::current;
    auto* drop = LevelAssets::GetIngredient("FrogEgg");
    if (!level || !level->liquid || !level->wand || !drop) {
        state.SkipWithError("the level has no liquid or wand");
        return;
    }
    // Floating bodies in the liquid, as drop-ins leave them.
    const int bodies = static_cast<int>(state.range(0));
    const Vector3 centre = level->liquid->transform()->position();
    for (int i = 0; i < bodies; ++i) {
        const float a = 6.2831853f * i / bodies, r = 0.4f + 2.0f * (i % 5) / 5.0f;
        auto go = Instantiate(*drop);
        go->SetActive(true);
        go->transform()->SetPosition(centre + Vector3(r * std::cos(a), 0.4f + 0.2f * (i % 3), r * std::sin(a)));
        auto body = go->GetComponent<Rigidbody>();
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        if (auto floats = go->GetComponent<WaterBouancy>()) floats->SetEnabled(true);
        MoveSpoon::objectsInCauldron.push_back(go);
    }
    World::Get().Step(120); // the bodies settle into the liquid: the frame measured is the floating one
    level->wand->gameObject()->SetActive(true);
    level->wand->StartStir(nullptr);
    const Vector3 onScreen = Camera::main() ? Camera::main()->WorldToScreenPoint(centre) : Vector3(270, 480, 0);
    Input::QueueMouseButton(0, true, {onScreen.x, onScreen.y});
    World::Get().Step();
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const float a = 0.3f * static_cast<float>(frame++);
        Input::QueueMouseMove({onScreen.x + 40 * std::cos(a), onScreen.y + 40 * std::sin(a)});
        // Keeps the stir going however long the bench runs.
        if (level->wand->progress > 0.9f) level->wand->progress = 0.1f;
        state.ResumeTiming();
        World::Get().Step();
    }
    state.counters["floating"] = bodies;
    Input::QueueReleaseAll();
    MoveSpoon::ClearRegistry();
    Preloader::didPreload = false;
}

} // namespace

BENCHMARK(BM_LevelFrame)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
