// The garden's own roads replayed on the executable: a building bought, built, worked and claimed,
// the mana tree, the flowerbed, what waits after time away, and the work-speed boost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "tests/app/KillRoads.h"
#include "tests/app/Roads.h"

namespace {
using namespace app_run;

constexpr int kBedCell = 2, kBuildingCell = 5, kTreeCell = 7;
// The seeded first world's sites these roads use.
constexpr int kBuildingX = 3, kBuildingY = 4, kTreeX = 1, kTreeY = 5, kBedX = 2, kBedY = 2;
const std::string kStart = "2026-12-18 12:00:00", kOpen = "2026-12-18 12:10:00";
const long long kOpenTicks = TicksOf(2026, 12, 18, 12, 10, 0);

// The saved first world of a road's data folder, edited and saved again; the
// portal's first-visit show is marked as seen so that the camera stays put.
void EditWorld(Road& road, const std::function<void(nlohmann::json&)>& edit) {
    ASSERT_NO_FATAL_FAILURE(EditSaved(road, "PlayerData:gardenGrid", edit));
    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
    store.SetInt("PlayerData:hasFocusedPortal0", 1);
    ASSERT_TRUE(store.Save());
    store.Close();
}

nlohmann::json& Cell(nlohmann::json& world, int x, int y) {
    if (auto* c = MutableCell(world, x, y)) return *c;
    static nlohmann::json none;
    ADD_FAILURE() << "no cell (" << x << ", " << y << ") in the saved world";
    return none = nlohmann::json::object();
}

// Nothing is ready for work but what a road makes ready, and unless a road
// tends it the flowerbed (which readies itself every few seconds) is taken
// out: the Brewlings go only where the road sends them.
void Quiet(nlohmann::json& world, bool keepFlowerbed = false) {
    for (auto& column : world["grid"])
        for (auto& c : column["column"]) {
            c["isReadyToExecute"] = false;
            if (c["cellType"] == kBedCell && !keepFlowerbed) {
                c["cellType"] = 0;
                c["data"] = "";
            }
        }
}

// The screens' and sites' own colours.
constexpr std::array<int, 3> kWhite{250, 250, 250}, kPaper{244, 235, 217}, kCollect{255, 213, 79},
    kBar{43, 33, 64}, kCountdown{59, 66, 70}, kGreyed{190, 227, 176}, kTreeCollect{255, 243, 196};
// The work-speed button greyed while the boost runs, and the boost's golden
// sparks: a scatter of small specks, so a region round the Brewling holds
// only a few of them.
constexpr std::array<int, 3> kGreyedButton{88, 92, 102}, kSparks{255, 225, 120};
constexpr double kSparkShare = 0.005;

// The building road: two Brewlings beside the unbought tree with a swing,
// 50 rock and 50 wood in stock, nothing else ready for work.
void PrepareBuildingRoad(Road& road) {
    ASSERT_NO_FATAL_FAILURE(
        SeedWorkers(road, {{1, "Body_Blob", 4, 2, 100.0f}, {2, "Body_Bunny", 5, 3, 100.0f}}, kStart));
    ASSERT_NO_FATAL_FAILURE(EditWorld(road, [](nlohmann::json& world) {
        Quiet(world);
        world["inventory"] = {{"_rocks", 50}, {"_wood", 50}};
        LookAt(world, 7, 9); // the building's footprint centre
    }));
}

// The grass roads: a saved Brewling beside the seed's tall grass on (3, 8), its only work, of the given
// seconds; `more` edits the world further.
constexpr int kGrassX = 3, kGrassY = 8;
void PrepareGrassRoad(Road& road, float clearing, const std::function<void(nlohmann::json&)>& more) {
    ASSERT_NO_FATAL_FAILURE(SeedWorkers(road, {{1, "Body_Blob", kGrassX, kGrassY - 1, 100.0f}}, kStart));
    ASSERT_NO_FATAL_FAILURE(EditWorld(road, [&](nlohmann::json& world) {
        Quiet(world);
        auto& grass = Cell(world, kGrassX, kGrassY);
        ASSERT_EQ(grass["cellType"], kShrubCell) << "the seed's tall grass moved";
        grass["isReadyToExecute"] = true;
        grass["executeDuration"] = clearing;
        more(world);
    }));
}

// The mana tree road: the seed's tree ripe, 10 rock and 15 wood in stock.
void PrepareTreeRoad(Road& road) {
    ASSERT_NO_FATAL_FAILURE(SeedWorkers(road, {}, kStart));
    ASSERT_NO_FATAL_FAILURE(EditWorld(road, [](nlohmann::json& world) {
        Quiet(world);
        auto tree =
            nlohmann::json::parse(Cell(world, kTreeX, kTreeY)["data"].get<std::string>(), nullptr, false);
        ASSERT_EQ(Cell(world, kTreeX, kTreeY)["cellType"], kTreeCell) << "the seed's mana tree moved";
        ASSERT_EQ(tree.value("state", -1), 2) << "the seed's tree starts ripe";
        world["inventory"] = {{"_rocks", 10}, {"_wood", 15}};
        // The unbought building has been shown once, so the camera stays on the tree.
        auto& building = Cell(world, kBuildingX, kBuildingY);
        ASSERT_EQ(building["cellType"], kBuildingCell) << "the seed's building moved";
        building["data"] = nlohmann::json{{"buildingType", 0}, {"hasFocussed", true}}.dump();
        LookAt(world, 2.9f, 10.8f); // a little right of and beyond the tree: its panels clear the buttons
    }));
}

} // namespace

