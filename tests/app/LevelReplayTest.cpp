// Levels replayed on the executable, one road per kind of minigame: the tray, the minigame, the
// stirring, the add-more question, both interstitials, the wand, the saved Brewling and the game-over
// popup's Next to the garden. The scripts are written by tests/app/scripts/roads/level_road.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Png.h"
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


// The garden's card strip as a picture shows it. A card is paper with its portrait above its name; the
// portrait is 170 of the card's 190 units wide and stands 25 units above the card's middle, and a card
// not yet placed wears its orange "New!" tag on the portrait's top edge, at the card's right.
struct Box {
    int x0, y0, x1, y1;
};

bool NearColour(const std::array<int, 3>& c, const std::array<int, 3>& to, int tolerance) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(c[k] - to[k]) > tolerance) return false;
    return true;
}

// The cards, left to right: the runs of paper along a row just below the portraits, each run grown up
// and down along its left edge as far as the paper goes.
std::vector<Box> CardsOnStrip(const engine::ImageRGBA& img, int row) {
    std::vector<Box> cards;
    auto paper = [&](int x, int y) { return NearColour(PixelAt(img, x, y), kPaper, 12); };
    for (int x = 0; x < img.width;) {
        if (!paper(x, row)) {
            ++x;
            continue;
        }
        int end = x;
        while (end < img.width && paper(end, row)) ++end;
        if (end - x > 20) {
            Box b{x, row, end, row + 1};
            while (b.y0 > 0 && paper(x + 1, b.y0 - 1)) --b.y0;
            while (b.y1 < img.height && paper(x + 1, b.y1)) ++b.y1;
            cards.push_back(b);
        }
        x = end;
    }
    return cards;
}

Box PortraitOf(const Box& card) {
    const double unit = (card.x1 - card.x0) / 190.0;
    const double cx = (card.x0 + card.x1) / 2.0, cy = (card.y0 + card.y1) / 2.0 - 25.0 * unit;
    const double half = 85.0 * unit;
    return {static_cast<int>(std::lround(cx - half)), static_cast<int>(std::lround(cy - half)),
            static_cast<int>(std::lround(cx + half)), static_cast<int>(std::lround(cy + half))};
}

// A portrait's pixels as the card shows them: the picture's rows, each pixel RGB.
using Pixels = std::vector<std::array<int, 3>>;

Pixels Crop(const engine::ImageRGBA& img, const Box& b) {
    Pixels out;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            out.push_back(x >= 0 && y >= 0 && x < img.width && y < img.height ? PixelAt(img, x, y)
                                                                                : std::array<int, 3>{0, 0, 0});
    return out;
}

// A portrait file shrunk to a side of n pixels, as the card draws it: colour and cover averaged apart,
// then laid over the card's paper.
Pixels Shrunk(const engine::ImageRGBA& file, int n) {
    Pixels out;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            std::array<double, 4> sum{0, 0, 0, 0};
            int count = 0;
            for (int y = j * file.height / n; y < (j + 1) * file.height / n; ++y)
                for (int x = i * file.width / n; x < (i + 1) * file.width / n; ++x, ++count)
                    for (int k = 0; k < 4; ++k) sum[k] += file.pixels[(static_cast<size_t>(y) * file.width + x) * 4 + k];
            const double cover = count ? sum[3] / count / 255.0 : 0.0;
            std::array<int, 3> c{};
            for (int k = 0; k < 3; ++k)
                c[k] = static_cast<int>(std::lround((count ? sum[k] / count : 0.0) * cover + kPaper[k] * (1.0 - cover)));
            out.push_back(c);
        }
    return out;
}

// How far apart two portraits look: the mean difference of their channels, the "New!" tag's pixels left out.
double Apart(const Pixels& card, const Pixels& other) {
    double sum = 0.0;
    int counted = 0;
    for (size_t i = 0; i < card.size() && i < other.size(); ++i) {
        if (NearColour(card[i], kOrange, 30)) continue;
        for (int k = 0; k < 3; ++k) sum += std::abs(card[i][k] - other[i][k]) / 3.0;
        ++counted;
    }
    return counted ? sum / counted : 0.0;
}

