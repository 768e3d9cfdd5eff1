#pragma once
// A road's runs of the game executable on one data folder, and the saved
// Brewlings a garden road starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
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
    // The pictures a road took can be kept (KeepPictures); the screen checks
    // of those it did not look at are looked at here.
    ~Road() {
        ExpectScreenChecks(work, name);
        KeepPictures(work, name);
        std::filesystem::remove_all(work);
    }

    std::vector<std::string> Args(const std::vector<std::string>& extra, const std::string& script) const {
        // Only the frames pictured are drawn: the software renderer is most of a run's time.
        std::vector<std::string> args{"--headless", "--ad-seconds", "0", "--data-dir", data, "--check-screens",
                                      "--draw-pictures-only"};
        if (!script.empty()) {
            args.push_back("--input");
            args.push_back(std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/roads/" + script);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    int Run(const std::vector<std::string>& extra, const std::string& script) {
        return app_run::RunApp(Args(extra, script), &errors, work);
    }
    // The wait status of a run with extra environment entries ("NAME=value").
    int RunWaitStatus(const std::vector<std::string>& extra, const std::string& script,
                      const std::vector<std::string>& env) {
        return app_run::RunAppWaitStatus(Args(extra, script), &errors, work, env);
    }
    engine::ImageRGBA Picture(const std::string& file, const std::string& laidOver = "") {
        auto img = engine::ReadPng(work + "/" + file);
        EXPECT_TRUE(img) << name << ": no picture " << file;
        ExpectScreenCheck(work, file, name, laidOver);
        return img ? *img : engine::ImageRGBA{};
    }
    // A shaded object (a lit body, not a flat panel) passes with a smaller share of pixels
    // within a wider tolerance.
    void Expect(const engine::ImageRGBA& img, const std::string& step, const Region& r, double share = 0.8,
                int tolerance = 24) {
        if (img.pixels.empty()) return;
        const std::string wrong = CheckRegion(img, r, share, tolerance);
        EXPECT_EQ(wrong, "") << name << ", " << step;
    }
};

// A minigame's hint on its picture: light lettering between the level's title card and the advert
// banner, wherever the hint stands. A picture without one shows next to none of that colour there.
inline void ExpectHintShows(Road& road, const std::string& file, const std::string& minigame) {
    const auto img = road.Picture(file);
    if (img.pixels.empty()) return;
    constexpr std::array<int, 3> kLettering{244, 235, 217};
    int lettering = 0;
    for (int y = 210; y < std::min(805, img.height); ++y)
        for (int x = 0; x < img.width; ++x) {
            const auto c = PixelAt(img, x, y);
            bool near = true;
            for (int k = 0; k < 3; ++k) near = near && std::abs(c[k] - kLettering[k]) <= 16;
            lettering += near;
        }
    EXPECT_GE(lettering, 400) << road.name << ", " << minigame << ": its hint shows on " << file;
}

// A store with the level to play selected and a known stock of crystals, so a
// level's own +10 shows as a difference.
inline void PrepareStore(Road& road, int levelIdx, int crystals) {
    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
    store.SetInt("PlayerData:selectedLevelIdx", levelIdx);
    store.SetInt("PlayerData:manaCrystals", crystals);
    ASSERT_TRUE(store.Save());
    store.Close();
}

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

// What the roads read back: colours, clock ticks and the saved world.
// The screens' own colours.
inline constexpr std::array<int, 3> kPurple{91, 60, 136};
inline constexpr std::array<int, 3> kNight{43, 30, 58};
inline constexpr std::array<int, 3> kOrange{224, 138, 46};
inline constexpr std::array<int, 3> kGreen{63, 158, 90};
inline constexpr std::array<int, 3> kBanner{53, 53, 66};
inline constexpr std::array<int, 3> kMeadow{124, 199, 96};
inline constexpr int kShrubCell = 1; // the saved cell type of a shrub

// Ticks of 100 ns since 0001-01-01, the saved form of a wall-clock time.
inline constexpr long long kTicksPerSecond = 10'000'000;
inline long long TicksOf(int year, int month, int day, int h, int m, int s) {
    // Days from 0001-01-01 to the date, proleptic Gregorian.
    auto daysFromCivil = [](int y, unsigned mo, unsigned d) {
        y -= mo <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<int>(doe) - 719468; // days since 1970-01-01
    };
    const long long days = daysFromCivil(year, month, day) - daysFromCivil(1, 1, 1);
    return (days * 86400 + h * 3600 + m * 60 + s) * kTicksPerSecond;
}


inline constexpr const char* kFinishedWorkPrefix = "PlayerData:gardenGridChange:";

// The first world's records of work finished since its text was last written
// whole, laid over that text as the next start lays them: a cell, a Brewling,
// a decoration by its cell, the stock; each piece of
// work's row holds some of each, and rows of earlier builds one.
inline void LayFinishedWork(const engine::KeyValueStore& store, nlohmann::json& world, const std::string& what) {
    const std::string prefix = kFinishedWorkPrefix;
    auto samePlace = [](const nlohmann::json& a, const nlohmann::json& b) {
        return a.value("x", 0) == b.value("x", 0) && a.value("y", 0) == b.value("y", 0);
    };
    std::vector<std::pair<std::string, std::string>> records;
    for (const auto& key : store.KeysStartingWith(prefix)) {
        const std::string name = key.substr(prefix.size()), text = store.GetString(key, "");
        if (name.rfind("work:", 0) != 0) {
            records.emplace_back(key, text);
            continue;
        }
        const auto row = nlohmann::json::parse(text, nullptr, false);
        EXPECT_TRUE(row.is_object()) << what << ": " << key << " does not read";
        if (!row.is_object()) continue;
        auto at = [](const nlohmann::json& p) { return std::to_string(p.value("x", 0)) + "," + std::to_string(p.value("y", 0)); };
        for (const auto& c : row.value("cells", nlohmann::json::array()))
            records.emplace_back(prefix + "cell:" + at(c["gridPosition"]), c.dump());
        for (const auto& b : row.value("brewlings", nlohmann::json::array()))
            records.emplace_back(prefix + "brewling:" + std::to_string(b.value("brewlingId", 0)), b.dump());
        for (const auto& i : row.value("inventory", nlohmann::json::array()))
            records.emplace_back(prefix + "inventory", i.dump());
        for (const auto& d : row.value("decorations", nlohmann::json::array()))
            records.emplace_back(prefix + "decoration:" + at(d["pos"]), d.dump());
    }
    for (const auto& [key, text] : records) {
        const std::string name = key.substr(prefix.size());
        if (name == "base") continue;
        if (name.rfind("brewling:", 0) == 0) {
            const int id = std::stoi(name.substr(9));
            auto& list = world["brewlings"];
            auto it = std::find_if(list.begin(), list.end(),
                                   [id](const nlohmann::json& b) { return b["brewlingId"] == id; });
            if (it != list.end()) {
                *it = nlohmann::json::parse(text);
            } else {
                list.push_back(nlohmann::json::parse(text));
            }
            continue;
        }
        const auto record = nlohmann::json::parse(text, nullptr, false);
        if (name == "inventory") {
            world["inventory"] = record;
        } else if (name.rfind("cell:", 0) == 0) {
            bool laid = false;
            for (auto& column : world["grid"])
                for (auto& c : column["column"])
                    if (samePlace(c["gridPosition"], record["gridPosition"])) c = record, laid = true;
            EXPECT_TRUE(laid) << what << ": " << key << " names no cell of the world";
        } else if (name.rfind("decoration:", 0) == 0) {
            auto& list = world["decorations"];
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const nlohmann::json& d) { return samePlace(d["pos"], record["pos"]); });
            if (it != list.end())
                *it = record;
            else
                list.push_back(record);
        } else {
            ADD_FAILURE() << what << ": an unknown record " << key;
        }
    }
}