// The tree with a swing, not bought yet: a tap buys it, a Brewling builds it,
// both Brewlings work its slots, and two taps claim them: the first wins the
// building's ingredient (its popup, left by Claim), the second rock and wood.
TEST(GardenReplay, ABuildingIsBoughtBuiltWorkedAndClaimedByTaps) {
    Road road("garden-building");
    ASSERT_NO_FATAL_FAILURE(PrepareBuildingRoad(road));
    ASSERT_EQ(road.Run({"--clock", kOpen}, "garden_building.txt"), 0) << road.errors;

    road.Expect(road.Picture("unbought.png"), "unbought: its buy button under the price", {222, 440, 246, 466, kWhite});
    // The shipped funnel sells no skip: the construction's bar shows alone.
    road.Expect(road.Picture("building.png"), "under construction: the construction's bar", {330, 400, 358, 414, kBar});
    road.Expect(road.Picture("working.png"), "at work: the progress bar", {330, 352, 362, 372, kBar});
    road.Expect(road.Picture("ready.png"), "ready: the collect prompt", {166, 320, 178, 372, kCollect});
    auto reward = road.Picture("reward.png");
    road.Expect(reward, "the reward popup: its card", {60, 540, 140, 640, kPaper});
    road.Expect(reward, "the reward popup: its Claim button", {160, 652, 380, 688, kGreen});
    road.Expect(road.Picture("claimed.png"), "claimed: the cooldown countdown", {168, 368, 186, 384, kCountdown});

    const auto world = SavedWorld(road, "claimed");
    const auto building = SiteRecord(world, kBuildingX, kBuildingY);
    EXPECT_TRUE(building.value("purchased", false)) << "garden-building, claimed: bought";
    EXPECT_TRUE(building.value("constructed", false)) << "garden-building, claimed: built";
    ASSERT_EQ(building["brewlingsInBuilding"].size(), 2u) << building.dump();
    for (const auto& slot : building["brewlingsInBuilding"]) {
        // Worked to the end, claimed, and cooling down until a while after the claims.
        EXPECT_EQ(slot["state"], 0) << "garden-building, claimed: " << slot.dump();
        EXPECT_FALSE(slot["isFilled"].get<bool>()) << slot.dump();
        EXPECT_GT(slot["delayedUntilTick"].get<long long>(), kOpenTicks + 172 * kTicksPerSecond) << slot.dump();
    }
    // Paid 10 rock and 20 wood; the second claim paid 2 of each, the first the ingredient.
    EXPECT_EQ(world["inventory"]["_rocks"], 42) << "garden-building, claimed: the price and one claim's rock";
    EXPECT_EQ(world["inventory"]["_wood"], 32) << "garden-building, claimed: the price and one claim's wood";
    const auto unlocked = SavedString(road.data, "PlayerData:unlockedIngredients");
    EXPECT_NE(unlocked.value_or("").find("\"Butterfly\""), std::string::npos)
        << "garden-building, claimed: the won ingredient unlocked: " << unlocked.value_or("none");
}

