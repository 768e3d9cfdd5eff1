// A tap on the tray in the shipped game scene, through the pointer: a click
// whose press and release come in one frame or in two takes an ingredient that
// is taken by a tap, leaves a drop-in (which must be dragged) where it is, and
// buys a locked one; a tray whose group has ended takes no touch at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/PlayerData.h"
#include "level/GroupedIngredients.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/UI_Ingame.h"
#include "tests/level/LevelRun.h"
#include "tests/minigames/MinigameDrivers.h"

namespace {

using level_run::LevelRun;

engine::Ref<IngredientBase> OnTray(const std::string& name) {
    auto level = Level::current;
    if (level && level->groupedIngredients)
        for (const auto& i : level->groupedIngredients->ingredients)
            if (i && i->gameObject()->name() == name) return i;
    return {};
}

// Press and release on the ingredient, in the same frame or with frames between.
void Click(testing_support::TestWorld& world, IngredientBase& ingredient, int framesBetween) {
    const engine::Vector2 at = LevelRun::PressPointOn(ingredient);
    engine::Input::QueueMouseButton(0, true, at);
    for (int i = 0; i < framesBetween; ++i) world.Step();
    engine::Input::QueueMouseButton(0, false, at);
    world.Step();
}

bool TrayWaits() {
    auto level = Level::current;
    return level && level->groupedIngredients && level->groupedIngredients->enabled() &&
           level->groupedIngredients->hasBeenStarted && CanvasController::AnimationCount() == 0;
}

TEST(TrayTap, AClickTakesUnlocksOrLeavesAnIngredientWhateverItsFrames) {
    enum class Then { Taken, Stays, Bought };
    struct Case {
        const char* name;
        int framesBetween;
        Then then;
    };
    // The first level's bodies: a cut one and a drop-in, both free; a chest's, offered here for 5 crystals.
    const Case cases[] = {
        {"MoonMushroom", 0, Then::Taken}, {"MoonMushroom", 1, Then::Taken}, {"MoonMushroom", 6, Then::Taken},
        {"FrogEgg", 0, Then::Stays},      {"FrogEgg", 1, Then::Stays},      {"DragonScale", 0, Then::Bought},
        {"DragonScale", 1, Then::Bought},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", frames between press and release: " + std::to_string(c.framesBetween));
        testing_support::TestWorld world;
        LevelRun run(world);
        ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
        PlayerData::SetManaCrystals(8);
        if (auto locked = OnTray("DragonScale")) {
            locked->isPurchasable = true;
            locked->crystalPurchasePrice = 5;
        }
        run.TapPlay();
        ASSERT_TRUE(world.StepUntil(TrayWaits, 600));
        world.Step(30); // the tray has settled on the table
        auto ingredient = OnTray(c.name);
        ASSERT_TRUE(ingredient);
        Click(world, *ingredient, c.framesBetween);
        world.Step(3);
        const bool taken = GroupedIngredients::grabbedIngredient == ingredient;
        EXPECT_EQ(taken, c.then == Then::Taken);
        EXPECT_EQ(PlayerData::IsIngredientUnlocked(c.name), c.then == Then::Bought || !ingredient->IsUnlockableAnyType());
        EXPECT_EQ(PlayerData::ManaCrystals(), c.then == Then::Bought ? 3 : 8);
        if (c.then != Then::Taken) {
            EXPECT_TRUE(Level::current->groupedIngredients->enabled()) << "the tray waits on";
        }
    }
}

