// A brewing level played from the main panel's Play to the win, in the shipped
// game scene, by pointer input alone.
#include <gtest/gtest.h>

#include "framework/PlayerData.h"
#include "level/Level.h"
#include "minigames/Liquid.h"
#include "tests/level/LevelRun.h"

namespace {

TEST(LevelRun, TheFirstLevelPlaysFromPlayToTheWin) {
    testing_support::TestWorld world;
    level_run::LevelRun run(world);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    const int crystals = PlayerData::ManaCrystals();
    const engine::Color water = Level::current && Level::current->liquid ? Level::current->liquid->GetCurrentColor()
                                                                         : engine::Color(0, 0, 0, 0);
    run.TapPlay();
    ASSERT_TRUE(run.PlayToWin()) << run.Where();

    auto level = Level::current;
    ASSERT_TRUE(level);
    EXPECT_EQ(level->gameObject()->name().rfind("Level_01", 0), 0u) << level->gameObject()->name();
    // One ingredient of each of the two groups went in, and each group ended with an advert.
    EXPECT_EQ(run.seen.taken.size(), 2u);
    EXPECT_EQ(level->addedIngredients, run.seen.taken);
    EXPECT_EQ(run.seen.questions, 0) << "a group of one ingredient asks nothing";
    EXPECT_EQ(run.seen.interstitials, 3) << "after each group and after the wand step";
    EXPECT_EQ(PlayerData::ManaCrystals(), crystals + 10);
    EXPECT_EQ(PlayerData::SelectedLevelIdx(), 1);
    EXPECT_EQ(PlayerData::LastPlayedLevelIdx(), 0);
    ASSERT_TRUE(level->liquid);
    EXPECT_NE(level->liquid->GetCurrentColor(), water) << "the ingredients coloured the brew";
    // The shipped content plays without a complaint: every prop has what it is asked to do.
    EXPECT_EQ(world.log.Count(engine::LogLevel::Warning), 0) << world.log.Dump();
}

} // namespace

namespace {

// Back in the middle of a level: the main panel shows without the level's hint.
TEST(LevelRun, BackFromALevelTakesItsHintAlong) {
    testing_support::TestWorld world;
    level_run::LevelRun run(world);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    ASSERT_TRUE(PlayerData::UnlockedIngredients().empty()) << "a new player: the drop-in hint shows";
    auto hint = run.Hint(UI_Tutorial::TutorialID::dropInIngredient);
    ASSERT_TRUE(hint);

    run.TapPlay();
    ASSERT_TRUE(world.StepUntil([&] { return hint->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                                300));
    auto ingame = run.Panel("Ingame");
    ASSERT_TRUE(ingame);
    run.TapUi(ingame->transform()->Find("Back")->gameObject());
    auto main = run.Panel("Main");
    ASSERT_TRUE(world.StepUntil([&] { return main->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                                300));
    EXPECT_FALSE(ingame->activeInHierarchy());
    EXPECT_FALSE(hint->activeInHierarchy()) << "the level's hint left with its screen";
}

} // namespace