// The mana tree, ripe, and exactly the rock and wood its next level costs: a
// tap collects the first level's crystals, a tap while it ripens buys the next
// level, and once ripe again a tap collects that level's crystals.
TEST(GardenReplay, TheManaTreeIsCollectedAndLevelledUpByTaps) {
    Road road("garden-tree");
    ASSERT_NO_FATAL_FAILURE(PrepareTreeRoad(road));
    ASSERT_EQ(road.Run({"--clock", kOpen}, "garden_tree.txt"), 0) << road.errors;

    road.Expect(road.Picture("ripening.png"), "ripening: the buy button, affordable", {133, 450, 165, 480, kWhite});
    road.Expect(road.Picture("levelled.png"), "levelled up: the next price out of reach", {133, 450, 165, 480, kGreyed});
    road.Expect(road.Picture("ripe.png"), "ripe again: the collect prompt", {125, 225, 141, 325, kTreeCollect});

    const auto world = SavedWorld(road, "collected");
    const auto tree = SiteRecord(world, kTreeX, kTreeY);
    EXPECT_EQ(tree.value("treeLevel", -1), 1) << "garden-tree, collected: one level up: " << tree.dump();
    EXPECT_EQ(tree.value("state", -1), 1) << "garden-tree, collected: ripening again: " << tree.dump();
    // Collected a moment after the jump; the ripening takes its ten seconds from there.
    const long long started = tree.value("startProcessTick", 0LL);
    EXPECT_GT(started, kOpenTicks + 11 * kTicksPerSecond) << tree.dump();
    EXPECT_EQ(tree.value("endProcessTick", 0LL) - started, 10 * kTicksPerSecond) << tree.dump();
    EXPECT_EQ(SavedInt(road, "PlayerData:manaCrystals"), 25 + 40) << "garden-tree: a first-level and a second-level crop";
    EXPECT_EQ(world["inventory"]["_rocks"], 0) << "garden-tree: the level paid for";
    EXPECT_EQ(world["inventory"]["_wood"], 0) << "garden-tree: the level paid for";
}

// The flowerbed regrown and ready, a Brewling beside it with nothing else to
// do: it tends the bed, and once tended the bed regrows from then on.
TEST(GardenReplay, AReadyFlowerbedIsTendedAndRegrows) {
    Road road("garden-flowerbed");
    ASSERT_NO_FATAL_FAILURE(SeedWorkers(road, {{1, "Body_Blob", 3, 2, 100.0f}}, kStart));
    ASSERT_NO_FATAL_FAILURE(EditWorld(road, [](nlohmann::json& world) {
        Quiet(world, true);
        auto& bed = Cell(world, kBedX, kBedY);
        ASSERT_EQ(bed["cellType"], kBedCell) << "the seed's flowerbed moved";
        bed["isReadyToExecute"] = true;
        bed["data"] = nlohmann::json{{"isProcessing", false},
                                     {"isProcessingComplete", true},
                                     {"startProcessTick", kOpenTicks - 60 * kTicksPerSecond},
                                     {"endProcessTick", kOpenTicks - 50 * kTicksPerSecond}}
                          .dump();
        auto& building = Cell(world, kBuildingX, kBuildingY);
        building["data"] = nlohmann::json{{"buildingType", 0}, {"hasFocussed", true}}.dump();
        LookAt(world, 4, 4); // the bed's cell centre
    }));
    ASSERT_EQ(road.Run({"--clock", kOpen}, "garden_flowerbed.txt"), 0) << road.errors;

    // The bar stands just over the bed, below the unbought building's blueprint it keeps off.
    road.Expect(road.Picture("tending.png"), "tending: the progress bar over the bed", {240, 426, 330, 436, kBar});
    road.Expect(road.Picture("tended.png"), "tended: the bar gone", {240, 426, 330, 436, kMeadow});

    const auto world = SavedWorld(road, "tended");
    const auto* cell = CellAt(world, kBedX, kBedY);
    ASSERT_TRUE(cell);
    EXPECT_FALSE((*cell)["isExecuting"].get<bool>()) << "garden-flowerbed, tended: the work is done";
    EXPECT_FALSE((*cell)["isReadyToExecute"].get<bool>()) << "garden-flowerbed, tended: not ready while it regrows";
    const auto bed = SiteRecord(world, kBedX, kBedY);
    EXPECT_TRUE(bed.value("isProcessing", false)) << "garden-flowerbed, tended: regrowing: " << bed.dump();
    // Tended after the jump, and regrowing for its ten seconds from then.
    const long long started = bed.value("startProcessTick", 0LL);
    EXPECT_GT(started, kOpenTicks + 11 * kTicksPerSecond) << bed.dump();
    EXPECT_EQ(bed.value("endProcessTick", 0LL) - started, 10 * kTicksPerSecond) << bed.dump();
    EXPECT_EQ(world["brewlings"].size(), 1u);
}

