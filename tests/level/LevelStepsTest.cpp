// The order of play of a level, played by touch in the shipped game scene:
// which steps come, how often the add-more question and the adverts come,
// where the wand goes after each stir, and what the win step leaves saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/Publisher.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "engine/serial/Instantiate.h"
#include "level/LevelAssets.h"
#include "level/RockManual.h"
#include "tests/level/LevelRun.h"
#include "tests/minigames/MinigameDrivers.h"

namespace {

using Step = Level::LevelSteps;
using Pose = WandAnimation::IngredientPosition;

// One brew in a world of its own. Its groups hold drop-ins only, so that every ingredient is played
// by touch (the shipped groups hold one drop-in each).
struct Brew {
    testing_support::TestWorld world;
    level_run::LevelRun run{world};

    ~Brew() {
        GameManager::miniLevelEventsForGroups = false;
        LevelAssets::ResetInstance(); // the group added here goes with it
    }

    // Boots to the main panel; the level on show then gets groups of these counts (none: its own).
    bool Boot(const std::vector<int>& counts) {
        if (!run.BootToMain()) return false;
        auto level = Level::current;
        if (!level) return false;
        if (counts.empty()) return true;
        // The level never offers an ingredient twice, so each one is a copy of the shipped drop-in
        // under a name of its own, free to take.
        auto* assets = LevelAssets::Instance();
        auto* frogEgg = LevelAssets::GetIngredient("FrogEgg");
        if (!assets || !frogEgg) return false;
        LevelAssets::IngredientGroup drops;
        drops.groupName = "TestDrops";
        for (int i = 0; i < 6; ++i) {
            const std::string name = "TestDrop" + std::to_string(i);
            auto copy = engine::Instantiate(*frogEgg);
            copy->SetActive(false);
            copy->SetName(name);
            auto ingredient = copy->GetComponent<IngredientBase>();
            ingredient->isUnlockable = ingredient->isPurchasable = ingredient->isUnlockWithRV = false;
            assets->ingredients.push_back(engine::TemplateRef<>(copy));
            drops.ingredients.push_back(IngredientId{name});
        }
        assets->ingredientGroups.push_back(drops);
        level->ingredientGroups.clear();
        for (int count : counts) level->ingredientGroups.push_back({IngredientGroupId{"TestDrops"}, count});
        // The first tray was made with the level; make it again from the new first group.
        if (level->groupedIngredients) engine::DestroyImmediate(level->groupedIngredients->gameObject().Get());
        level->CreateIngredientGroup(0);
        return true;
    }

    bool Play() {
        run.TapPlay();
        return run.PlayToWin();
    }

    static int AnalyticsCount(const std::string& event) {
        const auto& lines = engine::Publisher::Get().recentEventLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find("\"" + event + "\"") != std::string::npos;
        }));
    }
};

