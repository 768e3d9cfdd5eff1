#pragma once
// The world a game benchmark runs in: the game's classes installed, resources
// by name, fixed 60 Hz frames, and saved values in a folder of the bench's own
// (not the working folder), removed when the bench ends.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/install/Install.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/GameTypes.h"

class GameBenchWorld {
public:
    explicit GameBenchWorld(const std::string& name) {
        dir = (std::filesystem::temp_directory_path() / ("brew_bench_" + name + "XXXXXX")).string();
        if (!mkdtemp(dir.data())) dir = std::filesystem::temp_directory_path().string();
        engine::Application::SetPersistentDataPath(dir);
        engine::Install(RegisterGameTypes);
        engine::Resources::Install();
        engine::World::Get().Reset();
        engine::World::Get().SetFixedFrameDelta(1.0f / 60.0f);
    }
    ~GameBenchWorld() {
        engine::World::Get().Reset();
        engine::SaveStore::Close();
        std::error_code ec;
        if (dir != std::filesystem::temp_directory_path().string()) std::filesystem::remove_all(dir, ec);
    }
    GameBenchWorld(const GameBenchWorld&) = delete;
    GameBenchWorld& operator=(const GameBenchWorld&) = delete;

private:
    std::string dir;
};