// A minute in the garden while a Brewling tends the flowerbed over and over:
// the log says what happened (each regrowth begun and ended), never a line a
// frame, which a long visit would turn into megabytes.
TEST(GardenReplay, ALongVisitLogsWhatHappenedNotEveryFrame) {
    Road road("garden-long-visit");
    ASSERT_NO_FATAL_FAILURE(SeedWorkers(road, {{1, "Body_Blob", 3, 2, 100.0f}}, kStart));
    ASSERT_NO_FATAL_FAILURE(EditWorld(road, [](nlohmann::json& world) {
        Quiet(world, true);
        Cell(world, kBuildingX, kBuildingY)["data"] = nlohmann::json{{"buildingType", 0}, {"hasFocussed", true}}.dump();
        LookAt(world, 4, 4);
    }));
    ASSERT_EQ(road.Run({"--clock", kOpen}, "garden_long_visit.txt"), 0) << road.errors;

    // Lines of one kind, numbers aside.
    std::map<std::string, int> kinds;
    std::istringstream lines(road.errors);
    for (std::string line; std::getline(lines, line);) {
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }),
                   line.end());
        ++kinds[line];
    }
    const auto most = std::max_element(kinds.begin(), kinds.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_NE(most, kinds.end());
    EXPECT_LE(most->second, 20) << "a line of one kind " << most->second << " times in 3,600 frames: " << most->first;
    EXPECT_GE(kinds["[error] Start progress"], 2) << "the bed regrew at least twice in the minute:\n" << road.errors;
}

