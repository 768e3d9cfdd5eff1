#pragma once
// The shipped game booted headless at 540 x 960 for a benchmark: a saved
// collection of Brewlings (none placed, no portraits yet) with the garden
// button unlocked, the game's classes and scenes, adverts that close at once,
// Mesa's software renderer and fixed 60 Hz frames.
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/install/Install.h"
#include "engine/platform/PlatformOptions.h"
#include "engine/render/Graphics.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/AdOverlay.h"
#include "framework/GameTypes.h"

namespace bench_game {

// A fresh data folder holding `brewlings` saved Brewlings, ids 1 and up.
inline void SaveCollection(const std::string& dataDir, int brewlings) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    engine::KeyValueStore store;
    store.Open(dataDir + "/savedata.db");
    nlohmann::json saved = nlohmann::json::array();
    const char* bodies[] = {"Body_Blob", "Body_Bunny", "Body_Drake", "Body_Sprout"};
    for (int i = 1; i <= brewlings; ++i)
        saved.push_back({{"brewlingId", i},
                         {"firstName", "Pip"},
                         {"contributions", {{{"contributionType", 0}, {"bodyId", {{"name", bodies[i % 4]}}}}}}});
    store.SetString("PlayerData:savedBrewlings", nlohmann::json{{"brewlings", saved}}.dump());
    store.SetInt("PlayerData:selectedLevelIdx", 1);
    store.Save();
    store.Close();
}

// Everything but loading the first scene, which the caller times.
inline void Start(const std::string& dataDir) {
    engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
    engine::Install(RegisterGameTypes);
    engine::Resources::RegisterSceneTemplates();
    engine::CanvasAdPresenter::Install();
    std::string error;
    engine::ApplyPlatformOptions(std::vector<std::string>{"--ad-seconds", "0"}, &error);
    engine::Application::SetPlaying(true);
    engine::Application::SetPersistentDataPath(dataDir);
    engine::WallClock::Set(engine::DateTime::FromDate(2026, 12, 18, 12));
    engine::GraphicsOptions options;
    options.backend = engine::GraphicsBackend::Headless;
    engine::Graphics::Initialize(options);
    engine::World::Get().SetFixedFrameDelta(1.0f / 60.0f);
}

// The game quit and its world, store and device let go; the data folder removed.
inline void Stop(const std::string& dataDir) {
    engine::World::Get().SendApplicationQuit();
    engine::World::Get().Reset();
    engine::SaveStore::Close();
    engine::Graphics::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

// A benchmark program's main over the booted game: its benchmarks, then Stop.
inline int RunBenchmarks(int argc, char** argv, const std::string& dataDir) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Stop(dataDir);
    return 0;
}

} // namespace bench_game
