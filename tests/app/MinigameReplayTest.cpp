// Levels replayed on the executable for the cutting board, the pouring bottle and the scooping
// vial: from Play through the minigame, the stirring, the rest of the level and the game-over popup
// to Next into the garden, each minigame played by the gesture its hint names. Each checks that hint,
// the minigame on screen mid-gesture, the brew it left, the Brewling saved with the ingredient's share
// and its portrait, the crystals, and the garden.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "tests/app/Roads.h"

namespace {
using namespace app_run;

// The second level's brew once the frog egg is stirred in, before its colours come.
constexpr std::array<int, 3> kEggBrew{112, 245, 136};

// What a level's road saved: its one Brewling and the crystals.
struct Brewed {
    nlohmann::json brewling;
    int crystals = -1;
};

// The level's Brewling as saved, with the ingredients it was brewed from, its portrait
// written, the crystals and the next level selected.
Brewed CheckBrewed(const Road& road, const std::vector<std::string>& ingredients, int crystalsBefore,
                   int levelAfter) {
    Brewed out;
    const auto text = SavedString(road.data, "PlayerData:savedBrewlings");
    EXPECT_TRUE(text) << road.name << ", brewed: no Brewling saved";
    const auto saved = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    const bool one = saved.is_object() && saved["brewlings"].is_array() && saved["brewlings"].size() == 1;
    EXPECT_TRUE(one) << road.name << ", brewed: one Brewling saved\n" << (text ? *text : "");
    if (!one) return out;
    out.brewling = saved["brewlings"][0];
    EXPECT_EQ(out.brewling["ingredients"], nlohmann::json(ingredients)) << road.name << ", brewed: its ingredients";
    EXPECT_FALSE(out.brewling["firstName"].get<std::string>().empty()) << road.name << ", brewed: a first name";
    const std::string portrait = road.data + "/brewling_icons/brewling_icon_" +
                                 std::to_string(out.brewling["brewlingId"].get<int>()) + ".png";
    EXPECT_TRUE(std::filesystem::exists(portrait)) << road.name << ", brewed: the portrait written";
    out.crystals = SavedInt(road, "PlayerData:manaCrystals");
    EXPECT_EQ(out.crystals, crystalsBefore + 10) << road.name << ", brewed: +10 crystals";
    EXPECT_EQ(SavedInt(road, "PlayerData:selectedLevelIdx"), levelAfter) << road.name << ", brewed: the next level";
    return out;
}

// The share one ingredient gave the Brewling: what it gives (0 the body, 1 the colour) and
// the body's or the colour's name.
void ExpectShare(const Road& road, const Brewed& brewed, const std::string& ingredient, int type,
                 const std::string& name) {
    nlohmann::json share = nlohmann::json::object();
    // A Brewling keeps each ingredient's share at that ingredient's place in its list.
    if (brewed.brewling.is_object()) {
        const auto& names = brewed.brewling["ingredients"];
        const auto& shares = brewed.brewling["contributions"];
        for (size_t i = 0; i < names.size() && i < shares.size(); ++i)
            if (names[i] == ingredient) share = shares[i];
    }
    EXPECT_EQ(share.value("contributionType", -1), type) << road.name << ", brewed: what " << ingredient << " gives";
    const auto id = share.value(type == 0 ? "bodyId" : "colorId", nlohmann::json::object());
    EXPECT_EQ(id.value("name", ""), name) << road.name << ", brewed: the share of " << ingredient;
}

// The game-over popup with its Next, then the garden's meadow after Next.
void CheckPopupAndGarden(Road& road) {
    auto over = road.Picture("game-over.png");
    road.Expect(over, "game over: Next", {290, 665, 480, 700, kGreen});
    road.Expect(over, "game over: its header card", {20, 150, 150, 175, std::array<int, 3>{65, 44, 93}});
    auto garden = road.Picture("garden.png");
    road.Expect(garden, "the garden after Next: the meadow", {420, 330, 510, 500, kMeadow});
}

// How many pixels of a region lie within `tolerance` of a colour: for what shows
// scattered, like a stream of drops.
int PixelsNear(const engine::ImageRGBA& img, const Region& r, int tolerance = 24) {
    int n = 0;
    for (int y = std::max(0, r.y0); y < std::min<int>(r.y1, img.height); ++y)
        for (int x = std::max(0, r.x0); x < std::min<int>(r.x1, img.width); ++x) {
            const auto c = PixelAt(img, x, y);
            bool near = true;
            for (int k = 0; k < 3; ++k) near = near && std::abs(c[k] - r.colour[k]) <= tolerance;
            n += near;
        }
    return n;
}

// The top of the liquid in the stirring close-up: the first row, going down column x,
// that shows the lit brew instead of the dark inside of the pot.
int LiquidTop(const engine::ImageRGBA& img, int x) {
    for (int y = 200; y < std::min(700, img.height); ++y) {
        const auto c = PixelAt(img, x, y);
        if (c[0] + c[1] + c[2] > 300) return y;
    }
    return -1;
}

// The second level's end once a colour was played: the Brewling in the game-over popup wears it,
// and is saved with it.
void ExpectColourBrewed(Road& road, const std::string& ingredient, const std::string& colourName,
                        std::array<int, 3> worn) {
    road.Expect(road.Picture("game-over.png"), "game over: the Brewling wears the colour of " + ingredient,
                {300, 520, 330, 560, worn});
    const Brewed brewed = CheckBrewed(road, {"FrogEgg", ingredient}, 25, 2);
    ExpectShare(road, brewed, ingredient, 1, colourName);
    CheckPopupAndGarden(road);
}

} // namespace