// Time away: the game quits with both slots of a built building at work and
// the mana tree part-way through its ripening; started again once both have
// run out, the garden shows the slots ready to claim and the tree ripe, each
// with its collect prompt, and saves them so.
TEST(GardenReplay, AfterTimeAwayTheSlotsAreReadyToClaimAndTheTreeIsRipe) {
    Road road("garden-time-away-sites");
    ASSERT_NO_FATAL_FAILURE(
        SeedWorkers(road, {{1, "Body_Blob", 4, 2, 100.0f}, {2, "Body_Bunny", 5, 3, 100.0f}}, kStart));
    ASSERT_NO_FATAL_FAILURE(EditWorld(road, [](nlohmann::json& world) {
        Quiet(world);
        // Bought and built before: the model and its slots are made on load.
        for (int dx = 0; dx < 2; ++dx)
            for (int dy = 0; dy < 2; ++dy) Cell(world, kBuildingX + dx, kBuildingY + dy)["isExecuteCompleted"] = true;
        Cell(world, kBuildingX, kBuildingY)["data"] =
            nlohmann::json{{"buildingType", 0}, {"constructed", true}, {"purchased", true}, {"hasFocussed", true}}.dump();
        LookAt(world, 4.1f, 12.2f);
    }));

    // Quit with both at work and the tree ripening.
    ASSERT_EQ(road.Run({"--clock", kOpen}, "garden_time_away_sites.txt"), 0) << road.errors;
    auto atWork = road.Picture("at-work.png");
    road.Expect(atWork, "at work: the building's progress bar", {400, 452, 450, 472, kBar});
    // Below the building's progress bar, which it would touch at its own place.
    road.Expect(atWork, "at work: the tree's countdown", {30, 495, 100, 505, kCountdown});
    const auto quit = SavedWorld(road, "quit at work");
    const auto slotsAtQuit = SiteRecord(quit, kBuildingX, kBuildingY)["brewlingsInBuilding"];
    ASSERT_EQ(slotsAtQuit.size(), 2u) << "garden-time-away-sites, quit at work: the slots were made";
    long long lastEnd = 0;
    for (const auto& slot : slotsAtQuit) {
        ASSERT_EQ(slot["state"], 1) << "garden-time-away-sites, quit at work: " << slot.dump();
        EXPECT_LT(slot["savedProgress"].get<float>(), 0.1f) << slot.dump();
        lastEnd = std::max(lastEnd, slot["enteredTick"].get<long long>() +
                                        static_cast<long long>(slot["processDuration"].get<float>()) * kTicksPerSecond);
    }
    const auto treeAtQuit = SiteRecord(quit, kTreeX, kTreeY);
    ASSERT_EQ(treeAtQuit.value("state", -1), 1) << "garden-time-away-sites, quit: the tree ripening: " << treeAtQuit.dump();
    lastEnd = std::max(lastEnd, treeAtQuit.value("endProcessTick", 0LL));
    EXPECT_GT(treeAtQuit.value("endProcessTick", 0LL), quit["lastUpdateTick"].get<long long>())
        << "garden-time-away-sites, quit: the tree part-way";

    // Ten minutes on, past both ends.
    ASSERT_GT(TicksOf(2026, 12, 18, 12, 20, 0), lastEnd);
    ASSERT_EQ(road.Run({"--clock", "2026-12-18 12:20:00"}, "garden_time_away_sites_again.txt"), 0) << road.errors;
    auto ready = road.Picture("ready.png");
    road.Expect(ready, "again: the building's collect prompt", {298, 410, 310, 480, kCollect});
    road.Expect(ready, "again: the tree's collect prompt", {55, 252, 290, 278, kTreeCollect});
    const auto again = SavedWorld(road, "again");
    // The record is held while its slots are read: a loop over a part of a temporary would outlive it.
    const auto building = SiteRecord(again, kBuildingX, kBuildingY);
    for (const auto& slot : building["brewlingsInBuilding"]) {
        EXPECT_EQ(slot["state"], 2) << "garden-time-away-sites, again: the slot ready to claim: " << slot.dump();
        EXPECT_FALSE(slot["isFilled"].get<bool>()) << "garden-time-away-sites, again: its Brewling let go";
    }
    const auto tree = SiteRecord(again, kTreeX, kTreeY);
    EXPECT_EQ(tree.value("state", -1), 2) << "garden-time-away-sites, again: the tree ripe: " << tree.dump();
    EXPECT_EQ(tree.value("endProcessTick", 0LL), treeAtQuit.value("endProcessTick", 0LL)) << "ripe on its own clock";
    EXPECT_EQ(again["inventory"], quit["inventory"]) << "garden-time-away-sites, again: nothing claimed by itself";
}