// The first world as its saved record: its text, with the records of finished
// work laid over it unless only the text is asked for.
inline nlohmann::json SavedWorld(const Road& road, const std::string& step, bool textOnly = false) {
    engine::KeyValueStore store;
    std::optional<std::string> text;
    if (store.Open(road.data + "/savedata.db") && store.HasKey("PlayerData:gardenGrid"))
        text = store.GetString("PlayerData:gardenGrid");
    EXPECT_TRUE(text) << road.name << ", " << step << ": no saved world";
    auto world = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    EXPECT_TRUE(world.is_object()) << road.name << ", " << step << ": the saved world is not JSON";
    if (!world.is_object()) return nlohmann::json::object();
    if (!textOnly) LayFinishedWork(store, world, road.name + ", " + step);
    return world;
}

inline const nlohmann::json* CellAt(const nlohmann::json& world, int x, int y) {
    for (const auto& column : world["grid"])
        for (const auto& c : column["column"])
            if (c["gridPosition"]["x"] == x && c["gridPosition"]["y"] == y) return &c;
    return nullptr;
}

inline std::map<int, float> StaminaById(const nlohmann::json& world) {
    std::map<int, float> out;
    for (const auto& b : world["brewlings"]) out[b["brewlingId"].get<int>()] = b["stamina"].get<float>();
    return out;
}

