// The whole road of the garden in the shipped game scene, by pointer input:
// three Brewlings brewed in levels, placed from the card bar, a shrub cleared
// on the wall clock, and the three merged in the second world's cauldron.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/WallClock.h"
#include "engine/platform/Publisher.h"
#include "engine/ui/RectTransformUtility.h"
#include "framework/GameManager.h"
#include "framework/GameState.h"
#include "framework/PlayerData.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/sites/GardenCauldron.h"
#include "level/Level.h"
#include "screens/BrewlingElement.h"
#include "screens/CanvasController.h"
#include "screens/UI_FadeToBlack.h"
#include "screens/UI_Garden.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/level/LevelRun.h"
#include "tests/minigames/MinigameDrivers.h"

namespace {

using engine::Ref;
using engine::Vector2;

int ShrubCells(const GardenController& g) {
    int n = 0;
    for (int x = 0; x < g.grid.width; ++x)
        for (int y = 0; y < g.grid.height; ++y)
            if (const auto* c = g.grid.GetCell(x, y); c && c->cellType == GardenGrid::CellType::Shrub) ++n;
    return n;
}

std::vector<int> PlacedIn(const std::string& savedWorld) {
    std::vector<int> ids;
    if (savedWorld.empty()) return ids;
    const auto j = nlohmann::json::parse(savedWorld, nullptr, false);
    if (j.is_discarded() || !j.contains("brewlings")) return ids;
    for (const auto& b : j["brewlings"]) ids.push_back(b.value("brewlingId", 0));
    return ids;
}

TEST(GardenScreenEndToEnd, ThreeBrewedBrewlingsArePlacedWorkAndAreMergedInTheCauldron) {
    testing_support::TestWorld world;
    world.SetWallClock(engine::DateTime::FromDate(2026, 12, 18, 12, 0, 0));
    level_run::LevelRun run(world);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    auto closeAds = [] {
        if (engine::Publisher::Get().isShowingAd()) engine::Publisher::Get().RequestCloseAd();
    };
    auto garden = GardenController::Find();
    ASSERT_TRUE(garden);
    auto gardenPanel = run.Panel("Garden");
    auto mainPanel = run.Panel("Main");

    // Three brews of the first level. The first two go straight back to the main panel with a new
    // level behind it (the flow's way after a merge); the third's Next shows the garden.
    for (int brew = 0; brew < 3; ++brew) {
        GameState::didWinLevel = false;
        run.TapPlay();
        ASSERT_TRUE(run.PlayToWin()) << "brew " << brew << ": " << run.Where();
        auto popup = run.Popup("GameOver");
        auto next = popup->transform()->Find("WinPivot")->Find("Next")->gameObject();
        ASSERT_TRUE(world.StepUntil(
            [&] { return next->activeInHierarchy() && CanvasController::AnimationCount() == 0; }, 600));
        // Every brew is of the first level.
        PlayerData::SetSelectedLevelIdx(0);
        // The level's last gesture may leave the finger down; it is lifted first.
        garden_pointer::Release(world, {10, 10});
        if (brew < 2) {
            GameManager::Instance()->NextLevelMerge();
            ASSERT_TRUE(world.StepUntil(
                [&] { return mainPanel->activeInHierarchy() && CanvasController::AnimationCount() == 0; }, 300));
            continue;
        }
        run.TapUi(next);
        ASSERT_TRUE(world.StepUntil(
            [&] {
                closeAds();
                return gardenPanel->activeInHierarchy() && !popup->activeInHierarchy();
            },
            900));
        // The hand-over's fade clears before the garden takes taps.
        world.StepUntil([] { return CanvasController::AnimationCount() == 0 && !UI_FadeToBlack::instance->IsFading(); },
                        240);
    }
    const auto brewed = PlayerData::GetSavedBrewlings().brewlings;
    ASSERT_EQ(brewed.size(), 3u);

    // Each card dragged up into the garden.
    auto screen = UI_Garden::panel();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->brewlingElements.size(), 3u);
    while (!screen->brewlingElements.empty()) {
        auto card = screen->brewlingElements.front();
        const auto r = engine::RectTransformUtility::ScreenRect(card->rt().Get(), nullptr);
        const Vector2 from(r.x + r.width / 2, r.y + r.height / 2);
        const std::size_t before = screen->brewlingElements.size();
        garden_pointer::Press(world, from);
        garden_pointer::MoveTo(world, from, from + Vector2(0, 260), 20);
        garden_pointer::Release(world, from + Vector2(0, 260));
        ASSERT_TRUE(world.StepUntil([&] { return screen->brewlingElements.size() < before; }, 60));
    }
    EXPECT_EQ(garden->brewlings.size(), 3u);

    // The wall clock runs: the workers clear a shrub.
    const int shrubs = ShrubCells(*garden);
    ASSERT_TRUE(world.StepUntil(
        [&] {
            engine::WallClock::Advance(engine::TimeSpan::FromSeconds(0.5));
            return ShrubCells(*garden) < shrubs;
        },
        60 * 120));