// The first level with its body cut on the board by the held, sliding finger its hint asks for: the
// knife chops, the cap and the stem's slices lie
// apart, the pieces go into the cauldron and are stirred in; the Brewling takes the mushroom's body.
TEST(MinigameReplay, CuttingTheMushroomOnTheBoardBrewsItsBodyIntoTheBrewling) {
    Road road("level-cutting");
    ASSERT_EQ(road.Run({}, "level_cutting.txt"), 0) << road.errors;
    ExpectHintShows(road, "cut-hint.png", "cutting");

    auto cutting = road.Picture("cutting.png");
    road.Expect(cutting, "cutting: the board slid in", {380, 400, 470, 490, std::array<int, 3>{183, 141, 99}});
    road.Expect(cutting, "cutting: the cap cut off, lying apart", {90, 385, 150, 410, std::array<int, 3>{150, 134, 213}});
    road.Expect(cutting, "cutting: a slice of the stem", {330, 392, 358, 420, std::array<int, 3>{252, 250, 254}});
    EXPECT_NE(road.errors.find("Slice: Ingredient"), std::string::npos) << road.name << ", cutting: the knife sliced";

    auto stirred = road.Picture("stirred-mushroom.png");
    road.Expect(stirred, "stirred: the brew in close-up", {150, 350, 230, 390, std::array<int, 3>{129, 193, 221}});

    const Brewed brewed = CheckBrewed(road, {"MoonMushroom", "FoxTuft"}, 0, 1);
    ExpectShare(road, brewed, "MoonMushroom", 0, "Body_Blob");
    CheckPopupAndGarden(road);
}

// The second level with its colour poured as its hint asks: the bottle taken by a tap, dragged up over
// the cauldron and held there; the bottle over the cauldron streams into it, the brew
// stands higher and turns from the egg's green to the syrup's blue, the add-more question is
// declined, and the Brewling takes the sapphire colour.
TEST(MinigameReplay, PouringTheSyrupRaisesAndColoursTheBrewAndTheBrewling) {
    Road road("level-pouring");
    ASSERT_NO_FATAL_FAILURE(PrepareStore(road, 1, 25));
    ASSERT_EQ(road.Run({}, "level_pouring.txt"), 0) << road.errors;
    ExpectHintShows(road, "pour-hint.png", "pouring");

    auto before = road.Picture("stirred-egg.png");
    road.Expect(before, "before the pour: the egg's green brew", {180, 340, 260, 400, kEggBrew});
    auto pouring = road.Picture("pouring.png");
    const std::array<int, 3> stream{21, 101, 192};
    EXPECT_GE(PixelsNear(pouring, {240, 220, 300, 420, stream}), 150)
        << road.name << ", pouring: the stream falls from the bottle into the cauldron";
    EXPECT_LT(PixelsNear(pouring, {60, 220, 120, 420, stream}), 10) << road.name << ", pouring: and nowhere else";
    auto after = road.Picture("stirred-syrup.png");
    road.Expect(after, "after the pour: the brew turned blue", {150, 350, 230, 390, std::array<int, 3>{114, 154, 232}});
    const int topBefore = LiquidTop(before, 150), topAfter = LiquidTop(after, 150);
    EXPECT_GT(topBefore, 0) << road.name << ": no brew seen before the pour";
    EXPECT_LT(topAfter, topBefore - 10) << road.name << ", after the pour: the brew stands higher";

    ExpectColourBrewed(road, "SapphireSyrup", "Sapphire", {39, 127, 228});
}

// The second level with its colour scooped as its hint asks: the vial taken by a tap opens beside the
// cauldron, and at each short swipe down its spoon tips a load in (two in all); the brew turns from the egg's green to the moss's, and the Brewling takes the emerald
// colour.
TEST(MinigameReplay, ScoopingTheMossFromItsVialColoursTheBrewAndTheBrewling) {
    Road road("level-scooping");
    ASSERT_NO_FATAL_FAILURE(PrepareStore(road, 1, 25));
    ASSERT_EQ(road.Run({}, "level_scooping.txt"), 0) << road.errors;
    ExpectHintShows(road, "scoop-hint.png", "scooping");

    auto scooping = road.Picture("scooping.png");
    road.Expect(scooping, "scooping: the vial beside the cauldron", {355, 285, 372, 300, std::array<int, 3>{43, 116, 49}});
    auto after = road.Picture("stirred-moss.png");
    road.Expect(road.Picture("stirred-egg.png"), "before the scoops: the egg's green brew", {180, 340, 260, 400, kEggBrew});
    road.Expect(after, "after the scoops: the brew turned the moss's green", {150, 350, 230, 390,
                                                                             std::array<int, 3>{124, 219, 129}});

    ExpectColourBrewed(road, "EmeraldMoss", "Emerald", {66, 153, 73});
}
