// Replays of the game's roads: the real executable, headless, driven by a
// script from tests/app/scripts/roads, then checked through what it saved and
// the pictures it took. A failing check names its road and step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Png.h"
#include "tests/app/AppRun.h"
#include "tests/app/Roads.h"

namespace {
using app_run::CheckRegion;
using app_run::Region;
using app_run::Road;
using app_run::SeedWorkers;
using namespace app_run;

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
    // The developers' column lies over the main panel by design.
    auto debug = road.Picture("debug.png", "Canvas/SafeArea/DebugMenu");
    road.Expect(debug, "debug menu: its column over the panel", {15, 380, 100, 390, std::array<int, 3>{39, 33, 48}});
    auto back = road.Picture("main-again.png");
    road.Expect(back, "back on the main panel: Play", {300, 470, 410, 550, kGreen});
    road.Expect(back, "the debug menu collapsed", {15, 380, 100, 390, kPurple});
}

// A level begun from Play: its panel over the cauldron, the mission reported
// to the publisher's stand-in with the level's number; Back leaves it.
TEST(Replay, ALevelBeginsFromPlayAndItsBackButtonLeavesIt) {
    Road road("level-begun");
    ASSERT_EQ(road.Run({}, "level_begun.txt"), 0) << road.errors;
    auto level = road.Picture("level.png");
    road.Expect(level, "level: the group's title card", {45, 135, 150, 195, std::array<int, 3>{36, 24, 54}});
    road.Expect(level, "level: the cauldron in view", {130, 390, 230, 440, std::array<int, 3>{30, 41, 48}});
    road.Expect(level, "level: the backdrop beside it, over the recipe book", {10, 250, 80, 420, kPurple});
    auto left = road.Picture("level-left.png");
    road.Expect(left, "level left: the main panel's Play", {130, 470, 410, 550, kGreen});
    const std::string analytics = app_run::ReadFile(road.data + "/analytics.jsonl");
    EXPECT_NE(analytics.find("\"type\":\"missionStarted\",\"mission\":1"), std::string::npos)
        << "level-begun: the mission start reported\n" << analytics;
}

// Back from the garden, and Play pressed the moment the main panel shows while the fade still
// clears: the press is Play's, not the fade's, and the level begins.
TEST(Replay, PlayPressedWhileTheFadeFromTheGardenClearsBeginsTheLevel) {
    Road road("garden-back-quick-play");
    ASSERT_NO_FATAL_FAILURE(PrepareStore(road, 1, 0)); // a level won: the garden button shows
    ASSERT_EQ(road.Run({}, "garden_back_quick_play.txt"), 0) << road.errors;
    auto dim = road.Picture("main-dim.png");
    road.Expect(dim, "the main panel's Play shows, still dimmed by the fade", {130, 470, 410, 550,
                                                                                std::array<int, 3>{39, 96, 55}});
    auto level = road.Picture("level.png");
    road.Expect(level, "Play took: the group's title card", {45, 135, 150, 195, std::array<int, 3>{36, 24, 54}});
    road.Expect(level, "Play took: the cauldron in view", {130, 390, 230, 440, std::array<int, 3>{30, 41, 48}});
}

