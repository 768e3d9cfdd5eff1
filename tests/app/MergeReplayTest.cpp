// The merge level replayed on the executable: three first-tier Brewlings brewed into one of the
// second tier from the garden's merge cauldron.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "tests/app/KillRoads.h"
#include "tests/app/Roads.h"

namespace {
using namespace app_run;
using nlohmann::json;

json Body(const std::string& body, const std::string& tribe) {
    return {{"contributionType", 0}, {"bodyId", {{"name", body}}}, {"tribeName", tribe}, {"rarity", 0}};
}
json Colour(const std::string& colour, const std::string& tribe) {
    return {{"contributionType", 1}, {"colorId", {{"name", colour}}}, {"tribeName", tribe}, {"rarity", 0}};
}
json Feature(int location, int theme, const std::string& tribe, int rarity) {
    return {{"contributionType", 2},
            {"featureId", {{"location", location}, {"theme", theme}}},
            {"tribeName", tribe},
            {"rarity", rarity}};
}
json Brewed(int id, const std::string& firstName, std::vector<json> contributions, std::vector<std::string> ingredients) {
    return {{"brewlingId", id}, {"firstName", firstName}, {"tier", 0}, {"contributions", contributions},
            {"ingredients", ingredients}};
}

std::vector<int> PlacedIds(const json& world) {
    std::vector<int> ids;
    for (const auto& b : world["brewlings"]) ids.push_back(b["brewlingId"].get<int>());
    return ids;
}

// The saved text of a world as JSON, or an empty object.
json World(const Road& road, const std::string& key, const std::string& step) {
    const auto text = SavedString(road.data, key);
    EXPECT_TRUE(text) << road.name << ", " << step << ": no " << key;
    auto j = text ? json::parse(*text, nullptr, false) : json();
    return j.is_object() ? j : json::object();
}

// Both worlds seeded by the game's own start-up pass, the four Brewlings saved as a player
// who brewed the first three levels would have them, and placed on the same cells in both
// worlds; the second world is the one on show.
void PrepareBothWorlds(Road& road) {
    ASSERT_NO_FATAL_FAILURE(SeedWorkers(road,
                                        {{1, "Body_Blob", 3, 1, 100.0f},
                                         {2, "Body_Bunny", 1, 3, 100.0f},
                                         {3, "Body_Blob", 7, 3, 100.0f},
                                         {4, "Body_Bunny", 7, 1, 100.0f}},
                                        "2026-12-18 12:00:00"));
    {
        engine::KeyValueStore store;
        ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
        store.SetInt("PlayerData:worldIdx", 1);
        ASSERT_TRUE(store.Save());
        store.Close();
    }
    ASSERT_EQ(road.Run({"--frames", "200", "--clock", "2026-12-18 12:01:00"}, ""), 0) << road.errors;
    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
    auto first = json::parse(store.GetString("PlayerData:gardenGrid"), nullptr, false);
    auto second = json::parse(store.GetString("PlayerData:gardenGrid2"), nullptr, false);
    ASSERT_TRUE(first.is_object() && second.is_object()) << road.name << ": the start-up passes saved no worlds";
    second["brewlings"] = first["brewlings"];
    store.SetString("PlayerData:gardenGrid2", second.dump());
    const json saved = json::array({
        Brewed(1, "Pip", {Body("Body_Blob", "Puffcap"), Feature(2, 1, "Foxtail", 0)}, {"MoonMushroom", "FoxTuft"}),
        Brewed(2, "Bo", {Body("Body_Bunny", "Hopper"), Colour("Ruby", "Ruby"), Colour("Sapphire", "Azure")},
               {"FrogEgg", "RubyDust", "SapphireSyrup"}),
        Brewed(3, "Kit", {Body("Body_Blob", "Puffcap"), Colour("Ruby", "Ruby"), Feature(3, 9, "Batwing", 1)},
               {"MoonMushroom", "RubyDust", "BatWing"}),
        Brewed(4, "Dot", {Body("Body_Bunny", "Hopper"), Feature(2, 1, "Foxtail", 0)}, {"FrogEgg", "FoxTuft"}),
    });
    store.SetString("PlayerData:savedBrewlings", json{{"brewlings", saved}}.dump());
    ASSERT_TRUE(store.Save());
    store.Close();
}

} // namespace

