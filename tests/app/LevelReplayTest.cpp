// Levels replayed on the executable, one road per kind of minigame: the tray, the minigame, the
// stirring, the add-more question, both interstitials, the wand, the saved Brewling and the game-over
// popup's Next to the garden. The scripts are written by tests/app/scripts/roads/level_road.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "tests/app/KillRoads.h"
#include "tests/app/Roads.h"

namespace {
using namespace app_run;

// The colours these roads look for, as the headless renderer draws them.
constexpr std::array<int, 3> kAdvertPanel{23, 21, 35};
constexpr std::array<int, 3> kAdvertClose{220, 91, 91};
// The lit brew, stirred nearly through, with each ingredient's liquid look.
constexpr std::array<int, 3> kBrewFrogEgg{118, 255, 135};
constexpr std::array<int, 3> kBrewFoxTuft{229, 178, 145};
// Ruby dust over the egg's green: a glittering red-brown.
constexpr std::array<int, 3> kBrewRubyDust{172, 109, 91};
// The bat wing's slate over that: a dusky mauve.
constexpr std::array<int, 3> kBrewBatWing{122, 85, 101};
constexpr std::array<int, 3> kPaper{244, 235, 217};
constexpr std::array<int, 3> kDoneButton{140, 132, 150};

// A patch of the liquid in the stirring close-up, clear of the wand and of the floating ingredient.
Region BrewPatch(std::array<int, 3> colour) { return {300, 345, 390, 385, colour}; }

// The adverts stay up until closed by a tap on their Close.
const std::vector<std::string> kAdvertsWaitForClose{"--ad-seconds", "30"};

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The analytics lines of one event, in the order they were sent.
std::vector<nlohmann::json> Events(const Road& road, const std::string& name) {
    std::vector<nlohmann::json> out;
    std::istringstream lines(ReadFile(road.data + "/analytics.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object() && e.value("name", "") == name) out.push_back(e["params"]);
    }
    return out;
}

// The level's steps as its analytics saw them: the ingredients added, and the mini levels completed.
void ExpectSteps(const Road& road, const std::vector<std::string>& added, const std::vector<std::string>& completed) {
    std::vector<std::string> a, c;
    for (const auto& e : Events(road, "ingredientAdded")) a.push_back(e.value("ingredientType", ""));
    for (const auto& e : Events(road, "miniLevelCompleted")) c.push_back(e.value("miniMissionName", ""));
    EXPECT_EQ(a, added) << road.name << ": the ingredients added";
    EXPECT_EQ(c, completed) << road.name << ": the groups and the wand completed";
}

nlohmann::json SavedJson(const Road& road, const std::string& key) {
    const auto text = SavedString(road.data, key);
    auto parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    EXPECT_TRUE(parsed.is_object()) << road.name << ": no readable " << key;
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

// How every level road ends: the Brewling brewed from the ingredients taken (in the order taken) saved
// with a first name and its portrait, the crystals up by 10, each advert shown and closed, the
// game-over popup pictured and Next showing the garden.
void ExpectBrewedAndInTheGarden(Road& road, const std::vector<std::string>& taken, int crystalsBefore,
                                int midLevelAdverts) {
    const auto brewlings = SavedJson(road, "PlayerData:savedBrewlings")["brewlings"];
    ASSERT_EQ(brewlings.size(), 1u) << road.name << ", the win: one Brewling saved";
    const auto& brewling = brewlings[0];
    EXPECT_FALSE(brewling.value("firstName", "").empty()) << road.name << ", the win: the Brewling has a first name";
    const int id = brewling.value("brewlingId", -1);
    EXPECT_TRUE(std::filesystem::exists(road.data + "/brewling_icons/brewling_icon_" + std::to_string(id) + ".png"))
        << road.name << ", the win: the Brewling's portrait written";
    const auto combinations = SavedJson(road, "PlayerData:unlockedBrewlingCombination")["combinations"];
    ASSERT_EQ(combinations.size(), 1u) << road.name << ", the win: its combination recorded";
    EXPECT_EQ(combinations[0]["values"].get<std::vector<std::string>>(), taken)
        << road.name << ", the win: brewed from the ingredients taken";
    EXPECT_EQ(SavedInt(road, "PlayerData:manaCrystals"), crystalsBefore + 10) << road.name << ", the win: +10 crystals";

    const std::string shown = "Publisher: interstitial \"MidLevel_Interstitial\" shown";
    const std::string closed = "Publisher: interstitial \"MidLevel_Interstitial\" closed";
    EXPECT_EQ(Occurrences(road.errors, shown), midLevelAdverts) << road.name << ", the adverts in the level";
    EXPECT_EQ(Occurrences(road.errors, closed), midLevelAdverts) << road.name << ", each closed by its Close";
    EXPECT_EQ(Occurrences(road.errors, "Publisher: interstitial \"EndOfLevel_Interstitial\" closed"), 1)
        << road.name << ", Next: the end-of-level advert closed";

    auto popup = road.Picture("game-over.png");
    road.Expect(popup, "game-over popup: Next", {290, 665, 480, 700, kGreen});
    road.Expect(popup, "game-over popup: the backdrop beside the Brewling", {420, 330, 510, 500, kPurple});
    auto garden = road.Picture("garden.png");
    road.Expect(garden, "Next: the garden's meadow", {420, 330, 510, 500, kMeadow});
}

// The stone tablet right of the cauldron, as the tray shots of the third level show it: each of its
// lines in a box of the picture (they lean with the stone, so the boxes are a little wide).
struct TabletLine {
    const char* word;
    int x0, y0, x1, y1;
};
constexpr TabletLine kTabletLines[] = {
    {"Body", 458, 516, 500, 533}, {"Colour", 446, 536, 502, 553}, {"Feature", 437, 555, 502, 573}};

// The lettering of one line: lit gold on the stone, or cut dark into it.
struct Lettering {
    int lit = 0, cut = 0;
};
Lettering LetteringOf(const engine::ImageRGBA& img, const TabletLine& line) {
    Lettering l;
    for (int y = line.y0; y < line.y1; ++y)
        for (int x = line.x0; x < line.x1; ++x) {
            const auto c = PixelAt(img, x, y);
            l.lit += c[0] > 200 && c[1] > 170 && c[2] < 190 && c[0] - c[2] > 50;
            l.cut += std::max({c[0], c[1], c[2]}) < 90;
        }
    return l;
}

// On each picture the lines of the groups that have ended are lit and the others read cut into the
// stone; `dark` is a picture where the whole scene is dimmed, so only the lit lines can be told.
void ExpectTablet(Road& road, const std::string& picture, int linesLit, bool dark = false) {
    const auto img = road.Picture(picture);
    if (img.pixels.empty()) return;
    for (int i = 0; i < 3; ++i) {
        const Lettering l = LetteringOf(img, kTabletLines[i]);
        const std::string where = road.name + ", " + picture + ", the tablet's \"" + kTabletLines[i].word + "\"";
        if (i < linesLit) {
            EXPECT_GE(l.lit, 30) << where << ": its group has ended, so it reads lit in gold";
        } else {
            EXPECT_LT(l.lit, 10) << where << ": its group has not ended, yet it reads lit";
            if (!dark) {
                EXPECT_GE(l.cut, 60) << where << ": no lettering cut into the stone";
            }
        }
    }
}

} // namespace

// The first level by the finger: a frog egg and a fox tuft taken from their trays with a press and a
// small drag and dropped into the cauldron, each stirred in until the brew takes its colour; the
// group-end adverts closed, the wand waved, the brew's advert closed; the game-over popup, and Next on
// to the garden.
TEST(LevelReplay, DropInIngredientsBrewTheFirstLevelToItsBrewlingAndNextShowsTheGarden) {
    Road road("level-dropin");
    ASSERT_NO_FATAL_FAILURE(PrepareStore(road, 0, 25));
    ASSERT_EQ(road.Run(kAdvertsWaitForClose, "level_dropin.txt"), 0) << road.errors;

    const auto stirred = road.Picture("stirred-egg.png");
    road.Expect(stirred, "the frog egg stirred in: the brew turns green", BrewPatch(kBrewFrogEgg));
    // How far the stir has come shows above the banner: the bar filled most of the way, not all of it.
    road.Expect(stirred, "stirring: its progress bar filled", {100, 18, 330, 32, kOrange});
    road.Expect(stirred, "stirring: its progress bar not yet full", {400, 18, 438, 32, kNight});
    road.Expect(road.Picture("stirred-tuft.png"), "the fox tuft stirred in: the brew turns orange",
                BrewPatch(kBrewFoxTuft));
    auto advert = road.Picture("advert.png");
    road.Expect(advert, "the group-end advert: its panel", {20, 620, 520, 800, kAdvertPanel});
    road.Expect(advert, "the group-end advert: its Close", {168, 285, 198, 310, kAdvertClose});

    ExpectSteps(road, {"FrogEgg", "FoxTuft"}, {"Bodies", "Features", "tap wand"});
    // Two groups and the brew: an advert after each.
    ExpectBrewedAndInTheGarden(road, {"FrogEgg", "FoxTuft"}, 25, 3);
}

// The second level: a frog egg dropped in, then ruby dust tapped on its tray, pounded by a held finger
// in the mortar and tipped into the cauldron, and stirred in; the add-more question answered Done, so
// the group of colours ends after one; the wand, the Brewling and the garden as ever.
TEST(LevelReplay, RubyDustPoundedInTheMortarColoursTheBrewAndDoneEndsItsGroup) {
    Road road("level-mortar");
    ASSERT_NO_FATAL_FAILURE(PrepareStore(road, 1, 0));
    ASSERT_EQ(road.Run(kAdvertsWaitForClose, "level_mortar.txt"), 0) << road.errors;

    road.Expect(road.Picture("stirred-egg.png"), "the frog egg stirred in", BrewPatch(kBrewFrogEgg));
    // The colours' tray and the pestle at work, each read and pressed as a player would.
    road.Picture("colours-tray.png");
    ExpectHintShows(road, "mortar-hint.png", "the mortar");
    road.Picture("pounding.png");
    road.Expect(road.Picture("stirred-ruby.png"), "the ruby dust stirred in: the brew turns red-brown",
                BrewPatch(kBrewRubyDust));
    auto question = road.Picture("question.png");
    road.Expect(question, "the add-more question: its card", {70, 460, 470, 480, kPaper});
    road.Expect(question, "the add-more question: Add more", {130, 545, 410, 565, kGreen});
    road.Expect(question, "the add-more question: Done", {130, 635, 410, 650, kDoneButton});

    ExpectSteps(road, {"FrogEgg", "RubyDust"}, {"Bodies", "Colors", "tap wand"});
    // Done leaves the group of two colours after one: the brew is the egg and the dust.
    ExpectBrewedAndInTheGarden(road, {"FrogEgg", "RubyDust"}, 0, 3);
}

// The third level: a frog egg dropped in, ruby dust pounded, then the bat wing's melting pot tapped,
// dragged down onto its burner and held there until it has melted, carried over the cauldron and
// poured; each stirred in, the brew darkening from red-brown to mauve as the wing goes in. Its stone
// tablet beside the cauldron reads its three lines, each lit as its group ends.
TEST(LevelReplay, ABatWingMeltedOverTheBurnerPoursIntoTheBrewAndTheLevelIsWon) {
    Road road("level-melting");
    ASSERT_NO_FATAL_FAILURE(PrepareStore(road, 2, 40));
    ASSERT_EQ(road.Run(kAdvertsWaitForClose, "level_melting.txt"), 0) << road.errors;

    road.Expect(road.Picture("stirred-ruby.png"), "the ruby dust stirred in", BrewPatch(kBrewRubyDust));
    // The stone tablet lights a line as each group ends: none on the first tray, all three at the wand.
    ExpectTablet(road, "bodies-tray.png", 0);
    ExpectTablet(road, "colours-tray.png", 1);
    ExpectTablet(road, "features-tray.png", 2);
    ExpectTablet(road, "wand.png", 3, true);
    ExpectHintShows(road, "melt-hint.png", "the melting pot");
    road.Picture("melting.png"); // the pot on its burner, read and pressed as a player would
    road.Expect(road.Picture("stirred-wing.png"), "the melted bat wing stirred in: the brew turns mauve",
                BrewPatch(kBrewBatWing));
    // This level's win opens rays behind the Brewling: beside it the backdrop is no longer plain.
    const auto gameOver = road.Picture("game-over.png");
    for (const int x0 : {100, 370})
        EXPECT_NE(CheckRegion(gameOver, {x0, 440, x0 + 70, 520, kPurple}, 0.8, 8), "")
            << road.name << ", the end-screen rays beside the Brewling";

    ExpectSteps(road, {"FrogEgg", "RubyDust", "BatWing"}, {"Bodies", "Colors", "Features", "tap wand"});
    // Three groups of one and the brew: an advert after each.
    ExpectBrewedAndInTheGarden(road, {"FrogEgg", "RubyDust", "BatWing"}, 40, 4);
}

// The fifth level: egg and ruby dust (the question answered Done), then a ram horn tapped on the
// feature tray and rubbed from side to side over the grater until grated away, its flakes stirred in;
// the question answered Add more, and a fox tuft dropped in as the second feature. The ram horn is
// chest loot, locked on a fresh player's tray: this player has already won it from a chest, so the
// saved list of unlocked ingredients holds it before the game starts.
TEST(LevelReplay, ARamHornGratedAndAnotherFeatureAddedWhenAskedBrewTheFifthLevel) {
    Road road("level-grating");
    ASSERT_NO_FATAL_FAILURE(PrepareStore(road, 4, 5));
    {
        engine::KeyValueStore store;
        ASSERT_TRUE(store.Open(road.data + "/savedata.db"));
        store.SetString("PlayerData:unlockedIngredients", R"({"values":["RamHorn"]})");
        ASSERT_TRUE(store.Save());
        store.Close();
    }
    ASSERT_EQ(road.Run(kAdvertsWaitForClose, "level_grating.txt"), 0) << road.errors;

    road.Expect(road.Picture("stirred-ruby.png"), "the ruby dust stirred in", BrewPatch(kBrewRubyDust));
    // The features' tray and the grater at work, each read and pressed as a player would.
    road.Picture("features-tray.png");
    ExpectHintShows(road, "grate-hint.png", "the grater");
    road.Picture("grating.png");
    auto question = road.Picture("question.png");
    road.Expect(question, "the add-more question after the horn: Add more", {130, 545, 410, 565, kGreen});

    // The level counts a mini level per ingredient: the two features complete theirs in turn.
    ExpectSteps(road, {"FrogEgg", "RubyDust", "RamHorn", "FoxTuft"},
                {"Bodies", "Colors", "Features", "Features", "tap wand"});
    // Done ended the colours after one; Add more kept the features open for a second.
    ExpectBrewedAndInTheGarden(road, {"FrogEgg", "RubyDust", "RamHorn", "FoxTuft"}, 5, 4);
}

// The first level's road killed just before and just after the write of its
// crystals (every write with BREW_KILL_EVERY_WRITE=1): the next
// start finds the Brewling, its combination, the +10 crystals and the next
// level selected all together or none of them, and once the garden has been
// opened the Brewling has its portrait, made again when its file is missing.
TEST(LevelReplay, AKilledWinKeepsTheBrewlingItsCrystalsAndTheNextLevelTogether) {
    Road road("level-win-killed");
    ASSERT_NO_FATAL_FAILURE(PrepareStore(road, 0, 25));
    const std::string portrait = road.data + "/brewling_icons/brewling_icon_0.png";
    KillRoad kills{road, kAdvertsWaitForClose, "level_dropin.txt", {}};
    kills.KillAtEachWriteOf({"PlayerData:manaCrystals"}, [&](const std::string& step) {
        const auto saved = SavedString(road.data, "PlayerData:savedBrewlings");
        const auto list = saved ? nlohmann::json::parse(*saved, nullptr, false) : nlohmann::json::object();
        const int won =
            list.is_object() ? static_cast<int>(list.value("brewlings", nlohmann::json::array()).size()) : -1;
        ASSERT_TRUE(won == 0 || won == 1) << step << ": " << saved.value_or("no list");
        const auto combinations = SavedString(road.data, "PlayerData:unlockedBrewlingCombination");
        EXPECT_EQ(combinations.value_or("").find("FrogEgg") != std::string::npos, won == 1) << step;
        EXPECT_EQ(SavedInt(road, "PlayerData:manaCrystals"), 25 + 10 * won) << step;
        EXPECT_EQ(SavedInt(road, "PlayerData:selectedLevelIdx"), won) << step;
        if (step.find("started again") != std::string::npos && won == 1) {
            EXPECT_TRUE(std::filesystem::exists(portrait)) << step << ": the Brewling has no portrait";
        }
    });
    // The win kept, its portrait file lost: the garden's card makes it again.
    std::filesystem::remove(portrait);
    ASSERT_EQ(road.Run({}, "garden_again.txt"), 0) << road.errors;
    EXPECT_TRUE(std::filesystem::exists(portrait)) << "the missing portrait made again";
}
