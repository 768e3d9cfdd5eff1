// The garden's treasure and travel replayed on the executable: chests dug and opened (the second
// one's prize asking for a rating), the gems mined, the portal repaired and used, and the world button.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "tests/app/AppRun.h"
#include "tests/app/KillRoads.h"
#include "tests/app/Roads.h"

namespace {
using namespace app_run;
using nlohmann::json;

constexpr int kEmptyCell = 0, kChestCell = 3, kBuildingCell = 5, kPortalCell = 8, kGemRockCell = 9;
constexpr const char* kSecondWorld = "PlayerData:gardenGrid2";

// The seeded worlds' sites this road uses (both seed layouts put the portal there).
constexpr std::pair<int, int> kChest{4, 1}, kDugChest{5, 1}, kPortal{9, 9};

// The screens' and the stand-in models' colours as the pictures show them.
constexpr std::array<int, 3> kPaper{245, 236, 218};      // the popup's card
constexpr std::array<int, 3> kGreyButton{140, 132, 150}; // a popup's second button
constexpr std::array<int, 3> kDimmed{36, 24, 54};        // the main panel behind a popup's shade
constexpr std::array<int, 3> kRamHorn{164, 159, 163};    // the won ram horn's lit grey
constexpr std::array<int, 3> kSnow{232, 241, 247};       // the second world's ground
constexpr std::array<int, 3> kSkipPanel{123, 97, 255};   // a gem rock's video panel
constexpr std::array<int, 3> kWhite{255, 255, 255};
constexpr std::array<int, 3> kOpenLid{255, 179, 71};     // a dug-up chest's lid
constexpr std::array<int, 3> kPortalGlow{167, 110, 255}, kPortalLight{231, 218, 255};
constexpr std::array<int, 3> kGreyStone{154, 166, 189}, kRedStone{63, 35, 40};

void SetInts(Road& road, const std::vector<std::pair<std::string, int>>& values) {
    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
    for (const auto& [key, value] : values) store.SetInt(key, value);
    ASSERT_TRUE(store.Save());
    store.Close();
}

// Only the sites the road is about wait for a worker, the seed's building has
// already been shown to the player (so the camera stays put), and the camera
// looks at a ground point from `back` units along the garden shot's 45-degree view.
void Prepare(json& world, const std::set<int>& readyTypes, float x, float z, float back) {
    for (auto& column : world["grid"])
        for (auto& c : column["column"]) {
            c["isReadyToExecute"] = readyTypes.count(c["cellType"].get<int>()) > 0;
            if (c["cellType"] == kBuildingCell) c["data"] = R"({"hasFocussed":true})";
        }
    LookAt(world, x, z, back);
}

void Clear(json& world, int x, int y) {
    json* c = MutableCell(world, x, y);
    ASSERT_TRUE(c) << "no cell (" << x << ", " << y << ")";
    (*c)["cellType"] = kEmptyCell;
    (*c)["data"] = "";
    (*c)["isReadyToExecute"] = false;
}

std::vector<std::string> UnlockedIngredients(const Road& road) {
    const auto text = SavedString(road.data, "PlayerData:unlockedIngredients");
    const auto list = text ? json::parse(*text, nullptr, false) : json();
    std::vector<std::string> out;
    if (list.is_object() && list["values"].is_array())
        for (const auto& v : list["values"]) out.push_back(v.get<std::string>());
    return out;
}

// The analytics events of the run's name, in the order they were sent.
std::vector<std::string> EventsNamed(const Road& road, const std::set<std::string>& names) {
    std::vector<std::string> out;
    std::istringstream lines(ReadFile(road.data + "/analytics.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        const auto event = json::parse(line, nullptr, false);
        if (event.is_object() && event.value("type", "") == "event" && names.count(event.value("name", "")))
            out.push_back(event["name"]);
    }
    return out;
}

// What the pictures of a run must show: a region of known colour per step.
struct Look {
    const char* picture;
    std::string step;
    Region region;
    // A shaded model rather than a flat panel: its light varies across the region.
    bool shaded = false;
};
void ExpectLooks(Road& road, const std::vector<Look>& looks) {
    for (const Look& look : looks) {
        if (look.shaded)
            road.Expect(road.Picture(look.picture), look.step, look.region, 0.8, 40);
        else
            road.Expect(road.Picture(look.picture), look.step, look.region);
    }
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The chests' road: a Brewling beside the seed's buried chest, and a second
// chest dug up before the game was last closed.
void PrepareChestRoad(Road& road) {
    ASSERT_NO_FATAL_FAILURE(SeedWorkers(road, {{1, "Body_Blob", 2, 1, 100.0f}}, "2026-12-18 12:00:00"));
    ASSERT_NO_FATAL_FAILURE(EditSaved(road, "PlayerData:gardenGrid", [](json& world) {
        Prepare(world, {kChestCell}, 8, 4, 20);
        json* dug = MutableCell(world, kDugChest.first, kDugChest.second);
        ASSERT_TRUE(dug && (*dug)["cellType"] == kEmptyCell) << "the seed's clearing moved";
        json* buried = MutableCell(world, kChest.first, kChest.second);
        ASSERT_TRUE(buried && (*buried)["cellType"] == kChestCell) << "the seed's chest moved";
        json copy = *buried;
        copy["gridPosition"] = {{"x", kDugChest.first}, {"y", kDugChest.second}};
        copy["isReadyToExecute"] = false;
        copy["data"] = R"({"isRV":false,"isReadyForClaiming":true})";
        *dug = copy;
    }));
}

// The gems' road: three Brewlings, each on a cell next to a gem rock (the
// seed's shrubs on those cells cleared), a cleared cell next to the portal,
// 50 wood, 50 rock and 60 crystals.
void PrepareGemsRoad(Road& road) {
    ASSERT_NO_FATAL_FAILURE(SeedWorkers(
        road,
        {{1, "Body_Blob", 1, 8, 100.0f}, {2, "Body_Bunny", 9, 4, 100.0f}, {3, "Body_Drake", 7, 2, 100.0f}},
        "2026-12-18 12:00:00"));
    ASSERT_NO_FATAL_FAILURE(EditSaved(road, "PlayerData:gardenGrid", [](json& world) {
        for (auto [x, y] : {std::pair{1, 8}, {9, 4}, {9, 8}})
            Clear(world, x, y);
        ASSERT_EQ(CellsOfType(world, kGemRockCell), 3) << "the seed's three gem rocks";
        const json* portal = CellAt(world, kPortal.first, kPortal.second);
        ASSERT_TRUE(portal && (*portal)["cellType"] == kPortalCell) << "the seed's portal moved";
        Prepare(world, {kGemRockCell}, 14, 12, 32);
        world["inventory"]["_wood"] = 50;
        world["inventory"]["_rocks"] = 50;
    }));
    ASSERT_NO_FATAL_FAILURE(SetInts(road, {{"PlayerData:manaCrystals", 60}}));
}

} // namespace

// A chest dug by a Brewling and one dug before the game was closed: each
// opens by a tap into the chest reward popup with the next locked ingredient
// of the loot, which is then unlocked for the levels' trays. The first prize,
// EmberPepper, is a plain one: Collect closes the popup behind the
// "Collected_Chest" interstitial. The second, RamHorn, has ram horns, which
// ask for a rating: Main menu leaves the garden for the main panel with no
// interstitial, and the rating popup comes up over it. Rate us shows the
// platform's rating prompt and the thank-you page and saves that the player
// has rated; Continue leaves the main panel clear.
TEST(TreasureReplay, ChestsAreDugAndOpenedIntoThePopupAndARamHornPrizeEndsInTheRatingPrompt) {
    Road road("garden-chest");
    ASSERT_NO_FATAL_FAILURE(PrepareChestRoad(road));
    ASSERT_TRUE(UnlockedIngredients(road).empty());
    ASSERT_EQ(SavedInt(road, "PlayerData:didRate"), -1) << "a fresh player has not rated";

    ASSERT_EQ(road.Run({"--clock", "2026-12-18 12:10:00"}, "garden_chest.txt"), 0) << road.errors;

    ExpectLooks(road, {
        {"chest digging.png", "digging: the meadow around the chests", {60, 600, 480, 660, kMeadow}},
        {"chest digging.png", "digging: the first chest still buried", {258, 500, 282, 512, kMeadow}},
        {"chest digging.png", "digging: the reloaded chest open", {362, 515, 398, 527, kOpenLid}},
        // Its label's marker, set left of the second chest's label.
        {"chest dug.png", "dug: the first chest's label", {232, 515, 254, 527, kOpenLid}},
        {"chest reward.png", "popup: its card", {60, 400, 130, 780, kPaper}},
        {"chest reward.png", "popup: the won EmberPepper", {235, 412, 315, 416, {255, 98, 3}}},
        {"chest reward.png", "popup: Collect", {150, 620, 370, 670, kGreen}},
        // The chest reads as a chest: iron straps over its planks, a gold hasp at the front.
        {"chest reward.png", "popup: the chest's left strap", {205, 555, 212, 595, {69, 90, 100}}},
        {"chest reward.png", "popup: the chest's gold hasp", {256, 548, 264, 556, {242, 201, 76}}},
        {"chest collected.png", "collected: the popup closed on the meadow", {60, 590, 480, 680, kMeadow}},
        {"chest second.png", "second popup: its card", {60, 400, 130, 780, kPaper}},
        {"chest second.png", "second popup: the won RamHorn", {228, 395, 248, 405, kRamHorn}, true},
        {"chest rating.png", "rating: its card", {60, 270, 130, 690, kPaper}},
        {"chest rating.png", "rating: Rate us", {130, 475, 410, 535, kGreen}},
        {"chest rating.png", "rating: No thanks", {130, 580, 410, 630, kGreyButton}},
        {"chest rating.png", "rating: the main panel's backdrop shaded behind it", {0, 400, 40, 700, kDimmed}},
        {"chest thanks.png", "rated: the thank-you page's Continue", {130, 530, 410, 580, kGreen}},
        {"chest thanks.png", "rated: the question's buttons gone", {130, 600, 410, 640, kPaper}},
        {"chest main.png", "continued: the main panel's Play", {130, 470, 410, 550, kGreen}},
        {"chest main.png", "continued: no rating popup over the panel", {20, 300, 520, 440, kPurple}},
        {"chest main.png", "continued: the panel no longer shaded", {0, 400, 40, 700, kPurple}},
    });

    // The loot's first two, in the order of its tiers.
    EXPECT_EQ(UnlockedIngredients(road), (std::vector<std::string>{"EmberPepper", "RamHorn"}))
        << "garden-chest: the won ingredients saved as unlocked";
    EXPECT_EQ(Count(road.errors, "Show Unlock: "), 2) << road.errors;
    EXPECT_EQ(Count(road.errors, "Interstitial.Open: Collected_Chest"), 1)
        << "garden-chest: only the plain prize's Collect closes behind the interstitial\n" << road.errors;
    EXPECT_EQ(Count(road.errors, "Interstitial.Open: "), 1)
        << "garden-chest: neither the ram horn's Main menu nor Rate us asks for an advert\n" << road.errors;
    EXPECT_EQ(Count(road.errors, "Rating prompt shown"), 1) << road.errors;
    EXPECT_EQ(SavedInt(road, "PlayerData:didRate"), 1)
        << "garden-chest: the rating saved, so it is not asked again";
    const auto world = SavedWorld(road, "after both chests");
    for (const auto& at : {kChest, kDugChest}) {
        const json* c = CellAt(world, at.first, at.second);
        ASSERT_TRUE(c);
        EXPECT_EQ((*c)["cellType"], kEmptyCell) << "garden-chest: the chest at (" << at.first << ", " << at.second
                                                << ") is gone once opened";
    }
    EXPECT_LE(SavedInt(road, "PlayerData:manaCrystals"), 0) << "garden-chest: chests with loot left pay no crystals";
}

// The gems mined, the portal repaired and activated, then used: to the
// second world and back by the portal, and there and back again by the
// garden screen's world button.
TEST(TreasureReplay, GemsMinedRepairAndActivateThePortalWhichTravelsThereAndBack) {
    Road road("garden-portal");
    ASSERT_NO_FATAL_FAILURE(PrepareGemsRoad(road));

    // Mined and repaired.
    ASSERT_EQ(road.Run({"--clock", "2026-12-18 12:10:00"}, "garden_gems.txt"), 0) << road.errors;
    // From here the rock by the portal stands at the screen's right edge and
    // the portal's repair panel would lie under the SPEED UP button: both are
    // drawn inside the screen, the repair panel just above the button.
    auto mining = road.Picture("gems mining.png");
    if (!mining.pixels.empty()) {
        EXPECT_NE(CheckRegion(mining, {450, 520, 540, 545, kSkipPanel}), "")
            << "garden-portal, mining: no SKIP panel half past the screen's edge";
        EXPECT_NE(CheckRegion(mining, {370, 230, 470, 244, kWhite}), "")
            << "garden-portal, mining: no repair panel under the SPEED UP button";
    }
    ExpectLooks(road, {
        {"gems mining.png", "mining: the broken portal's repair panel, above SPEED UP", {440, 138, 530, 146, kWhite}},
        {"portal repaired.png", "repaired: the portal's glow", {400, 290, 430, 310, kPortalGlow}},
        {"portal active.png", "active: the portal's light, in view", {245, 425, 300, 455, kPortalLight}},
    });
    auto repaired = road.Picture("portal repaired.png");
    if (!repaired.pixels.empty()) {
        EXPECT_NE(CheckRegion(repaired, {200, 415, 350, 440, kWhite}), "")
            << "garden-portal, repaired: the repair panel gone";
    }

    auto first = SavedWorld(road, "gems mined");
    EXPECT_EQ(CellsOfType(first, kGemRockCell), 0) << "garden-portal, gems mined: the rocks are gone";
    const auto portal = SiteRecord(first, kPortal.first, kPortal.second);
    EXPECT_EQ(portal.value("purchased", false), true) << "garden-portal, repaired: " << portal.dump();
    auto gems = portal.value("collectedGems", std::vector<int>{});
    EXPECT_EQ(std::set<int>(gems.begin(), gems.end()), (std::set<int>{0, 1, 2})) << portal.dump();
    EXPECT_EQ(gems.size(), 3u) << "garden-portal: each gem once";
    EXPECT_EQ(first["inventory"]["_wood"], 45) << "garden-portal, repaired: the wood paid";
    EXPECT_EQ(first["inventory"]["_rocks"], 45) << "garden-portal, repaired: the rock paid";
    EXPECT_EQ(SavedInt(road, "PlayerData:manaCrystals"), 50) << "garden-portal, repaired: the crystals paid";
    EXPECT_EQ(EventsNamed(road, {"Reached_Portal", "Built_Portal", "Activated_Portal"}),
              (std::vector<std::string>{"Reached_Portal", "Built_Portal", "Activated_Portal"}))
        << "garden-portal: reached once, repaired, then activated by the third gem";

    // The first trip: the Brewlings are called home, the second world is
    // seeded and saved, and the player is there. (The portal's introduction,
    // which this second visit would play, is taken as seen.)
    ASSERT_NO_FATAL_FAILURE(SetInts(road, {{"PlayerData:hasFocusedPortal0", 1}}));
    ASSERT_EQ(road.Run({"--clock", "2026-12-18 12:20:00"}, "garden_portal.txt"), 0) << road.errors;
    ExpectLooks(road, {
        {"portal before.png", "first trip: the active portal in view", {245, 425, 300, 455, kPortalLight}},
        {"second world.png", "first trip: the second world's snow", {60, 600, 480, 660, kSnow}},
    });
    auto fading = road.Picture("portal fading.png");
    if (!fading.pixels.empty()) {
        EXPECT_EQ(CheckRegion(fading, {20, 300, 520, 700, {0, 0, 0}}, 0.8, 40), "")
            << "garden-portal, first trip: the screen faded to black";
    }
    EXPECT_EQ(SavedInt(road, "PlayerData:worldIdx"), 1) << "garden-portal, first trip: in the second world";
    EXPECT_EQ(SavedInt(road, "PlayerData:hasUsedPortal"), 1);
    const auto home = SavedWorld(road, "first trip");
    EXPECT_TRUE(home["brewlings"].empty()) << "garden-portal, first trip: every Brewling called home";
    EXPECT_EQ(CellsOfType(home, kGemRockCell), 0) << "garden-portal, first trip: the first world kept";
    const auto secondText = SavedString(road.data, kSecondWorld);
    ASSERT_TRUE(secondText) << "garden-portal, first trip: the second world saved";
    auto second = json::parse(*secondText, nullptr, false);
    ASSERT_TRUE(second.is_object());
    EXPECT_EQ(CellsOfType(second, kGemRockCell), 3) << "garden-portal, first trip: the second world from its seed";
    EXPECT_GE(second.value("lastUpdateTick", 0LL), TicksOf(2026, 12, 18, 12, 20, 0));
    EXPECT_FALSE(SiteRecord(second, kPortal.first, kPortal.second).value("purchased", true)) << "its own portal still broken";

    // The same work done in the second world (its gems mined, its portal
    // repaired and filled) and a Brewling merged, so its world button shows.
    const json firstCamera = first["cameraPos"], cameraOffset = first["cameraOffset"];
    ASSERT_NO_FATAL_FAILURE(EditSaved(road, kSecondWorld, [&](json& world) {
        for (auto& column : world["grid"])
            for (auto& c : column["column"])
                if (c["cellType"] == kGemRockCell) {
                    c["cellType"] = kEmptyCell;
                    c["data"] = "";
                    c["isReadyToExecute"] = false;
                }
        json* portal = MutableCell(world, kPortal.first, kPortal.second);
        ASSERT_TRUE(portal && (*portal)["cellType"] == kPortalCell) << "the second seed's portal moved";
        (*portal)["data"] = R"({"isAccessible":true,"purchased":true,"collectedGems":[0,1,2]})";
        world["cameraPos"] = firstCamera;
        world["cameraOffset"] = cameraOffset;
        world["hasCameraPos"] = true;
    }));
    ASSERT_NO_FATAL_FAILURE(SetInts(road, {{"PlayerData:hasMergedBrewling", 1}, {"PlayerData:hasFocusedPortal1", 1}}));

    ASSERT_EQ(road.Run({"--clock", "2026-12-18 12:30:00"}, "garden_portal_back.txt"), 0) << road.errors;
    // Which world is on show: its ground below the card strip, and the
    // portal's stones (the second world tints them dark red).
    const auto shows = [&](const std::string& picture, const std::string& step, bool second) {
        auto img = road.Picture(picture);
        road.Expect(img, step + ": the ground", {140, 797, 420, 808, second ? kSnow : kMeadow});
        road.Expect(img, step + ": the active portal", {215, 480, 325, 490, second ? kRedStone : kGreyStone});
    };
    shows("back before.png", "the second world", true);
    shows("back first world.png", "back by the portal", false);
    shows("button second world.png", "there by the world button", true);
    shows("button first world.png", "back by the world button", false);
    EXPECT_EQ(SavedInt(road, "PlayerData:worldIdx"), 0) << "garden-portal: back in the first world";
    EXPECT_EQ(Count(road.errors, "saved world"), 0) << road.errors;
    const auto finalFirst = SavedWorld(road, "back home");
    EXPECT_EQ(SiteRecord(finalFirst, kPortal.first, kPortal.second), SiteRecord(first, kPortal.first, kPortal.second)) << "garden-portal: the portal kept";
}

// The chests' road killed just before and just after each write of a prize
// (every write with BREW_KILL_EVERY_WRITE=1): the next start finds as many of the two chests gone as
// prizes unlocked, so no chest pays twice and none is lost with its prize.
TEST(TreasureReplay, AKilledChestRoadKeepsEachPrizeWithItsChestGone) {
    Road road("garden-chest-killed");
    ASSERT_NO_FATAL_FAILURE(PrepareChestRoad(road));
    KillRoad kills{
        road, {"--clock", "2026-12-18 12:10:00"}, "garden_chest.txt", {"--clock", "2026-12-18 12:11:00"}};
    kills.KillAtEachWriteOf({"PlayerData:unlockedIngredients"}, [&](const std::string& step) {
        const auto world = SavedWorld(road, step);
        int opened = 0;
        for (const auto& at : {kChest, kDugChest}) {
            const json* c = CellAt(world, at.first, at.second);
            opened += c && (*c)["cellType"] != kChestCell;
        }
        const auto unlocked = UnlockedIngredients(road);
        const auto prizes = std::vector<std::string>{"EmberPepper", "RamHorn"};
        EXPECT_EQ(unlocked, std::vector<std::string>(prizes.begin(), prizes.begin() + opened))
            << step << ": " << opened << " chests opened";
        EXPECT_LE(SavedInt(road, "PlayerData:manaCrystals"), 0) << step;
    });
}

// The gems' road killed just before and just after the write of the portal's
// crystals (every write with BREW_KILL_EVERY_WRITE=1): its wood, rock and crystals are paid exactly when the
// saved portal is repaired, and each gem is either in its rock or in the portal.
TEST(TreasureReplay, AKilledPortalRoadKeepsTheRepairWithItsPriceAndEachGemOnce) {
    Road road("garden-portal-killed");
    ASSERT_NO_FATAL_FAILURE(PrepareGemsRoad(road));
    KillRoad kills{
        road, {"--clock", "2026-12-18 12:10:00"}, "garden_gems.txt", {"--clock", "2026-12-18 12:18:00"}};
    kills.KillAtEachWriteOf({"PlayerData:manaCrystals"}, [&](const std::string& step) {
        const auto world = SavedWorld(road, step);
        const auto portal = SiteRecord(world, kPortal.first, kPortal.second);
        const bool repaired = portal.value("purchased", false);
        EXPECT_EQ(SavedInt(road, "PlayerData:manaCrystals"), repaired ? 50 : 60)
            << step << ": " << portal.dump();
        EXPECT_EQ(world["inventory"]["_wood"], repaired ? 45 : 50) << step << ": " << portal.dump();
        EXPECT_EQ(world["inventory"]["_rocks"], repaired ? 45 : 50) << step << ": " << portal.dump();
        const auto gems = portal.value("collectedGems", std::vector<int>{});
        EXPECT_EQ(CellsOfType(world, kGemRockCell) + static_cast<int>(gems.size()), 3)
            << step << ": " << portal.dump();
    });
}
