// Whole levels played from the main panel's Play to the win, in the shipped
// game scene, with every minigame kind among the ingredients taken: the tray
// hands each one over on a tap and the finger plays it as a player would.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/PlayerData.h"
#include "level/GroupedIngredients.h"
#include "level/Level.h"
#include "minigames/Liquid.h"
#include "minigames/MeltIngredient.h"
#include "minigames/PourIngredient.h"
#include "screens/CanvasController.h"
#include "screens/UI_Tutorial.h"
#include "tests/level/LevelRun.h"
#include "tests/minigames/MinigameDrivers.h"

namespace {

using level_run::LevelRun;

// Each minigame's own hint, by the minigame that shows it.
const std::map<UI_Tutorial::TutorialID, std::string> kMinigameOfHint = {
    {UI_Tutorial::TutorialID::pourLiquid, "PourIngredient"},
    {UI_Tutorial::TutorialID::mortarAndPestle, "MortarIngredient"},
    {UI_Tutorial::TutorialID::meltIngredient, "MeltIngredient"},
    {UI_Tutorial::TutorialID::grateIngredient, "GrateIngredient"},
    {UI_Tutorial::TutorialID::scoopIngredient, "ScoopIngredient"},
    {UI_Tutorial::TutorialID::cutIngredient, "CuttingIngredient"},
};

struct Case {
    const char* what;
    int levelIdx;
    const char* level;
    std::vector<std::string> ingredients;
    std::deque<bool> answers;
    // The liquid's volume after the win, less the volume it started with.
    float added;
    // Chest loot the player has already won, so the tray offers it.
    std::vector<std::string> won = {};
};

TEST(MinigamesInALevel, EachKindIsPlayedByTheFingerFromPlayToTheWin) {
    const std::vector<Case> cases = {
        {"a cut body and a melted feature", 0, "Level_01", {"MoonMushroom", "BatWing"}, {}, 0},
        {"a grated body and a grated feature", 0, "Level_01", {"DragonScale", "RamHorn"}, {}, 0,
         {"DragonScale", "RamHorn"}},
        {"a poured and a scooped colour", 1, "Level_02", {"FrogEgg", "SapphireSyrup", "EmeraldMoss"}, {true}, 0.25f},
        {"a crushed colour, then no more", 1, "Level_02", {"FrogEgg", "RubyDust"}, {false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestWorld world;
        LevelRun run(world);
        PlayerData::SetSelectedLevelIdx(c.levelIdx);
        minigame_drivers::AddAll(run);
        minigame_drivers::FollowPlan(run, c.ingredients);
        run.answers = c.answers;
        ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
        for (const auto& name : c.won) PlayerData::UnlockIngredient(name, false, -1);
        auto level = Level::current;
        ASSERT_TRUE(level && level->liquid);
        const float volume = level->liquid->wantedVolume;
        // A minigame's hint shows only while that minigame is in play: none is left over its end.
        std::string leftOver;
        run.everyFrame = [&leftOver] {
            auto hints = CanvasController::GetOverlay<UI_Tutorial>();
            const auto shown = hints ? hints->Showing() : std::nullopt;
            const auto kind = shown ? kMinigameOfHint.find(*shown) : kMinigameOfHint.end();
            if (!leftOver.empty() || kind == kMinigameOfHint.end()) return;
            auto g = GroupedIngredients::grabbedIngredient;
            if (!g || g->IsDone() || GroupedIngredients::KindOf(*g) != kind->second)
                leftOver = "the hint " + UI_Tutorial::MemberName(*shown) + " shows with " +
                           (g ? g->gameObject()->name() + (g->IsDone() ? ", done," : "") : std::string("nothing")) +
                           " in play";
        };
        run.TapPlay();
        ASSERT_TRUE(run.PlayToWin()) << run.Where();
        EXPECT_EQ(leftOver, "");

        level = Level::current;
        ASSERT_TRUE(level);
        EXPECT_EQ(level->gameObject()->name().rfind(c.level, 0), 0u) << level->gameObject()->name();
        EXPECT_EQ(level->addedIngredients, c.ingredients);
        ASSERT_TRUE(level->liquid);
        EXPECT_NEAR(level->liquid->wantedVolume - volume, c.added, 1e-4f);
    }
}

// The pouring hint asks for the drag up that pours. It shows while the taken
// bottle waits for the finger, goes while the finger holds the bottle, comes
// back when the finger lifts before the bottle has poured, and is gone once
// it has.
TEST(MinigamesInALevel, ThePouringHintShowsOnlyWhileTheBottleWaitsForTheFinger) {
    using minigame_drivers::Flat;
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(1);
    minigame_drivers::AddAll(run);
    run.answers = {false};
    const auto pourHint = [] {
        auto hints = CanvasController::GetOverlay<UI_Tutorial>();
        return hints && hints->Showing() == UI_Tutorial::TutorialID::pourLiquid;
    };
    bool waitingShown = false, backAfterLift = false, poured = false;
    int heldWithHint = 0, held = 0, doneWithHint = 0;
    engine::Ref<PourIngredient> bottle;
    run.drivers["PourIngredient"] = [&](LevelRun& r, IngredientBase& picked) {
        bottle = engine::Ref<PourIngredient>(dynamic_cast<PourIngredient*>(&picked));
        auto finger = std::make_shared<minigame_drivers::GroundFinger>();
        finger->point = Flat(picked.transform()->position());
        // Each hold's frames: a few for the press to take the bottle, then the hint must be gone.
        auto towardsArea = [&, finger](std::shared_ptr<int> frames) {
            return [&, finger, frames] {
                auto level = Level::current;
                const engine::Vector3 area = level && level->pourArea ? Flat(level->pourArea->position())
                                                                      : minigame_drivers::CauldronCentre();
                if (++*frames > 5) heldWithHint += pourHint();
                ++held;
                return finger->Step(bottle ? area - Flat(bottle->wantedPos) : engine::Vector3(0));
            };
        };
        auto first = std::make_shared<int>(0);
        minigame_drivers::Gesture(r)
            .Tap(picked)
            .Wait([&] { return waitingShown = waitingShown || pourHint(); }, 120)
            .Hold(towardsArea(first), [&, first] { return *first > 40 || !bottle || bottle->donePouring; })
            .Wait([&] { return backAfterLift = backAfterLift || pourHint(); }, 60)
            .Hold(towardsArea(std::make_shared<int>(0)), [&] { return !bottle || bottle->donePouring; },
                  minigame_drivers::kPatience * 2)
            .Frames(false, minigame_drivers::Middle, 1)
            .Start();
    };
    minigame_drivers::FollowPlan(run, {"FrogEgg", "SapphireSyrup"});
    run.everyFrame = [&] {
        if (!bottle || !bottle->donePouring) return;
        poured = true;
        doneWithHint += pourHint();
    };
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    run.TapPlay();
    ASSERT_TRUE(run.PlayUntil([&] { return poured && !GroupedIngredients::grabbedIngredient; })) << run.Where();
    EXPECT_GT(held, 40) << "the finger held the bottle";
    EXPECT_TRUE(waitingShown) << "no hint while the taken bottle waits";
    EXPECT_EQ(heldWithHint, 0) << "the hint stays over the finger that pours";
    EXPECT_TRUE(backAfterLift) << "lifted before the bottle poured, the hint does not come back";
    EXPECT_EQ(doneWithHint, 0) << "the hint outlives the pour";
}

// The melting hint likewise: it shows while the pot waits over the burner for the finger, goes while the
// finger holds the pot, and comes back when the finger lifts before it has melted.
TEST(MinigamesInALevel, TheMeltingHintShowsOnlyWhileThePotWaitsForTheFinger) {
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(0);
    minigame_drivers::AddAll(run);
    const auto meltHint = [] {
        auto hints = CanvasController::GetOverlay<UI_Tutorial>();
        return hints && hints->Showing() == UI_Tutorial::TutorialID::meltIngredient;
    };
    bool waitingShown = false, backAfterLift = false, melted = false;
    int heldWithHint = 0, held = 0;
    engine::Ref<MeltIngredient> pot;
    run.drivers["MeltIngredient"] = [&](LevelRun& r, IngredientBase& picked) {
        pot = engine::Ref<MeltIngredient>(dynamic_cast<MeltIngredient*>(&picked));
        // Each hold's frames: a few for the press to reach the pot, then the hint must be gone. The finger
        // draws the pot down to its burner.
        auto at = std::make_shared<engine::Vector2>(minigame_drivers::Middle());
        auto holding = [&, at](std::shared_ptr<int> frames) {
            return [&, at, frames] {
                if (++*frames > 5) heldWithHint += meltHint();
                ++held;
                if (pot && pot->rb && pot->rb->position().y > 2.9f) at->y -= 0.01f * minigame_drivers::ScreenHeight();
                return *at;
            };
        };
        auto first = std::make_shared<int>(0);
        auto ready = [&] { return !pot || (pot->meltState == MeltIngredient::MeltState::Melt && pot->enabled()); };
        minigame_drivers::Gesture(r)
            .Tap(picked)
            .Wait([&, ready] { return ready() && (waitingShown = waitingShown || meltHint()); }, 240)
            .Hold(holding(first), [&, first] { return *first > 40 || !pot || !pot->enabled(); })
            .Wait([&] { return backAfterLift = backAfterLift || meltHint() || !pot || !pot->enabled(); }, 60)
            .Hold(holding(std::make_shared<int>(0)), [&] { return !pot || !pot->enabled(); })
            .Frames(false, minigame_drivers::Middle, 1)
            .Start();
    };
    minigame_drivers::FollowPlan(run, {"MoonMushroom", "BatWing"});
    run.everyFrame = [&] { melted = melted || (pot && !pot->enabled() && pot->progress > 1); };
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    run.TapPlay();
    ASSERT_TRUE(run.PlayUntil([&] { return melted; })) << run.Where();
    EXPECT_GT(held, 40) << "the finger held the pot";
    EXPECT_TRUE(waitingShown) << "no hint while the pot waits";
    EXPECT_EQ(heldWithHint, 0) << "the hint stays over the finger that holds the pot";
    EXPECT_TRUE(backAfterLift) << "lifted before the pot melted, the hint does not come back";
}

} // namespace