// The work-speed boost bought on the garden screen: a saved Brewling clears
// the tall grass beside it, twelve seconds of work, the only work in the
// garden. A tap on SPEED UP plays the work-speed video and the boost starts:
// the button greys out under its countdown, sparks rise round the Brewling and
// the clearing is done before twelve seconds of the run have passed, which it
// could not be at its own speed. The boost is saved as on; its end is not.
TEST(GardenReplay, TheWorkSpeedBoostIsBoughtAndTheClearingFinishesEarly) {
    constexpr float kClearing = 12.0f;
    Road road("garden-boost");
    ASSERT_NO_FATAL_FAILURE(PrepareGrassRoad(road, kClearing, [&](nlohmann::json& world) {
        // The unbought building has been shown once, so the camera stays on the grass.
        Cell(world, kBuildingX, kBuildingY)["data"] = nlohmann::json{{"buildingType", 0}, {"hasFocussed", true}}.dump();
        LookAt(world, 7, 15); // the grass a little left of the screen's centre
    }));
    ASSERT_EQ(road.Run({"--clock", kOpen}, "garden_boost.txt"), 0) << road.errors;

    constexpr Region kButton{360, 188, 380, 242, kGreen}, kNearBrewling{195, 440, 260, 515, kSparks};
    auto working = road.Picture("working.png");
    road.Expect(working, "working: the SPEED UP button offered", kButton);
    road.Expect(working, "working: the clearing's progress bar", {180, 368, 280, 378, kBar});
    if (!working.pixels.empty()) {
        EXPECT_NE(CheckRegion(working, kNearBrewling, kSparkShare, 48), "") << "garden-boost, working: no sparks yet";
    }
    auto boosted = road.Picture("boosted.png");
    road.Expect(boosted, "boosted: the button greyed under its countdown",
                {kButton.x0, kButton.y0, kButton.x1, kButton.y1, kGreyedButton});
    road.Expect(boosted, "boosted: sparks round the Brewling", kNearBrewling, kSparkShare, 48);
    road.Expect(road.Picture("cleared.png"), "cleared: the bar gone", {240, 368, 280, 378, kMeadow});

    const auto world = SavedWorld(road, "cleared");
    EXPECT_TRUE(world.value("increasedWorkSpeed", false)) << "garden-boost, cleared: the boost saved as on";
    const auto* grass = CellAt(world, kGrassX, kGrassY);
    ASSERT_TRUE(grass) << "garden-boost, cleared: no grass cell";
    EXPECT_EQ((*grass)["cellType"], 0) << "garden-boost, cleared: the grass cleared";
    EXPECT_TRUE((*grass)["isExecuteCompleted"].get<bool>()) << "garden-boost, cleared: " << grass->dump();
    // The whole run, from the garden's opening to the last save, was shorter
    // than the clearing takes unboosted; the boost moved its start back.
    const long long clearing = static_cast<long long>(kClearing) * kTicksPerSecond;
    EXPECT_LT(world["lastUpdateTick"].get<long long>(), kOpenTicks + clearing)
        << "garden-boost, cleared: the run outlasted the clearing";
    EXPECT_LT((*grass)["executeStartTick"].get<long long>(), kOpenTicks) << "garden-boost, cleared: " << grass->dump();
    EXPECT_EQ((*grass)["executeEndTick"].get<long long>() - (*grass)["executeStartTick"].get<long long>(), clearing)
        << "garden-boost, cleared: the clearing's own length kept";
    EXPECT_EQ(world["inventory"]["_rocks"], 1) << "garden-boost, cleared: the grass paid its rock";
    EXPECT_EQ(world["inventory"]["_wood"], 1) << "garden-boost, cleared: the grass paid its wood";
}

// The tree's road killed just before and just after each write of its
// crystals (every write with BREW_KILL_EVERY_WRITE=1): the crystals the next start finds are exactly those of
// the crops the saved tree has given (a crop restarts its ripening clock), and the stock is spent exactly
// when the saved tree has its second level.
TEST(GardenReplay, AKilledTreeRoadKeepsEachCropWithItsTreeAndEachLevelWithItsPrice) {
    Road road("garden-tree-killed");
    ASSERT_NO_FATAL_FAILURE(PrepareTreeRoad(road));
    const long long seedStart =
        SiteRecord(SavedWorld(road, "prepared"), kTreeX, kTreeY).value("startProcessTick", 0LL);
    KillRoad kills{road, {"--clock", kOpen}, "garden_tree.txt", {"--clock", "2026-12-18 12:11:00"}};
    kills.KillAtEachWriteOf({"PlayerData:manaCrystals"}, [&](const std::string& step) {
        const auto world = SavedWorld(road, step);
        const auto tree = SiteRecord(world, kTreeX, kTreeY);
        const int level = tree.value("treeLevel", -1);
        const long long started = tree.value("startProcessTick", 0LL);
        const bool firstCrop = started != seedStart;
        const bool secondCrop = level == 1 && started > kOpenTicks + 11 * kTicksPerSecond;
        const int crystals = std::max(0, SavedInt(road, "PlayerData:manaCrystals"));
        EXPECT_EQ(crystals, 25 * firstCrop + 40 * secondCrop) << step << ": " << tree.dump();
        ASSERT_TRUE(level == 0 || level == 1) << step << ": " << tree.dump();
        EXPECT_EQ(world["inventory"]["_rocks"], level == 1 ? 0 : 10) << step << ": " << tree.dump();
        EXPECT_EQ(world["inventory"]["_wood"], level == 1 ? 0 : 15) << step << ": " << tree.dump();
    });
}