// The cauldron in the second world, tapped with four first-tier Brewlings saved: the merge level
// takes the first three from its tray, one per group, and fuses them. The saved list then holds
// the fused second-tier Brewling and the fourth, and neither world keeps the three sources.
TEST(MergeReplay, TheCauldronFusesThreeFirstTierBrewlingsIntoOneOfTheSecondTier) {
    Road road("merge");
    ASSERT_NO_FATAL_FAILURE(PrepareBothWorlds(road));
    ASSERT_EQ(road.Run({"--clock", "2026-12-18 12:05:00"}, "merge_cauldron.txt"), 0) << road.errors;

    // What each picture shows, step by step. The Brewlings are lit bodies: half of their region
    // near their colour is enough.
    struct Look {
        std::string picture, step;
        Region region;
        bool body = false;
    };
    const std::array<int, 3> snow{230, 244, 255}, pot{41, 41, 50}, ruby{215, 60, 60};
    const std::vector<Look> looks{
        {"cauldron.png", "the cauldron in the second world", {235, 475, 315, 495, pot}},
        {"cauldron.png", "the cauldron's invitation pointer", {264, 425, 282, 440, {255, 179, 71}}},
        {"cauldron.png", "the snow around it", {300, 520, 420, 580, snow}},
        {"tray.png", "merge level: the backdrop", {10, 250, 60, 500, kPurple}},
        {"tray.png", "merge level: the group's title card", {45, 135, 70, 195, {36, 24, 54}}},
        {"tray.png", "merge level: the scene's cauldron", {200, 420, 340, 470, {40, 52, 60}}},
        {"tray.png", "merge level: the first Brewling of the tray, undyed", {125, 595, 155, 625, {215, 205, 240}}, true},
        {"tray.png", "merge level: the third, ruby, over the tray's third plate", {387, 595, 417, 620, ruby}, true},
        {"tray-last.png", "merge level, third group: the ruby Brewling first on the tray", {125, 595, 155, 625, ruby},
         true},
        {"tray-last.png", "merge level, third group: the third plate empty", {391, 635, 406, 648, {211, 205, 207}}},
        {"wand.png", "wand step: the three step dots done", {210, 218, 230, 232, kGreen}},
        {"wand.png", "wand step: the cauldron", {155, 420, 385, 470, {30, 40, 47}}},
        {"popup.png", "game-over popup: its band", {0, 0, 540, 20, {65, 44, 93}}},
        {"popup.png", "game-over popup: Next", {285, 662, 335, 700, kGreen}},
        {"popup.png", "game-over popup: the fused Brewling, ruby", {300, 420, 400, 480, ruby}, true},
        {"garden-after.png", "garden after the merge: no invitation over the cauldron", {150, 380, 340, 425, snow}},
        {"garden-after.png", "garden after the merge: the cauldron", {190, 500, 290, 525, pot}},
    };
    std::map<std::string, engine::ImageRGBA> pictures;
    for (const Look& look : looks) {
        if (!pictures.count(look.picture)) pictures[look.picture] = road.Picture(look.picture);
        if (look.body)
            road.Expect(pictures[look.picture], look.step, look.region, 0.5, 50);
        else
            road.Expect(pictures[look.picture], look.step, look.region);
    }

    const std::set<int> sources{1, 2, 3};
    const auto text = SavedString(road.data, "PlayerData:savedBrewlings");
    ASSERT_TRUE(text) << "merge: no saved Brewlings";
    const auto list = json::parse(*text, nullptr, false);
    ASSERT_TRUE(list.is_object()) << "merge: the saved Brewlings are not JSON";
    std::vector<int> ids;
    for (const auto& b : list["brewlings"]) ids.push_back(b["brewlingId"].get<int>());
    ASSERT_EQ(ids, (std::vector<int>{4, 5})) << "merge, saved list: the fourth stays, the fused one is new";
    const json& fused = list["brewlings"][1];
    EXPECT_EQ(fused["tier"], 1) << "merge, the fused Brewling";
    EXPECT_NE(fused["firstName"].get<std::string>(), "") << "merge, the fused Brewling: named";
    // Body from the first source, the first colour of the second, the first feature of the third.
    ASSERT_EQ(fused["contributions"].size(), 3u) << "merge, the fused Brewling: " << fused.dump();
    EXPECT_EQ(fused["contributions"][0]["colorId"]["name"], "Ruby");
    EXPECT_EQ(fused["contributions"][1]["featureId"]["theme"], 9);
    EXPECT_EQ(fused["contributions"][1]["featureId"]["location"], 3);
    EXPECT_EQ(fused["contributions"][2]["bodyId"]["name"], "Body_Blob");
    EXPECT_EQ(fused["ingredients"], json::array({"MoonMushroom", "RubyDust", "BatWing"}));
    EXPECT_TRUE(std::filesystem::exists(road.data + "/brewling_icons/brewling_icon_5.png"))
        << "merge: the fused Brewling's portrait";

    for (const std::string key : {"PlayerData:gardenGrid", "PlayerData:gardenGrid2"}) {
        const auto world = World(road, key, "after the merge");
        EXPECT_EQ(PlacedIds(world), (std::vector<int>{4})) << "merge, " << key << ": only the fourth is placed";
        for (const auto& w : Working(world))
            EXPECT_FALSE(sources.count(w.worker)) << "merge, " << key << ": a source still at work at (" << w.x << ", "
                                                  << w.y << ")";
    }

    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
    EXPECT_EQ(store.GetInt("PlayerData:hasMergedBrewling"), 1) << "merge: the first merge is remembered";
    EXPECT_EQ(store.GetInt("PlayerData:selectedLevelIdx"), 1) << "merge: the selected level stays";
    EXPECT_EQ(store.GetInt("PlayerData:manaCrystals"), 10) << "merge: +10 crystals";
    EXPECT_EQ(store.GetInt("PlayerData:worldIdx"), 1) << "merge: back in the second world";
    store.Close();
}