// A first tray whose every body is for sale at 5 crystals: with 5 the player
// can buy one, so the tray waits for the finger; with 4 nothing on it can be
// taken, and the group is passed over rather than holding the level on a live
// tray for good.
TEST(TrayTap, ATrayWithNothingTakeableIsPassedOverAndAnAffordableOneWaits) {
    struct Case {
        int crystals;
        bool passedOver;
    };
    for (const Case c : {Case{5, false}, Case{4, true}}) {
        SCOPED_TRACE(std::to_string(c.crystals) + " crystals against a price of 5");
        testing_support::TestWorld world;
        LevelRun run(world);
        ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
        PlayerData::SetManaCrystals(c.crystals);
        auto level = Level::current;
        ASSERT_TRUE(level && level->groupedIngredients);
        // The tray's copies and the catalogue's originals, which say whether one is still locked; the
        // originals are put back as they were for the tests after.
        struct Sale {
            engine::Ref<IngredientBase> ingredient;
            bool purchasable, video;
            int price;
        };
        std::vector<Sale> was;
        for (const auto& i : level->groupedIngredients->ingredients) {
            if (!i) continue;
            auto* original = LevelAssets::GetIngredient(i->gameObject()->name());
            ASSERT_TRUE(original) << i->gameObject()->name();
            for (auto each : {i, original->GetComponent<IngredientBase>()}) {
                ASSERT_TRUE(each);
                was.push_back({each, each->isPurchasable, each->isUnlockWithRV, each->crystalPurchasePrice});
                each->isPurchasable = true;
                each->isUnlockWithRV = false;
                each->crystalPurchasePrice = 5;
            }
        }
        ASSERT_FALSE(was.empty());
        struct PutBack {
            std::vector<Sale>& was;
            ~PutBack() {
                for (auto& w : was)
                    if (w.ingredient) {
                        w.ingredient->isPurchasable = w.purchasable;
                        w.ingredient->isUnlockWithRV = w.video;
                        w.ingredient->crystalPurchasePrice = w.price;
                    }
            }
        } putBack{was};
        run.TapPlay();
        ASSERT_TRUE(world.StepUntil(
            [] { return Level::current && (TrayWaits() || Level::current->currentIngredientGroupIdx > 0); }, 600))
            << world.log.Dump();
        world.Step(60);
        EXPECT_EQ(Level::current->currentIngredientGroupIdx > 0, c.passedOver);
        EXPECT_EQ(world.log.Contains("nothing on the tray can be taken"), c.passedOver);
        if (!c.passedOver) {
            EXPECT_TRUE(TrayWaits()) << "the tray waits for the purchase";
        }
        EXPECT_EQ(PlayerData::ManaCrystals(), c.crystals) << "nothing bought by itself";
    }
}

// "Done" ends the colours: the tray leaves the table, and a tap on it meanwhile takes nothing.
TEST(TrayTap, ALeavingTrayTakesNoTouch) {
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(1); // a body, then up to two colours
    minigame_drivers::AddAll(run);
    run.answers = {false};
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    run.TapPlay();
    auto leaving = [&run] {
        auto level = Level::current;
        if (run.seen.questions != 1 || run.Busy()) return false;
        auto popup = LevelRun::Popup("AddMoreIngredients");
        return level && level->currentIngredientGroupIdx == 1 && level->addedIngredients.size() == 2 &&
               level->groupedIngredients && popup && !popup->activeSelf() && CanvasController::AnimationCount() == 0;
    };
    ASSERT_TRUE(run.PlayUntil(leaving)) << run.Where();
    ASSERT_EQ(run.seen.questions, 1);
    engine::Ref<IngredientBase> other;
    for (const auto& i : Level::current->groupedIngredients->ingredients)
        if (i && !i->IsDone() && GroupedIngredients::IsUnlocked(*i) && GroupedIngredients::KindOf(*i) != "DropIngredient")
            other = i;
    ASSERT_TRUE(other);
    run.LiftFinger();
    Click(world, *other, 1);
    world.Step(3);
    EXPECT_FALSE(GroupedIngredients::grabbedIngredient) << other->gameObject()->name() << " was taken from a leaving tray";
    ASSERT_TRUE(run.PlayToWin()) << run.Where();
    EXPECT_EQ(Level::current->addedIngredients.size(), 2u);
}

} // namespace

namespace {

// After "Add more" the colours' tray comes back naming its group, and the colour already used has left it.
TEST(TrayTap, TheTrayBackAfterAddMoreNamesItsGroupAndHidesWhatWasUsed) {
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(1); // a body, then two colours
    minigame_drivers::AddAll(run);
    run.answers = {true};
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    auto ingame = CanvasController::GetPanel<UI_Ingame>();
    ASSERT_TRUE(ingame && ingame->instuctions);
    // Each time the tray goes live: what the instruction line says, and the ingredients used still showing.
    std::vector<std::string> said;
    std::vector<std::string> usedShowing;
    bool wasLive = false;
    run.everyFrame = [&] {
        auto level = Level::current;
        const bool live = level && level->groupedIngredients && level->groupedIngredients->enabled();
        if (live && !wasLive) {
            said.push_back(ingame->instuctions->text());
            for (const auto& i : level->groupedIngredients->ingredients)
                if (i && i->IsDone() && i->gameObject()->activeInHierarchy()) usedShowing.push_back(i->gameObject()->name());
        }
        wasLive = live;
    };
    run.TapPlay();
    ASSERT_TRUE(run.PlayToWin()) << run.Where();
    EXPECT_EQ(said, (std::vector<std::string>{"Add Essence", "Add colour", "Add colour"}));
    EXPECT_EQ(usedShowing, std::vector<std::string>{}) << "a used ingredient sat on the tray as if it could be taken";
    EXPECT_EQ(Level::current->addedIngredients.size(), 3u);
}

} // namespace
