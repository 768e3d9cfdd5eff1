// The garden played by touch in the real executable, headless, from road
// scripts of taps, drags and clock jumps; checked through the world it saved
// and the pictures it took.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "tests/app/AppRun.h"

namespace {
using app_run::CheckRegion;
using app_run::Region;

using Cell = std::pair<int, int>;
constexpr Cell kShrub{3, 8}, kOvergrown{6, 5}, kFlowerbed{2, 2};
constexpr long long kTicksPerSecond = 10'000'000;
constexpr std::array<int, 3> kMeadow{124, 196, 90}, kPurple{91, 60, 136};

nlohmann::json* CellAt(nlohmann::json& world, Cell c) {
    for (auto& column : world["grid"])
        for (auto& cell : column["column"])
            if (cell["gridPosition"]["x"] == c.first && cell["gridPosition"]["y"] == c.second) return &cell;
    return nullptr;
}

// The start-up pass seeds the first world; then only the road's sites are
// ready, the overgrown site's kinds are fixed, two of three saved Brewlings
// stand in the clearing, the camera looks at the three sites and the garden button is
// unlocked.
void SeedRoadWorld(const std::string& dataDir) {
    ASSERT_EQ(app_run::RunApp({"--headless", "--draw-pictures-only", "--frames", "200", "--data-dir", dataDir, "--clock",
                               "2026-12-18 12:00:00"}),
              0);
    ASSERT_TRUE(engine::SaveStore::Open(dataDir + "/" + engine::SaveStore::fileName));
    auto world = nlohmann::json::parse(engine::SaveStore::GetString("PlayerData:gardenGrid"));
    const std::set<Cell> ready{kShrub, kOvergrown, {6, 6}, {7, 5}, {7, 6}};
    for (auto& column : world["grid"])
        for (auto& cell : column["column"])
            cell["isReadyToExecute"] = ready.count({cell["gridPosition"]["x"], cell["gridPosition"]["y"]}) > 0;
    auto* overgrown = CellAt(world, kOvergrown);
    ASSERT_TRUE(overgrown && (*overgrown)["cellType"] == 4) << "the seed's overgrown site moved";
    (*overgrown)["data"] = R"({"hiddenBuildingType":0,"buildingType":0,"shrubTypes":[1,2,2,1]})";
    ASSERT_EQ((*CellAt(world, kFlowerbed))["cellType"], 2) << "the seed's flowerbed moved";
    ASSERT_EQ((*CellAt(world, kShrub))["cellType"], 1) << "the seed's shrub moved";

    nlohmann::json saved = nlohmann::json::array(), placed = nlohmann::json::array();
    const std::pair<const char*, Cell> brewlings[] = {{"Body_Blob", {2, 3}}, {"Body_Bunny", {5, 3}}, {"Body_Drake", {-1, -1}}};
    int id = 0;
    for (const auto& [body, at] : brewlings) {
        ++id;
        saved.push_back({{"brewlingId", id},
                         {"firstName", "Pip"},
                         {"contributions", {{{"contributionType", 0}, {"bodyId", {{"name", body}}}}}}});
        if (at.first >= 0)
            placed.push_back({{"brewlingId", id}, {"position", {{"x", at.first}, {"y", at.second}}}, {"stamina", 100}});
    }
    world["brewlings"] = placed;
    // The ground point 7 and 8 units into the world, 24 units back along the
    // garden shot's 45-degree view: the script's taps are placed for this pose.
    const auto& o = world["worldOffset"];
    const float back = 24.0f * std::sqrt(0.5f);
    world["hasCameraPos"] = true;
    world["cameraPos"] = {{"x", o["x"].get<float>() + 7}, {"y", o["y"]}, {"z", o["z"].get<float>() + 8}};
    world["cameraOffset"] = {{"x", 0}, {"y", back}, {"z", -back}};
    engine::SaveStore::SetString("PlayerData:gardenGrid", world.dump());
    engine::SaveStore::SetString("PlayerData:savedBrewlings", nlohmann::json{{"brewlings", saved}}.dump());
    engine::SaveStore::SetInt("PlayerData:selectedLevelIdx", 1);
    EXPECT_TRUE(engine::SaveStore::Save());
    engine::SaveStore::Close();
}

// A world saved with a shrub, an overgrown site and the flowerbed ready, two
// Brewlings in the clearing and a third on its card: the card is dragged into
// the garden and taps send the Brewlings to work.
TEST(GardenRoad, ACardDragAndTapsClearAShrubAndAnOvergrownSiteAndTendTheFlowerbed) {
    const std::string work = app_run::TempPath("road-garden-sites");
    const std::string data = work + "/data";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(data);
    ASSERT_NO_FATAL_FAILURE(SeedRoadWorld(data));

    std::string errors;
    ASSERT_EQ(app_run::RunApp({"--headless", "--ad-seconds", "0", "--check-screens", "--draw-pictures-only", "--clock", "2026-12-18 12:10:00",
                               "--data-dir", data, "--input",
                               std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/roads/garden_sites.txt"},
                              &errors, work),
              0)
        << errors;

    const auto text = app_run::SavedString(data, "PlayerData:gardenGrid");
    ASSERT_TRUE(text);
    auto world = nlohmann::json::parse(*text);
    std::set<int> inGarden;
    for (const auto& b : world["brewlings"]) inGarden.insert(b["brewlingId"].get<int>());
    EXPECT_EQ(inGarden, (std::set<int>{1, 2, 3})) << "the card's Brewling was placed";
    EXPECT_EQ((*CellAt(world, kShrub))["cellType"], 0) << "the shrub was cleared";
    EXPECT_EQ((*CellAt(world, kOvergrown))["cellType"], 5) << "every overgrown cell was cleared and its building placed";
    // Tended once regrown: a second regrowth started well after the first.
    const auto bed = nlohmann::json::parse((*CellAt(world, kFlowerbed))["data"].get<std::string>());
    const long long opened = 639331926000000000LL; // 2026-12-18 12:10:00
    EXPECT_TRUE(bed["isProcessing"].get<bool>() || bed["isProcessingComplete"].get<bool>()) << bed.dump();
    EXPECT_GT(bed["startProcessTick"].get<long long>(), opened + 15 * kTicksPerSecond) << "the flowerbed was tended";
    const int stock = world["inventory"]["_rocks"].get<int>() + world["inventory"]["_wood"].get<int>();
    EXPECT_GT(stock, 0) << "the clearing paid into the saved stock";

    // The first picture's card strip covers this ground; the later ones show it.
    ASSERT_TRUE(engine::ReadPng(work + "/garden.png"));
    for (const char* shot : {"garden working.png", "garden worked.png"}) {
        auto img = engine::ReadPng(work + "/" + shot);
        ASSERT_TRUE(img) << shot;
        // Below the unbought building's blueprint outline, over the Back button.
        EXPECT_EQ(CheckRegion(*img, {150, 600, 400, 670, kMeadow}), "") << shot << ": the meadow between the sites";
    }
    auto left = engine::ReadPng(work + "/garden left.png");
    ASSERT_TRUE(left);
    EXPECT_EQ(CheckRegion(*left, {20, 300, 520, 440, kPurple}), "") << "back on the main panel";
    app_run::ExpectScreenChecks(work, "garden sites");
    std::filesystem::remove_all(work);
}

// A first run with the debug menu: SuperCheat unlocks the garden button, and
// the garden shows the seeded world with the cheat's stock, not a blank screen.
TEST(GardenRoad, AfterSuperCheatTheGardenButtonShowsTheSeededWorld) {
    const std::string work = app_run::TempPath("road-garden-supercheat");
    const std::string data = work + "/data";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(data);
    std::string errors;
    ASSERT_EQ(app_run::RunApp({"--headless", "--developer", "--ad-seconds", "0", "--check-screens", "--draw-pictures-only", "--clock",
                               "2026-12-18 12:00:00",
                               "--data-dir", data, "--input",
                               std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/roads/garden_supercheat.txt"},
                              &errors, work),
              0)
        << errors;
    const auto text = app_run::SavedString(data, "PlayerData:gardenGrid");
    ASSERT_TRUE(text);
    const auto world = nlohmann::json::parse(*text);
    EXPECT_EQ(world["width"], 12) << "the seeded first world";
    EXPECT_EQ(world["inventory"]["_rocks"], 99999);
    EXPECT_EQ(world["inventory"]["_wood"], 99999);
    auto garden = engine::ReadPng(work + "/garden.png");
    ASSERT_TRUE(garden);
    EXPECT_EQ(CheckRegion(*garden, {120, 600, 400, 670, kMeadow}), "") << "the meadow ground";
    auto main = engine::ReadPng(work + "/main.png");
    ASSERT_TRUE(main);
    EXPECT_EQ(CheckRegion(*main, {20, 300, 520, 440, kPurple}), "") << "back on the main panel";
    app_run::ExpectScreenChecks(work, "garden supercheat");
    std::filesystem::remove_all(work);
}

} // namespace
