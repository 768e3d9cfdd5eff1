// A brewing level played by pointer from Play to its end: the brewed Brewling
// is saved with its portrait, the game-over popup names it, and a tap on next
// hands over to the garden.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/Publisher.h"
#include "engine/storage/DataFiles.h"
#include "framework/BackgroundController.h"
#include "framework/PlayerData.h"
#include "garden/GardenController.h"
#include "level/BrewlingImages.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "screens/UI_GameOver.h"
#include "tests/level/LevelRun.h"

namespace {

TEST(LevelPrizeRun, APlayedLevelEndsInThePopupWithItsBrewlingAndNextShowsTheGarden) {
    testing_support::TestWorld world;
    level_run::LevelRun run(world);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    run.TapPlay();
    ASSERT_TRUE(run.PlayToWin()) << run.Where();

    EXPECT_EQ(run.seen.backdropFramesOverTheBrew, 0) << "the smoke and the Brewling show until the popup";

    auto level = Level::current;
    ASSERT_TRUE(level);
    const auto saved = PlayerData::GetSavedBrewling(level->savedBrewlingId);
    ASSERT_TRUE(saved) << world.log.Dump();
    EXPECT_EQ(saved->ingredients, run.seen.taken);
    EXPECT_TRUE(level->prize) << "the Brewling stands on the stand";
    EXPECT_TRUE(engine::DataFiles::Exists(BrewlingImages::GetPath(saved->brewlingId))) << "its portrait";

    auto popup = run.Popup("GameOver");
    ASSERT_TRUE(popup);
    auto next = popup->transform()->Find("WinPivot")->Find("Next")->gameObject();
    ASSERT_TRUE(world.StepUntil([&] { return next->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                                180));
    EXPECT_EQ(popup->GetComponent<UI_GameOver>()->brewlingName->text(), saved->firstName);
    // The species line reads as a creature's name, the feature's word before the body's, never the
    // ingredients' ids, and stands clear of the ingredient pictures under it.
    auto tribe = popup->GetComponent<UI_GameOver>()->brewlingTribe;
    ASSERT_TRUE(tribe);
    EXPECT_EQ(tribe->text(), "Foxtail Hopper");
    for (const auto& id : LevelAssets::ingredientNames())
        EXPECT_EQ(tribe->text().find(id), std::string::npos) << id;
    auto icons = popup->transform()->Find("WinPivot")->Find("Icons");
    ASSERT_TRUE(icons);
    for (int i = 0; i < icons->childCount(); ++i)
        if (auto icon = icons->GetChild(i)->gameObject(); icon->activeInHierarchy()) {
            EXPECT_FALSE(run.ScreenRectOf(tribe->gameObject()).Overlaps(run.ScreenRectOf(icon))) << icon->name();
        }
    // The hint to turn the Brewling shows with the popup, clear of its buttons.
    auto hint = run.Hint(UI_Tutorial::TutorialID::RotateBrewling);
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->activeInHierarchy());
    for (const char* button : {"WinPivot/Next", "WinPivot/Double"})
        EXPECT_FALSE(run.ScreenRectOf(hint).Overlaps(run.ScreenRectOf(popup->transform()->Find(button)->gameObject())))
            << button;

    // The finger that waved the wand lifts before it taps.
    if (engine::Input::GetMouseButton(0)) {
        engine::Input::QueueMouseButton(0, false, engine::Input::mousePosition());
        world.Step();
    }
    run.TapUi(next);
    EXPECT_TRUE(popup->GetComponent<UI_GameOver>()->handingOver()) << "the tap reached next";
    auto garden = run.Panel("Garden");
    ASSERT_TRUE(world.StepUntil(
        [&] {
            if (engine::Publisher::Get().isShowingAd()) engine::Publisher::Get().RequestCloseAd();
            return garden->activeInHierarchy() && !popup->activeInHierarchy();
        },
        600))
        << world.log.Dump();
    EXPECT_TRUE(GardenController::Find()->gameObject()->activeSelf());
    EXPECT_FALSE(BackgroundController::Instance->backgroundImage->activeInHierarchy()) << "the garden shows";
    // With the garden gone too no view of the scene is left (the brewed level said it was one): the
    // backdrop returns.
    GardenController::Find()->gameObject()->SetActive(false);
    world.Step(2);
    EXPECT_TRUE(BackgroundController::Instance->backgroundImage->activeInHierarchy());
}

} // namespace