// The merge road killed just before and just after the write of its crystals
// (every write with BREW_KILL_EVERY_WRITE=1): the next start
// finds the three sources in the saved list and placed in the second world,
// or the fused Brewling, the +10 crystals and the sources gone from the list
// and from both worlds; never a mix.
TEST(MergeReplay, AKilledMergeKeepsTheFusedBrewlingWithItsSourcesGone) {
    Road road("merge-killed");
    ASSERT_NO_FATAL_FAILURE(PrepareBothWorlds(road));
    KillRoad kills{
        road, {"--clock", "2026-12-18 12:05:00"}, "merge_cauldron.txt", {"--clock", "2026-12-18 12:07:00"}};
    kills.KillAtEachWriteOf({"PlayerData:manaCrystals"}, [&](const std::string& step) {
        const auto text = SavedString(road.data, "PlayerData:savedBrewlings");
        const auto list = text ? json::parse(*text, nullptr, false) : json::object();
        std::vector<int> ids;
        if (list.is_object())
            for (const auto& b : list.value("brewlings", json::array()))
                ids.push_back(b.value("brewlingId", -1));
        const bool merged = ids == std::vector<int>{4, 5};
        EXPECT_TRUE(merged || ids == (std::vector<int>{1, 2, 3, 4})) << step << ": " << list.dump();
        EXPECT_EQ(std::max(0, SavedInt(road, "PlayerData:manaCrystals")), 10 * merged) << step;
        EXPECT_EQ(SavedInt(road, "PlayerData:hasMergedBrewling") == 1, merged) << step;
        const std::set<int> sources{1, 2, 3};
        auto second = PlacedIds(World(road, "PlayerData:gardenGrid2", step));
        std::sort(second.begin(), second.end());
        for (const char* key : {"PlayerData:gardenGrid", "PlayerData:gardenGrid2"})
            for (int id : PlacedIds(World(road, key, step)))
                EXPECT_FALSE(merged && sources.count(id))
                    << step << ", " << key << ": source " << id << " kept";
        if (!merged) {
            EXPECT_EQ(second, (std::vector<int>{1, 2, 3, 4})) << step << ": the sources left the world";
        }
    });
}