// The building's road killed just before and just after each write of the
// won ingredient (every write with BREW_KILL_EVERY_WRITE=1): its price is paid exactly when the saved
// building is bought, and each claimed slot (cooling down) has paid exactly once, the won ingredient or two
// rock and two wood.
TEST(GardenReplay, AKilledBuildingRoadKeepsThePurchaseAndEachClaimWithTheirSlots) {
    Road road("garden-building-killed");
    ASSERT_NO_FATAL_FAILURE(PrepareBuildingRoad(road));
    KillRoad kills{road, {"--clock", kOpen}, "garden_building.txt", {"--clock", "2026-12-18 12:11:00"}};
    kills.KillAtEachWriteOf({"PlayerData:unlockedIngredients"}, [&](const std::string& step) {
        const auto world = SavedWorld(road, step);
        const auto building = SiteRecord(world, kBuildingX, kBuildingY);
        const bool bought = building.value("purchased", false);
        int claimed = 0;
        for (const auto& slot : building.value("brewlingsInBuilding", nlohmann::json::array()))
            claimed += slot.value("delayedUntilTick", 0LL) > 0;
        const auto unlocked = SavedString(road.data, "PlayerData:unlockedIngredients");
        const int won = unlocked.value_or("").find("\"Butterfly\"") != std::string::npos;
        const int paidInStock = claimed - won;
        EXPECT_GE(paidInStock, 0) << step
                                  << ": the ingredient won without a claimed slot: " << building.dump();
        EXPECT_EQ(world["inventory"]["_rocks"], 50 - 10 * bought + 2 * paidInStock)
            << step << ": " << building.dump();
        EXPECT_EQ(world["inventory"]["_wood"], 50 - 20 * bought + 2 * paidInStock)
            << step << ": " << building.dump();
    });
}

// The lone grass road: the sites round the grass, which the clearing would make ready, are taken out, so
// the Brewling has no more work, and the stock is empty.
void PrepareLoneGrassRoad(Road& road) {
    ASSERT_NO_FATAL_FAILURE(PrepareGrassRoad(road, 2.0f, [&](nlohmann::json& world) {
        for (auto [x, y] : {std::pair{kGrassX - 1, kGrassY}, {kGrassX + 1, kGrassY}, {kGrassX, kGrassY + 1}}) {
            auto& beside = Cell(world, x, y);
            beside["cellType"] = 0;
            beside["data"] = "";
        }
        world["inventory"] = {{"_rocks", 0}, {"_wood", 0}};
    }));
}

// The rows of finished work a durable write carries (a name ending in "*" is
// the deletion of every row under it, as a full save makes, not a row).
std::vector<std::string> FinishedWorkRows(const DurableWrite& w) {
    std::vector<std::string> rows;
    for (const auto& key : w.carries)
        if (key.rfind(kFinishedWorkPrefix, 0) == 0 && key != std::string(kFinishedWorkPrefix) + "base" &&
            key.back() != '*')
            rows.push_back(key);
    return rows;
}

// The first write that commits finished work, checked to carry no world text; 0 for none.
long ClearingWrite(const std::vector<DurableWrite>& writes) {
    for (const auto& w : writes)
        if (!FinishedWorkRows(w).empty()) {
            EXPECT_EQ(std::find(w.carries.begin(), w.carries.end(), "PlayerData:gardenGrid"), w.carries.end())
                << "the clearing's write carries the world's text";
            return w.number;
        }
    return 0;
}

// The lone grass road run whole, and the write that commits its clearing.
struct LoneGrassClearing {
    Road road;
    KillRoad kills{road, {"--clock", kOpen}, "garden_clearing.txt", {"--clock", "2026-12-18 12:11:00"}};
    std::vector<DurableWrite> writes;
    long clearing = 0;
    explicit LoneGrassClearing(const std::string& name) : road(name) {}
    void Prepare() {
        ASSERT_NO_FATAL_FAILURE(PrepareLoneGrassRoad(road));
        kills.KeepPrepared();
        writes = kills.Writes();
        clearing = ClearingWrite(writes);
        ASSERT_GT(clearing, 0) << "no write commits the clearing as a record of finished work";
    }
};