// The Beastiary from the main panel once a level is behind the player: its
// card with the species still to find, and its cross back to the panel.
TEST(Replay, TheBeastiaryOpensFromTheMainPanelAndItsCrossClosesIt) {
    Road road("beastiary");
    {
        engine::KeyValueStore store;
        ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
        store.SetInt("PlayerData:selectedLevelIdx", 1);
        ASSERT_TRUE(store.Save());
        store.Close();
    }
    ASSERT_EQ(road.Run({}, "beastiary.txt"), 0) << road.errors;
    auto open = road.Picture("beastiary.png");
    const std::array<int, 3> paper{244, 235, 217};
    road.Expect(open, "beastiary: its card", {10, 60, 150, 130, paper});
    road.Expect(open, "beastiary: its close cross", {470, 70, 520, 120, kOrange});
    road.Expect(open, "beastiary: a species card", {42, 262, 70, 300, kPurple});
    road.Expect(open, "beastiary: the card's foot", {20, 720, 520, 745, paper});
    auto closed = road.Picture("beastiary-closed.png");
    road.Expect(closed, "beastiary closed: the main panel's Play", {130, 470, 410, 550, kGreen});
    road.Expect(closed, "beastiary closed: the panel's background", {20, 300, 520, 440, kPurple});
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

// Time away: three Brewlings at work when the game quits; the wall clock is
// put back an hour (nothing is lost or undone), then runs on an hour past the
// last save, and the start-up pass catches the work up, each worker spending
// at most its stamina.
TEST(Replay, TimeAwayCatchesUpWorkWithinStaminaAndAClockPutBackBreaksNothing) {
    Road road("time-away");
    ASSERT_NO_FATAL_FAILURE(SeedWorkers(
        road, {{1, "Body_Blob", 3, 1, 100.0f}, {2, "Body_Bunny", 1, 3, 0.5f}, {3, "Body_Drake", 5, 3, 100.0f}},
        "2026-12-18 12:00:00"));

    // Quit with everyone at work.
    ASSERT_EQ(road.Run({"--clock", "2026-12-18 12:10:00"}, "time_away.txt"), 0) << road.errors;
    road.Expect(road.Picture("at-work.png"), "at work: the meadow", {400, 300, 530, 560, kMeadow});
    const auto quit = SavedWorld(road, "quit at work");
    const auto atWork = Working(quit);
    // Which sites they took is the garden's choice; the tired one is among them.
    ASSERT_GE(atWork.size(), 2u) << "time-away, quit at work: the Brewlings at sites of their own";
    ASSERT_TRUE(std::any_of(atWork.begin(), atWork.end(), [](const WorkUnderWay& w) { return w.worker == 2; }))
        << "time-away, quit at work: the tired Brewling at work too";
    const auto staminaAtQuit = StaminaById(quit);
    const int shrubsAtQuit = CellsOfType(quit, kShrubCell);

    // The clock put back an hour: the same work under way, as far along, the
    // same stamina; the catch-up says so once.
    ASSERT_EQ(road.Run({"--frames", "240", "--clock", "2026-12-18 11:10:00"}, ""), 0) << road.errors;
    EXPECT_NE(road.errors.find("is before the last update"), std::string::npos) << "time-away, clock put back";
    const auto back = SavedWorld(road, "clock put back");
    const auto stillAtWork = Working(back);
    ASSERT_EQ(stillAtWork.size(), atWork.size()) << "time-away, clock put back: no work dropped";
    for (size_t i = 0; i < atWork.size(); ++i) {
        EXPECT_EQ(stillAtWork[i].worker, atWork[i].worker);
        EXPECT_NEAR(stillAtWork[i].progress, atWork[i].progress, 0.01f)
            << "time-away, clock put back: the work at (" << atWork[i].x << ", " << atWork[i].y << ") kept its progress";
        EXPECT_LE(stillAtWork[i].start, TicksOf(2026, 12, 18, 11, 10, 10)) << "no work starts in the future";
    }
    EXPECT_EQ(StaminaById(back), staminaAtQuit) << "time-away, clock put back: no stamina spent or credited";
    EXPECT_EQ(CellsOfType(back, kShrubCell), shrubsAtQuit);
    EXPECT_EQ(back["inventory"], quit["inventory"]);

    // An hour past the last save: each site's work finishes if its worker's
    // stamina covers what was left, else it goes as far as the stamina does.
    ASSERT_EQ(road.Run({"--frames", "240", "--clock", "2026-12-18 12:10:00"}, ""), 0) << road.errors;
    const auto later = SavedWorld(road, "an hour later");
    const long long lastSave = back["lastUpdateTick"].get<long long>();
    auto stamina = StaminaById(later);
    int finished = 0, stopped = 0, shrubsCleared = 0;
    for (const auto& w : stillAtWork) {
        const std::string where = "time-away, an hour later: (" + std::to_string(w.x) + ", " + std::to_string(w.y) + ")";
        const float had = StaminaById(back)[w.worker];
        const float left = static_cast<float>(w.end - lastSave) / kTicksPerSecond;
        const auto* cell = CellAt(later, w.x, w.y);
        ASSERT_TRUE(cell) << where;
        EXPECT_FALSE((*cell)["isExecuting"].get<bool>()) << where << ": the work was caught up";
        if (had >= left) {
            ++finished;
            if (w.cellType == kShrubCell) {
                ++shrubsCleared;
                EXPECT_NE((*cell)["cellType"].get<int>(), w.cellType) << where << ": the shrub was cleared";
            }
            EXPECT_NEAR(stamina[w.worker], had - left, 0.05f) << where << ": the worker spent what was left";
        } else {
            ++stopped;
            EXPECT_EQ((*cell)["cellType"].get<int>(), w.cellType) << where << ": the site still stands";
            EXPECT_EQ(stamina[w.worker], 0.0f) << where << ": the worker spent all its stamina";
            const float total = static_cast<float>(w.end - w.start) / kTicksPerSecond;
            EXPECT_NEAR((*cell)["savedProgress"].get<float>(), 1.0f - (left - had) / total, 0.01f)
                << where << ": as far as the stamina went";
        }
    }
    EXPECT_EQ(finished + stopped, static_cast<int>(atWork.size()));
    EXPECT_GE(stopped, 1) << "time-away, an hour later: the tired worker stopped part-way";
    const auto& stock = later["inventory"];
    if (shrubsCleared > 0) {
        EXPECT_GT(stock["_wood"].get<int>() + stock["_rocks"].get<int>(), 0) << "time-away: the cleared shrubs paid";
    }
    const long long now = TicksOf(2026, 12, 18, 12, 10, 0);
    EXPECT_GE(later["lastUpdateTick"].get<long long>(), now);
    EXPECT_LE(later["lastUpdateTick"].get<long long>(), now + 10 * kTicksPerSecond);

    // And the garden shows again, its cleared sites still gone.
    ASSERT_EQ(road.Run({"--clock", "2026-12-18 12:11:00"}, "garden_again.txt"), 0) << road.errors;
    road.Expect(road.Picture("garden-again.png"), "garden again: the meadow", {400, 300, 530, 560, kMeadow});
    const auto again = SavedWorld(road, "garden again");
    for (const auto& w : stillAtWork) {
        const auto* before = CellAt(later, w.x, w.y);
        const auto* shown = CellAt(again, w.x, w.y);
        if (before && shown && (*before)["cellType"].get<int>() != w.cellType) {
            EXPECT_EQ((*shown)["cellType"], (*before)["cellType"]) << "time-away: cleared stays cleared";
        }
    }
    EXPECT_EQ(StaminaById(again), stamina) << "time-away, garden again: stamina is spent only when catching up";
}