// The share of the pixels where two cards' portraits plainly differ.
double ShareDiffering(const Pixels& a, const Pixels& b) {
    int differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        differing += !NearColour(a[i], b[i], 40);
    return a.empty() ? 0.0 : static_cast<double>(differing) / static_cast<double>(a.size());
}

// The garden pictured with the strip showing a card for each of the Brewlings `ids`, in that order: no
// two cards show the same portrait (at least half a percent of their pixels plainly apart), and each
// card shows its own Brewling's portrait file, nearer to it than to any other Brewling's.
void ExpectEachCardShowsItsOwnPortrait(Road& road, const std::string& file, const std::vector<int>& ids) {
    const auto img = road.Picture(file);
    if (img.pixels.empty()) return;
    const auto cards = CardsOnStrip(img, 642);
    ASSERT_EQ(cards.size(), ids.size()) << road.name << ", " << file << ": a card for each Brewling";
    std::vector<Pixels> shown, portraits;
    const int side = PortraitOf(cards[0]).x1 - PortraitOf(cards[0]).x0;
    for (size_t i = 0; i < cards.size(); ++i) {
        Box p = PortraitOf(cards[i]);
        p.x1 = p.x0 + side, p.y1 = p.y0 + side;
        shown.push_back(Crop(img, p));
        const auto portrait =
            engine::ReadPng(road.data + "/brewling_icons/brewling_icon_" + std::to_string(ids[i]) + ".png");
        ASSERT_TRUE(portrait) << road.name << ": no portrait file of Brewling " << ids[i];
        portraits.push_back(Shrunk(*portrait, side));
    }
    // The tag stands above the portrait, never on it: counted in the portrait's box and in the band
    // from the card's top to the strip's.
    auto orange = [&](const Box& b) {
        int n = 0;
        for (const auto& c : Crop(img, b)) n += NearColour(c, kOrange, 30);
        return n;
    };
    for (size_t i = 0; i < cards.size(); ++i) {
        const Box p = PortraitOf(cards[i]);
        EXPECT_EQ(orange(p), 0) << road.name << ", " << file << ": the \"New!\" tag covers the portrait of Brewling "
                                << ids[i];
        EXPECT_GT(orange({cards[i].x0, cards[i].y0 - 10, cards[i].x1, p.y0}), 40)
            << road.name << ", " << file << ": no \"New!\" tag over the card of Brewling " << ids[i];
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_GE(ShareDiffering(shown[i], shown[j]), 0.005)
                << road.name << ", " << file << ": the cards of Brewlings " << ids[i] << " and " << ids[j]
                << " show the same portrait";
        const double own = Apart(shown[i], portraits[i]);
        EXPECT_LT(own, 8.0) << road.name << ", " << file << ": the card of Brewling " << ids[i]
                            << " does not show its portrait";
        for (size_t j = 0; j < portraits.size(); ++j) {
            if (j == i) continue;
            EXPECT_LT(own, Apart(shown[i], portraits[j]))
                << road.name << ", " << file << ": the card of Brewling " << ids[i] << " looks as much like Brewling "
                << ids[j] << "'s portrait as its own";
        }
    }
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

// The recipe book on its lectern left of the cauldron, as the tray shots show it: the box of its cover,
// and the ink its page is written in (dark violet on the cream paper).
constexpr int kBookX0 = 8, kBookY0 = 430, kBookX1 = 148, kBookY1 = 606;
constexpr std::array<int, 3> kPageInk{74, 20, 140};

bool IsPageInk(const std::array<int, 3>& c) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(c[k] - kPageInk[k]) > 22) return false;
    return true;
}

