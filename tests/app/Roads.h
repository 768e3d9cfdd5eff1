#pragma once
// A road's runs of the game executable on one data folder, and the saved
// Brewlings a garden road starts with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Png.h"
#include "tests/app/AppRun.h"

namespace app_run {

// One replay: a fresh working folder with the data folder inside it.
struct Road {
    std::string name, work, data, errors;
    explicit Road(std::string roadName) : name(std::move(roadName)) {
        work = app_run::TempPath("road-" + name);
        data = work + "/data";
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(data);
    }
    // The pictures a road took can be kept (KeepPictures).
    ~Road() {
        KeepPictures(work, name);
        std::filesystem::remove_all(work);
    }

    int Run(std::vector<std::string> extra, const std::string& script) {
        std::vector<std::string> args{"--headless", "--ad-seconds", "0", "--data-dir", data};
        if (!script.empty()) {
            args.push_back("--input");
            args.push_back(std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/roads/" + script);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return app_run::RunApp(args, &errors, work);
    }
    engine::ImageRGBA Picture(const std::string& file) {
        auto img = engine::ReadPng(work + "/" + file);
        EXPECT_TRUE(img) << name << ": no picture " << file;
        return img ? *img : engine::ImageRGBA{};
    }
    void Expect(const engine::ImageRGBA& img, const std::string& step, const Region& r) {
        if (img.pixels.empty()) return;
        const std::string wrong = CheckRegion(img, r);
        EXPECT_EQ(wrong, "") << name << ", " << step;
    }
};

// A saved Brewling placed in the first world: its id, body, cell and stamina.
struct Worker {
    int id;
    std::string body;
    int x, y;
    float stamina;
};

// The start-up pass of a first run seeds and saves the first world; then the
// workers are saved as the player's Brewlings and placed on their cells, and
// the garden button is unlocked (the second level is selected).
inline void SeedWorkers(Road& road, const std::vector<Worker>& workers, const std::string& clock) {
    ASSERT_EQ(road.Run({"--frames", "200", "--clock", clock}, ""), 0) << road.errors;
    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
    auto grid = nlohmann::json::parse(store.GetString("PlayerData:gardenGrid"), nullptr, false);
    ASSERT_TRUE(grid.is_object()) << road.name << ": the start-up pass saved no world";
    nlohmann::json saved = nlohmann::json::array(), placed = nlohmann::json::array();
    for (const Worker& w : workers) {
        saved.push_back({{"brewlingId", w.id},
                         {"firstName", "Pip"},
                         {"contributions", {{{"contributionType", 0}, {"bodyId", {{"name", w.body}}}}}}});
        placed.push_back({{"brewlingId", w.id}, {"position", {{"x", w.x}, {"y", w.y}}}, {"stamina", w.stamina}});
    }
    grid["brewlings"] = placed;
    store.SetString("PlayerData:gardenGrid", grid.dump());
    store.SetString("PlayerData:savedBrewlings", nlohmann::json{{"brewlings", saved}}.dump());
    store.SetInt("PlayerData:selectedLevelIdx", 1);
    ASSERT_TRUE(store.Save());
    store.Close();
}

} // namespace app_run