// Group counts and answers to the add-more question in, the order of play out.
TEST(LevelSteps, TheChainFollowsTheGroupCountsAndTheAnswers) {
    struct Row {
        const char* name;
        std::vector<int> counts;
        std::deque<bool> answers;
        std::vector<Step> steps;
        int questions, interstitials;
        std::vector<bool> complete;
        std::vector<Pose> poses;
    };
    const Step I = Step::Ingredient, S = Step::Stir, W = Step::TapWand, P = Step::Prize;
    const Pose X = Pose::ExitPosition, V = Pose::WavePosition;
    const std::vector<Row> rows = {
        {"counts 1, 2, 2 taken in full", {1, 2, 2}, {true, true},
         {I, S, I, S, S, I, S, S, W, P}, 2, 4, {false, false, false, false, true}, {X, X, X, X, V}},
        {"a count of 1 asks nothing", {1}, {}, {I, S, W, P}, 0, 2, {true}, {V}},
        {"an early decline ends the group", {2, 2}, {false, true},
         {I, S, I, S, S, W, P}, 2, 3, {false, false, true}, {X, X, V}},
        // A declined last group never reaches its count: the wand leaves, yet the wave still comes.
        {"a declined last group", {1, 2}, {false}, {I, S, I, S, W, P}, 1, 3, {false, false}, {X, X}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Brew brew;
        ASSERT_TRUE(brew.Boot(row.counts)) << brew.world.log.Dump();
        brew.run.answers = row.answers;
        ASSERT_TRUE(brew.Play()) << brew.run.Where();
        const auto& seen = brew.run.seen;
        EXPECT_EQ(seen.steps, row.steps);
        EXPECT_EQ(seen.questions, row.questions);
        EXPECT_EQ(seen.interstitials, row.interstitials);
        EXPECT_EQ(seen.completeAfterStir, row.complete);
        EXPECT_EQ(seen.wandPoses, row.poses);
    }
}

// Mini-level analytics: once per group when the game reports groups, else once per ingredient.
TEST(LevelSteps, MiniLevelsAreReportedPerGroupOrPerIngredient) {
    for (const bool perGroup : {true, false}) {
        SCOPED_TRACE(perGroup ? "per group" : "per ingredient");
        Brew brew;
        ASSERT_TRUE(brew.Boot({2, 1}));
        GameManager::miniLevelEventsForGroups = perGroup;
        brew.run.answers = {true};
        ASSERT_TRUE(brew.Play()) << brew.run.Where();
        // Three ingredients in two groups; the wave reports one more mini-level of its own.
        EXPECT_EQ(Brew::AnalyticsCount("miniLevelCompleted"), (perGroup ? 2 : 3) + 1);
    }
}

// The win step moves the selected level on, wrapping after the last; the crystals rise by 10.
TEST(LevelSteps, TheWinMovesTheSelectedLevelOnAndPays) {
    struct Row {
        const char* name;
        bool last;
    };
    for (const Row& row : {Row{"the first level", false}, Row{"the last level", true}}) {
        SCOPED_TRACE(row.name);
        Brew brew;
        const int count = 11; // the shipped funnel's length, checked below
        const int selected = row.last ? count - 1 : 0;
        PlayerData::SetSelectedLevelIdx(selected);
        ASSERT_TRUE(brew.Boot({1}));
        ASSERT_EQ(LevelAssets::GetAmountOfLevels(), count);
        const int crystals = PlayerData::ManaCrystals();
        ASSERT_TRUE(brew.Play()) << brew.run.Where();
        EXPECT_EQ(PlayerData::SelectedLevelIdx(), row.last ? 0 : selected + 1);
        EXPECT_EQ(PlayerData::LastPlayedLevelIdx(), selected);
        EXPECT_TRUE(PlayerData::HasWonLevel(selected)) << "won, past the wrap too";
        EXPECT_FALSE(PlayerData::HasWonLevel(row.last ? 0 : selected + 1));
        EXPECT_EQ(PlayerData::ManaCrystals(), crystals + 10);
    }
}

// The merge level: three saved Brewlings stirred in; the selected level stays where it was.
TEST(LevelSteps, TheMergeLevelLeavesTheSelectedLevelAlone) {
    Brew brew;
    ASSERT_TRUE(level_run::LevelRun::SaveBrewlingsOf("FrogEgg", 3));
    PlayerData::SetSelectedLevelIdx(2);
    ASSERT_TRUE(brew.Boot({}));
    ASSERT_TRUE(level_run::LevelRun::StartMergeLevel());
    ASSERT_TRUE(brew.run.PlayToWin()) << brew.run.Where();
    auto level = Level::current;
    ASSERT_TRUE(level && level->isBrewlingMergeLevel);
    EXPECT_EQ(level->addedBrewlingIds.size(), 3u);
    EXPECT_TRUE(PlayerData::HasMergedBrewling());
    EXPECT_EQ(PlayerData::SelectedLevelIdx(), 2);
}

} // namespace

namespace {

// The stone tablet of the shipped level that has one: it wears both its materials, stands where the
// tray shot shows it clear of every ingredient on the tray (the player looks there each time a group
// ends), and the line of each group that ended takes the lit material (the others wear the plain one).
TEST(LevelSteps, TheStoneTabletStandsInViewAndLightsTheLineOfEachGroupThatEnded) {
    Brew brew;
    minigame_drivers::AddAll(brew.run);
    PlayerData::SetSelectedLevelIdx(2);
    ASSERT_TRUE(brew.Boot({}));
    auto level = Level::current;
    ASSERT_TRUE(level && level->rockManual) << "the third level stands the tablet on its table";
    auto tablet = level->rockManual;
    ASSERT_TRUE(tablet->activatedMaterial && tablet->deactivatedMaterial);
    EXPECT_NE(tablet->activatedMaterial, tablet->deactivatedMaterial);
    const std::vector<engine::Ref<engine::Text>> lines = {tablet->bodyText, tablet->colText, tablet->featureText};
    for (const auto& line : lines) ASSERT_TRUE(line);

    int traysSeen = 0;
    auto checkView = [&] {
        auto tray = level->groupedIngredients;
        const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
        for (const auto& line : lines) {
            const engine::Vector2 at = level_run::LevelRun::ScreenOf(line->transform()->position());
            EXPECT_TRUE(at.x > 0 && at.x < w && at.y > 0 && at.y < h) << line->text() << " off the screen";
            for (const auto& i : tray->ingredients)
                if (i && i->gameObject()->activeInHierarchy()) {
                    EXPECT_GT(glm::length(level_run::LevelRun::ScreenOf(i->transform()->position()) - at), 0.1f * h)
                        << line->text() << " stands behind " << i->gameObject()->name();
                }
        }
    };
    engine::Ref<GroupedIngredients> lastTray;
    brew.run.TapPlay();
    ASSERT_TRUE(brew.run.PlayUntil([&] {
        auto tray = level->groupedIngredients;
        // Each tray, once it rests on the table, with the lines of the groups before it lit.
        if (tray && tray != lastTray && tray->hasBeenStarted && tray->enabled()) {
            lastTray = tray;
            checkView();
            for (size_t g = 0; g < lines.size(); ++g)
                EXPECT_EQ(lines[g]->material, g < static_cast<size_t>(traysSeen) ? tablet->activatedMaterial
                                                                              : tablet->deactivatedMaterial)
                    << lines[g]->text() << " at tray " << traysSeen;
            ++traysSeen;
        }
        return false;
    })) << brew.run.Where();
    EXPECT_EQ(traysSeen, 3);
    for (const auto& line : lines) EXPECT_EQ(line->material, tablet->activatedMaterial) << line->text();
}

} // namespace
