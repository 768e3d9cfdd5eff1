// Replays of the game's roads: the real executable, headless, driven by a
// script from tests/app/scripts/roads, then checked through what it saved and
// the pictures it took. A failing check names its road and step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Png.h"
#include "tests/app/AppRun.h"

namespace {
using app_run::CheckRegion;
using app_run::Region;

// The screens' own colours.
constexpr std::array<int, 3> kPurple{91, 60, 136};
constexpr std::array<int, 3> kNight{43, 30, 58};
constexpr std::array<int, 3> kOrange{224, 138, 46};
constexpr std::array<int, 3> kGreen{63, 158, 90};
constexpr std::array<int, 3> kBanner{53, 53, 66};

// One replay: a fresh working folder with the data folder inside it.
struct Road {
    std::string name, work, data, errors;
    explicit Road(std::string roadName) : name(std::move(roadName)) {
        work = app_run::TempPath("road-" + name);
        data = work + "/data";
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(data);
    }
    ~Road() { std::filesystem::remove_all(work); }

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

// Ticks of 100 ns since 0001-01-01, the saved form of a wall-clock time.
constexpr long long kTicksPerSecond = 10'000'000;
long long TicksOf(int year, int month, int day, int h, int m, int s) {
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

} // namespace

// The preloader's bar, then the main panel, and the garden's start-up pass:
// the current world is saved, stamped with the run's wall clock.
TEST(Replay, StartUpShowsThePreloaderThenTheMainPanelAndSavesTheGarden) {
    Road road("startup");
    ASSERT_EQ(road.Run({"--clock", "2026-06-01 12:00:00"}, "startup.txt"), 0) << road.errors;

    auto pre = road.Picture("preloader.png");
    road.Expect(pre, "preloader background", {20, 40, 520, 260, kPurple});
    road.Expect(pre, "preloader bar filled on the left", {76, 570, 120, 590, kOrange});
    road.Expect(pre, "preloader bar empty on the right", {420, 570, 465, 590, kNight});

    auto main = road.Picture("main.png");
    road.Expect(main, "main panel: Play", {130, 470, 410, 550, kGreen});
    road.Expect(main, "main panel: Levels", {130, 600, 410, 660, kNight});
    road.Expect(main, "main panel background", {20, 300, 520, 440, kPurple});
    road.Expect(main, "the advert banner strip", {0, 820, 540, 860, kBanner});

    const auto world = app_run::SavedString(road.data, "PlayerData:gardenGrid");
    ASSERT_TRUE(world) << "startup: the garden's start-up pass saved no world";
    const auto parsed = nlohmann::json::parse(*world, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << "startup: the saved world is not JSON";
    EXPECT_GT(parsed.value("width", 0), 0);
    EXPECT_GT(parsed.value("height", 0), 0);
    const long long stamp = parsed.value("lastUpdateTick", 0LL);
    const long long start = TicksOf(2026, 6, 1, 12, 0, 0);
    EXPECT_GE(stamp, start) << "startup: caught up to the run's wall clock";
    EXPECT_LE(stamp, start + 10 * kTicksPerSecond);
}

// Each menu is reached by a tap and left again by a tap.
TEST(Replay, MenusOpenByTouchAndEachCanBeLeft) {
    Road road("menus");
    ASSERT_EQ(road.Run({"--developer"}, "menus.txt"), 0) << road.errors;

    auto settings = road.Picture("settings.png");
    road.Expect(settings, "settings: the card over the main panel", {60, 680, 480, 740, std::array<int, 3>{244, 235, 217}});
    road.Expect(settings, "settings: the panel behind it dimmed", {5, 300, 35, 600, std::array<int, 3>{36, 24, 54}});
    auto levels = road.Picture("levels.png");
    road.Expect(levels, "level list: first level tile", {25, 185, 60, 215, kPurple});
    road.Expect(levels, "level list: its background", {20, 580, 520, 660, kNight});
    auto debug = road.Picture("debug.png");
    road.Expect(debug, "debug menu: its column over the panel", {15, 380, 100, 390, std::array<int, 3>{39, 33, 48}});
    auto back = road.Picture("main-again.png");
    road.Expect(back, "back on the main panel: Play", {300, 470, 410, 550, kGreen});
    road.Expect(back, "the debug menu collapsed", {15, 380, 100, 390, kPurple});
}

// A database that is not one: the game starts from defaults with a log line,
// and the damaged file is kept aside for whoever looks into it.
TEST(Replay, ADamagedSavedDatabaseIsKeptAsideAndTheGameStarts) {
    Road road("damaged-db");
    {
        std::ofstream(road.data + "/savedata.db") << "this is no database at all, only text";
    }
    ASSERT_EQ(road.Run({"--frames", "240", "--screenshot", road.work + "/main.png"}, ""), 0) << road.errors;
    EXPECT_NE(road.errors.find("is unreadable; moved it to"), std::string::npos) << "damaged-db: " << road.errors;
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(road.data))
        if (entry.path().filename().string().rfind("savedata.db.bad-", 0) == 0) {
            ++aside;
            EXPECT_EQ(app_run::ReadFile(entry.path().string()), "this is no database at all, only text");
        }
    EXPECT_EQ(aside, 1) << "damaged-db: the damaged file kept aside once";
    EXPECT_TRUE(app_run::SavedString(road.data, "PlayerData:gardenGrid")) << "damaged-db: a fresh store was made";
    auto main = road.Picture("main.png");
    road.Expect(main, "main panel after the damaged store: Play", {130, 470, 410, 550, kGreen});
}

// A saved world that does not read as one: a log line, the original kept
// under its own key, and a world the garden can use saved in its place.
TEST(Replay, ADamagedSavedWorldIsKeptAsideAndReplaced) {
    Road road("damaged-world");
    const std::string damaged = "{\"width\": 12, \"grid\": [ this is cut off";
    {
        engine::KeyValueStore store;
        ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
        store.SetString("PlayerData:gardenGrid", damaged);
        ASSERT_TRUE(store.Save());
        store.Close();
    }
    ASSERT_EQ(road.Run({"--frames", "240"}, ""), 0) << road.errors;
    EXPECT_NE(road.errors.find("does not read as a world"), std::string::npos) << "damaged-world: " << road.errors;
    EXPECT_EQ(app_run::SavedString(road.data, "PlayerData:gardenGridDamaged"), damaged);
    const auto world = app_run::SavedString(road.data, "PlayerData:gardenGrid");
    ASSERT_TRUE(world);
    EXPECT_FALSE(nlohmann::json::parse(*world, nullptr, false).is_discarded())
        << "damaged-world: a usable world replaces it";
}