inline int CellsOfType(const nlohmann::json& world, int type) {
    int n = 0;
    for (const auto& column : world["grid"])
        for (const auto& c : column["column"]) n += c["cellType"].get<int>() == type;
    return n;
}

// Work under way in a saved world: the cell, its worker, and how far it is.
struct WorkUnderWay {
    int x, y, worker, cellType;
    long long start, end;
    float progress;
    std::string site; // the site's own record
};
inline std::vector<WorkUnderWay> Working(const nlohmann::json& world) {
    std::vector<WorkUnderWay> out;
    for (const auto& column : world["grid"])
        for (const auto& c : column["column"])
            if (c["isExecuting"].get<bool>())
                out.push_back({c["gridPosition"]["x"], c["gridPosition"]["y"], c["executingBrewlingId"],
                               c["cellType"], c["executeStartTick"], c["executeEndTick"], c["savedProgress"], c["data"]});
    return out;
}

// A prepared data folder: a saved text read as JSON, edited and saved again;
// a saved whole number (-1 when there is none).
inline void EditSaved(Road& road, const std::string& key, const std::function<void(nlohmann::json&)>& edit) {
    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
    auto value = nlohmann::json::parse(store.GetString(key, "{}"), nullptr, false);
    ASSERT_TRUE(value.is_object()) << road.name << ": " << key << " is not JSON";
    edit(value);
    store.SetString(key, value.dump());
    ASSERT_TRUE(store.Save());
    store.Close();
}
inline int SavedInt(const Road& road, const std::string& key) {
    engine::KeyValueStore store;
    if (!store.Open(road.data + "/savedata.db")) return -1;
    const int value = store.GetInt(key, -1);
    store.Close();
    return value;
}

// A cell of a world being prepared, or null.
inline nlohmann::json* MutableCell(nlohmann::json& world, int x, int y) {
    for (auto& column : world["grid"])
        for (auto& c : column["column"])
            if (c["gridPosition"]["x"] == x && c["gridPosition"]["y"] == y) return &c;
    return nullptr;
}

// A site's own record, read from its cell's data (empty when it has none).
inline nlohmann::json SiteRecord(const nlohmann::json& world, int x, int y) {
    const auto* cell = CellAt(world, x, y);
    if (!cell) return nlohmann::json::object();
    auto record = nlohmann::json::parse((*cell)["data"].get<std::string>(), nullptr, false);
    return record.is_object() ? record : nlohmann::json::object();
}

// The saved camera looks at a ground point (world units from the grid's
// corner) from `back` units along the garden shot's 45-degree view: a
// script's taps are placed for that pose.
inline void LookAt(nlohmann::json& world, float x, float z, float back = 24.0f) {
    const auto& o = world["worldOffset"];
    const float along = back * std::sqrt(0.5f);
    world["hasCameraPos"] = true;
    world["cameraPos"] = {{"x", o["x"].get<float>() + x}, {"y", o["y"]}, {"z", o["z"].get<float>() + z}};
    world["cameraOffset"] = {{"x", 0}, {"y", along}, {"z", -along}};
}

} // namespace app_run