    // To the second world, and the cauldron tapped there. The world button
    // shows once the seeded world's gem rocks are mined and the screen is opened again.
    garden_pointer::Release(world, {10, 10});
    for (auto rock : std::vector(garden->uncollectedGems))
        if (rock) garden->RemoveGardenPOI(rock->baseData().gridPosition);
    world.Step();
    CanvasController::Open(CanvasController::Panels::Garden);
    world.Step(30);
    run.TapUi(gardenPanel->transform()->Find("World")->gameObject());
    ASSERT_TRUE(world.StepUntil([] { return PlayerData::WorldIdx() == 1; }, 300));
    world.Step(60);
    Ref<GardenCauldron> cauldron;
    for (auto& poi : garden->pois)
        if (auto* c = dynamic_cast<GardenCauldron*>(poi.Get())) cauldron = Ref<GardenCauldron>(c);
    ASSERT_TRUE(cauldron);
    const Vector2 pot = run.ScreenOf(cauldron->centerPosition() + engine::Vector3(0, 1, 0));
    garden_pointer::Press(world, pot);
    garden_pointer::Release(world, pot);
    ASSERT_TRUE(world.StepUntil([&] { return Level::current && Level::current->isBrewlingMergeLevel; }, 120))
        << "the merge level starts";
    EXPECT_FALSE(garden->gameObject()->activeSelf());

    GameState::didWinLevel = false;
    ASSERT_TRUE(run.PlayToWin()) << run.Where();
    const auto after = PlayerData::GetSavedBrewlings().brewlings;
    ASSERT_EQ(after.size(), 1u) << "three went into one";
    EXPECT_EQ(after.front().tier, 1);
    for (const auto& b : brewed) {
        for (int id : PlacedIn(PlayerData::SavedGardenGrid())) EXPECT_NE(id, b.brewlingId) << "first world";
        for (int id : PlacedIn(PlayerData::SavedGardenGrid2())) EXPECT_NE(id, b.brewlingId) << "second world";
    }
    EXPECT_TRUE(PlayerData::HasMergedBrewling());
}

// Back on the garden screen, through the pointer, until the main panel has settled.
void BackToMain(testing_support::TestWorld& world, level_run::LevelRun& run) {
    auto mainPanel = run.Panel("Main");
    run.TapUi(run.Panel("Garden")->transform()->Find("Back")->gameObject());
    ASSERT_TRUE(world.StepUntil(
        [&] {
            return mainPanel->activeInHierarchy() && CanvasController::AnimationCount() == 0 &&
                   !UI_FadeToBlack::instance->IsFading();
        },
        300));
}

// A visit to the garden and Back leave the level behind the main panel playable.
TEST(GardenScreenEndToEnd, ALevelStillPlaysAfterAVisitToTheGarden) {
    testing_support::TestWorld world;
    level_run::LevelRun run(world);
    minigame_drivers::AddAll(run);
    PlayerData::SetSelectedLevelIdx(1);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    auto mainPanel = run.Panel("Main");
    auto gardenPanel = run.Panel("Garden");
    run.TapUi(mainPanel->transform()->Find("Garden")->gameObject());
    ASSERT_TRUE(world.StepUntil(
        [&] { return gardenPanel->activeInHierarchy() && !UI_FadeToBlack::instance->IsFading(); }, 300));
    ASSERT_NO_FATAL_FAILURE(BackToMain(world, run));
    run.TapPlay();
    EXPECT_TRUE(run.PlayToWin()) << run.Where();
}

// The road of a new player: a brew, Next into the garden, Back, and the next level plays.
TEST(GardenScreenEndToEnd, TheNextLevelPlaysAfterTheGardenThatAWinShowed) {
    testing_support::TestWorld world;
    level_run::LevelRun run(world);
    minigame_drivers::AddAll(run);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    auto mainPanel = run.Panel("Main");
    auto gardenPanel = run.Panel("Garden");
    run.TapPlay();
    ASSERT_TRUE(run.PlayToWin()) << run.Where();
    auto popup = run.Popup("GameOver");
    auto next = popup->transform()->Find("WinPivot")->Find("Next")->gameObject();
    ASSERT_TRUE(
        world.StepUntil([&] { return next->activeInHierarchy() && CanvasController::AnimationCount() == 0; }, 600));
    garden_pointer::Release(world, {10, 10});
    run.TapUi(next);
    ASSERT_TRUE(world.StepUntil(
        [&] {
            if (engine::Publisher::Get().isShowingAd()) engine::Publisher::Get().RequestCloseAd();
            return gardenPanel->activeInHierarchy() && !popup->activeInHierarchy() &&
                   !UI_FadeToBlack::instance->IsFading();
        },
        900));
    ASSERT_NO_FATAL_FAILURE(BackToMain(world, run));
    GameState::didWinLevel = false;
    run.TapPlay();
    EXPECT_TRUE(run.PlayToWin()) << run.Where();
}

} // namespace