// The grass paid exactly when it is cleared, and its decoration with it.
void ExpectGrassPaidWhenCleared(const Road& road, const std::string& step, bool mustBeCleared) {
    const auto world = SavedWorld(road, step);
    const auto* grass = CellAt(world, kGrassX, kGrassY);
    ASSERT_TRUE(grass) << step << ": no grass cell";
    const int cleared = (*grass)["cellType"] == 0;
    EXPECT_EQ(world["inventory"]["_rocks"], cleared) << step << ": " << grass->dump();
    EXPECT_EQ(world["inventory"]["_wood"], cleared) << step << ": " << grass->dump();
    int decorated = 0;
    for (const auto& d : world["decorations"])
        decorated += d["pos"]["x"] == kGrassX && d["pos"]["y"] == kGrassY && d["decorationType"] != 0;
    EXPECT_EQ(decorated, cleared) << step << ": the cleared grass's decoration: " << world["decorations"].dump();
    if (mustBeCleared) {
        EXPECT_TRUE(cleared) << step << ": the clearing is lost: " << grass->dump();
    }
}

// A saved Brewling clears the tall grass beside it, two seconds of work that pay one rock and one wood,
// and the game is killed just before and just after the write that commits the clearing (every write with
// BREW_KILL_EVERY_WRITE=1). That write holds the clearing's records with the stock, not the world's text;
// killed after it, before the text is written whole again, the text still shows the grass, and the records
// the clearing paid once, and so does the next start. Killed before it, the grass is still there unpaid, or
// the next start clears it and pays once.
TEST(GardenReplay, AKilledClearingIsPaidOnceAndNotLost) {
    LoneGrassClearing run("garden-clearing-killed");
    ASSERT_NO_FATAL_FAILURE(run.Prepare());
    auto& [road, kills, writes, clearing] = run;
    std::set<std::string> rows;
    for (const auto& w : writes)
        for (const auto& row : FinishedWorkRows(w)) rows.insert(row);

    // Each kill leaves the grass paid exactly when it is cleared; once the clearing has committed, it is
    // cleared, and the kill just after that commit finds the text not yet written again.
    for (const long n : KillPoints(writes, rows))
        kills.KillAt({n}, static_cast<long>(writes.size()), [&](const std::string& step) {
            ExpectGrassPaidWhenCleared(road, step, n > clearing);
            if (n == clearing + 1 && step.find("started again") == std::string::npos) {
                const auto text = SavedWorld(road, step, true);
                const auto* inText = CellAt(text, kGrassX, kGrassY);
                ASSERT_TRUE(inText) << step << ": no grass cell in the text";
                EXPECT_EQ((*inText)["cellType"], kShrubCell) << step << ": the text was written with the clearing";
            }
        });
}

// Killed just after the clearing's records commit, then each row of them cut in half, as a damaged row
// could hold it, one at a time: the next start finds the grass cleared with its reward and its decoration,
// or none of them, and never pays for one grass twice.
TEST(GardenReplay, AClearingWithADamagedRecordKeepsTheSiteWithItsRewardOrNeither) {
    LoneGrassClearing run("garden-clearing-cut");
    ASSERT_NO_FATAL_FAILURE(run.Prepare());
    auto& [road, kills, writes, clearing] = run;
    const auto commit = std::find_if(writes.begin(), writes.end(), [&](const DurableWrite& w) { return w.number == clearing; });
    ASSERT_NE(commit, writes.end());
    const auto rows = FinishedWorkRows(*commit);

    kills.RestorePrepared();
    const int status =
        road.RunWaitStatus(kills.args, kills.script, {"BREW_KILL_BEFORE_WRITE=" + std::to_string(clearing + 1)});
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << road.errors;
    ExpectGrassPaidWhenCleared(road, "killed after the clearing", true);
    const std::string killed = road.work + "/killed";
    std::filesystem::remove_all(killed);
    std::filesystem::copy(road.data, killed, std::filesystem::copy_options::recursive);

    for (const std::string& cut : rows) {
        const std::string step = "killed after the clearing, " + cut + " cut";
        std::filesystem::remove_all(road.data);
        std::filesystem::copy(killed, road.data, std::filesystem::copy_options::recursive);
        {
            engine::KeyValueStore store;
            ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
            const std::string text = store.GetString(cut, "");
            ASSERT_FALSE(text.empty()) << step << ": the row is not in the store";
            store.SetString(cut, text.substr(0, text.size() / 2));
            ASSERT_TRUE(store.Save());
        }
        ASSERT_EQ(road.Run(kills.restartArgs, kills.restartScript), 0) << step << ", started again: " << road.errors;
        ExpectGrassPaidWhenCleared(road, step + ", started again", false);
    }
}