// On each tray shot the book's lines read on its page, and nothing of the page spills past the book
// along its row of the picture, above the tray's (a page turned over and opened again keeps to its own
// size; a violet ingredient may stand on the tray).
void ExpectBookPage(Road& road, const std::string& picture) {
    const auto img = road.Picture(picture);
    if (img.pixels.empty()) return;
    int inside = 0, outside = 0;
    for (int y = 300; y < std::min(img.height, 615); ++y)
        for (int x = 0; x < img.width; ++x) {
            if (!IsPageInk(PixelAt(img, x, y))) continue;
            const bool onBook = x >= kBookX0 && x < kBookX1 && y >= kBookY0 && y < kBookY1;
            (onBook ? inside : outside) += 1;
        }
    EXPECT_GE(inside, 250) << road.name << ", " << picture << ": the recipe book's lines do not show on its page";
    EXPECT_LT(outside, 40) << road.name << ", " << picture << ": the book's page ink reaches past the book";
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
// tablet beside the cauldron reads its three lines, each lit as its group ends, and the recipe book
// left of it reads its page.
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
    // The recipe book beside it reads its lines from each tray shot, its page turned over twice by the third.
    for (const char* shot : {"bodies-tray.png", "colours-tray.png", "features-tray.png"}) ExpectBookPage(road, shot);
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

// Four levels brewed one after another on one data folder, as a player brews them: a frog egg with a
// fox tuft (the lavender bunny with a fox tail), with ruby dust (a ruby bunny), with ruby dust and a
// bat wing, and (the new cauldron collected first) with ruby dust and a fox tuft. The garden after the
// last Next, and again after a restart with the portraits read back from their files, shows a card for
// each, in the order brewed: each card shows its own Brewling's portrait, and no two look alike, the
// tail that sets the last apart from the second pictured with it.
TEST(LevelReplay, BrewlingsBrewedInFourLevelsEachShowTheirOwnPortraitOnTheirCards) {
    Road road("level-cards");
    ASSERT_NO_FATAL_FAILURE(PrepareStore(road, 0, 0));
    for (const char* level : {"level_dropin.txt", "level_mortar.txt", "level_melting.txt", "level_cauldron.txt"})
        ASSERT_EQ(road.Run(kAdvertsWaitForClose, level), 0) << level << ": " << road.errors;

    const auto brewlings = SavedJson(road, "PlayerData:savedBrewlings")["brewlings"];
    const std::vector<std::vector<std::string>> brewed{{"FrogEgg", "FoxTuft"},
                                                       {"FrogEgg", "RubyDust"},
                                                       {"FrogEgg", "RubyDust", "BatWing"},
                                                       {"FrogEgg", "RubyDust", "FoxTuft"}};
    ASSERT_EQ(brewlings.size(), brewed.size()) << road.name << ": a Brewling from each level";
    std::vector<int> ids;
    for (size_t i = 0; i < brewlings.size(); ++i) {
        EXPECT_EQ(brewlings[i].value("ingredients", std::vector<std::string>{}), brewed[i])
            << road.name << ": the Brewling of level " << i + 1;
        ids.push_back(brewlings[i].value("brewlingId", -1));
    }
    ExpectEachCardShowsItsOwnPortrait(road, "garden.png", ids);
    ASSERT_EQ(road.Run({}, "garden_again.txt"), 0) << road.errors;
    ExpectEachCardShowsItsOwnPortrait(road, "garden-again.png", ids);
}

// A win killed after its portrait was written and before its Brewling was saved leaves a picture under
// an id no Brewling has, and the next Brewling saved takes that id. A brew pictures its Brewling again;
// the debug menu's test Brewling must too: its card shows its own portrait, not the one left there
// (here the first level's Brewling's picture, as a copy).
TEST(LevelReplay, TheDebugMenusTestBrewlingShowsItsOwnPortraitNotOneLeftUnderItsId) {
    Road road("debug-brewling-card");
    ASSERT_NO_FATAL_FAILURE(PrepareStore(road, 0, 0));
    ASSERT_EQ(road.Run(kAdvertsWaitForClose, "level_dropin.txt"), 0) << road.errors;
    const std::string icons = road.data + "/brewling_icons/brewling_icon_";
    std::filesystem::copy_file(icons + "0.png", icons + "1.png");
    ASSERT_EQ(road.Run({"--developer"}, "debug_add_brewling.txt"), 0) << road.errors;

    const auto brewlings = SavedJson(road, "PlayerData:savedBrewlings")["brewlings"];
    ASSERT_EQ(brewlings.size(), 2u) << road.name << ": the first level's Brewling and the test Brewling";
    ASSERT_EQ(brewlings[1].value("brewlingId", -1), 1) << road.name << ": the test Brewling took the next id";
    ExpectEachCardShowsItsOwnPortrait(road, "garden-cards.png", {0, 1});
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
