// Work sites: the work-time factor, timed work with the boost, the offline
// catch-up bounded by stamina, rewards and the on-site markers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/RoutineHelper.h"
#include "engine/ui/Text.h"
#include "garden/sites/GardenTargetArrows.h"
#include "level/LevelAssets.h"
#include "screens/FeedbackEffects.h"
#include "tests/support/Catalogues.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/TestWorld.h"

using engine::DateTime;
using engine::Ref;
using engine::TimeSpan;

namespace {

const DateTime kLast = DateTime::FromDate(2026, 12, 18, 12, 0, 0);

class GardenPOITest : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    Ref<GardenController> garden;
    void SetUp() override {
        tw.SetWallClock(kLast);
        garden = MakeGarden(5, 6);
        garden->grid.lastUpdateTick = kLast.ticks;
    }
    void TearDown() override {
        RoutineHelper::StopAllRoutines();
        garden->grid.increasedWorkSpeed = false;
    }
    // Work of `total` seconds on a site, ending f seconds after the last
    // update, by a Brewling with stamina s; then the clock is moved e seconds on.
    struct Setup {
        Ref<TestSite> site;
        Ref<GardenBrewling> worker;
    };
    Setup Working(float f, float total, float s, float e) {
        auto site = AddSite(garden, {2, 3});
        auto worker = AddBrewling(garden, 7);
        auto& cell = site->baseData();
        cell.isExecuting = true;
        cell.executingBrewlingId = 7;
        cell.executeEndTick = (kLast + TimeSpan::FromSeconds(f)).ticks;
        cell.executeStartTick = cell.executeEndTick - TimeSpan::FromSeconds(total).ticks;
        auto& rec = worker->brewlingData();
        rec.stamina = s;
        rec.brewlingState = BrewlingState::ExecutingPOI;
        rec.poiPosition = {2, 3};
        tw.SetWallClock(kLast + TimeSpan::FromSeconds(e));
        return {site, worker};
    }
};

TEST_F(GardenPOITest, WorkTimeFactorByRarityAndTier) {
    auto site = AddSite(garden, {0, 0});
    struct Row {
        BrewlingRarity rarity;
        int tier;
        float seconds;
    };
    for (const Row& r : std::vector<Row>{{BrewlingRarity::Common, 1, 16},
                                         {BrewlingRarity::Mythical, 1, 16},
                                         {BrewlingRarity::Epic, 0, 70},
                                         {BrewlingRarity::Rare, 0, 90},
                                         {BrewlingRarity::Common, 0, 100},
                                         {BrewlingRarity::Mythical, 0, 100}}) {
        static int id = 100;
        auto b = AddBrewling(garden, ++id, r.rarity, r.tier);
        auto& cell = site->baseData();
        cell.savedProgress = 0;
        cell.executeDuration = 100.0f;
        site->Execute(b.Get(), nullptr, nullptr);
        EXPECT_NEAR((cell.executeEndTime() - cell.executeStartTime()).TotalSeconds(), r.seconds, 1e-3)
            << static_cast<int>(r.rarity) << " tier " << r.tier;
        EXPECT_EQ(b->brewlingData().poiPosition, engine::Vector2Int(0, 0));
        site->CancelExecute();
    }
}

TEST_F(GardenPOITest, CatchUpSpendsStaminaAndResumesStoresOrCompletes) {
    struct Row {
        const char* what;
        float e, f, s;
        bool executing, completed;
        float stamina, progress;
        BrewlingState state;
    };
    const std::vector<Row> rows = {
        {"resumes", 50, 80, 100, true, false, 50, -1, BrewlingState::ExecutingPOI},
        {"tires first", 50, 80, 30, false, false, 0, 0.5f, BrewlingState::Idle},
        {"finished while away", 200, 80, 100, false, true, 20, 0, BrewlingState::Idle},
        {"tie s = e < f", 50, 80, 50, true, false, 0, -1, BrewlingState::ExecutingPOI},
        {"tie s = f <= e", 200, 80, 80, false, true, 0, 0, BrewlingState::Idle},
        {"tie e = f", 80, 80, 100, false, true, 20, 0, BrewlingState::Idle},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        garden = MakeGarden(5, 6);
        garden->grid.lastUpdateTick = kLast.ticks;
        auto [site, worker] = Working(r.f, 100, r.s, r.e);
        site->TimeCatchup();
        const auto& cell = site->baseData();
        EXPECT_EQ(cell.isExecuting, r.executing);
        EXPECT_EQ(cell.isExecuteCompleted, r.completed);
        EXPECT_EQ(site->done, r.completed ? 1 : 0);
        EXPECT_FLOAT_EQ(worker->brewlingData().stamina, r.stamina);
        if (r.progress >= 0) {
            EXPECT_NEAR(cell.savedProgress, r.progress, 1e-5);
        }
        EXPECT_EQ(worker->brewlingData().brewlingState, r.state);
        RoutineHelper::StopAllRoutines();
    }
}

TEST_F(GardenPOITest, CatchUpWithoutItsWorkerCancelsAndKeepsProgress) {
    auto [site, worker] = Working(80, 100, 100, 50);
    site->baseData().savedProgress = 0.2f;
    worker->brewlingData().brewlingState = BrewlingState::Idle; // it left the site
    site->TimeCatchup();
    EXPECT_FALSE(site->baseData().isExecuting);
    EXPECT_FLOAT_EQ(site->baseData().savedProgress, 0.2f);
    EXPECT_FLOAT_EQ(worker->brewlingData().stamina, 100);
}

TEST_F(GardenPOITest, ClockPutBackCountsNoTimeAndKeepsProgressThenAJumpForwardIsBoundedByStamina) {
    // 20 s of 100 done at the last update; the clock then goes back an hour.
    auto [site, worker] = Working(80, 100, 100, -3600);
    site->baseData().savedProgress = 0.2f;
    site->TimeCatchup();
    auto& cell = site->baseData();
    EXPECT_TRUE(cell.isExecuting);
    EXPECT_FLOAT_EQ(worker->brewlingData().stamina, 100); // never above the maximum
    EXPECT_NEAR(cell.progress(), 0.2f, 1e-6);              // not below what was saved
    EXPECT_EQ(tw.log.CountContaining("before the last update"), 1);
    site->TimeCatchup();
    EXPECT_EQ(tw.log.CountContaining("before the last update"), 1); // said once

    // Shown at that time, then closed for 30 days.
    RoutineHelper::StopAllRoutines();
    garden->grid.lastUpdateTick = DateTime::Now().ticks;
    tw.AdvanceWallClock(TimeSpan::FromDays(30));
    site->TimeCatchup();
    EXPECT_TRUE(cell.isExecuteCompleted);
    EXPECT_FLOAT_EQ(worker->brewlingData().stamina, 20);
}

// The clock put back an hour while a Brewling works: the work keeps the
// progress it had (it ran to -35 below nothing), and the next start, with the
// clock right again, charges the worker only for the work that was left.
TEST_F(GardenPOITest, ClockPutBackWhileWorkRunsKeepsItsProgressAndTheCatchUpChargesNoTimeBeforeItBegan) {
    auto site = AddSite(garden, {1, 1});
    auto worker = AddBrewling(garden, 3);
    site->baseData().executeDuration = 100.0f;
    site->Execute(worker.Get(), nullptr, nullptr);
    tw.AdvanceWallClock(TimeSpan::FromSeconds(30));
    tw.Step();
    auto& cell = site->baseData();
    EXPECT_NEAR(cell.savedProgress, 0.3f, 0.01f);
    tw.AdvanceWallClock(TimeSpan::FromSeconds(-3600));
    for (int i = 0; i < 3; ++i) tw.Step();
    EXPECT_NEAR(cell.savedProgress, 0.3f, 0.01f) << "the work ran backwards";
    EXPECT_NEAR(cell.progress(), 0.3f, 0.01f);

    // Saved then, and started again with the clock put right ten seconds later.
    RoutineHelper::StopAllRoutines();
    garden->grid.lastUpdateTick = DateTime::Now().ticks;
    tw.AdvanceWallClock(TimeSpan::FromSeconds(3610));
    worker->brewlingData().stamina = 98.97f;
    worker->brewlingData().brewlingState = BrewlingState::ExecutingPOI;
    site->TimeCatchup();
    EXPECT_TRUE(cell.isExecuteCompleted) << "70 s were left and the worker had 98.97 to spend";
    EXPECT_NEAR(worker->brewlingData().stamina, 28.97f, 0.1f);
}

// A world saved while the clock was wrong: its last update lies an hour before
// the start of the work that was under way then. The catch-up counts from
// where the work began, never from before it.
TEST_F(GardenPOITest, CatchUpChargesNothingForTheSpanBeforeTheWorkBegan) {
    // Begun 3,570 s after the last update, 100 s in all; the clock is 3,610 s
    // on, so 40 s of it are done. A worker with the stamina goes on; one with
    // 20 tires 20 s into the work, which keeps the progress of those 20 s.
    struct Row {
        const char* what;
        float stamina;
        bool executing;
        float staminaAfter, progress;
        BrewlingState state;
    };
    for (const Row& r : std::vector<Row>{{"goes on", 98.97f, true, 58.97f, -1, BrewlingState::ExecutingPOI},
                                         {"tires", 20.0f, false, 0.0f, 0.2f, BrewlingState::Idle}}) {
        SCOPED_TRACE(r.what);
        garden = MakeGarden(5, 6);
        garden->grid.lastUpdateTick = kLast.ticks;
        auto [site, worker] = Working(3670, 100, r.stamina, 3610);
        site->TimeCatchup();
        const auto& cell = site->baseData();
        EXPECT_EQ(cell.isExecuting, r.executing);
        EXPECT_NEAR(worker->brewlingData().stamina, r.staminaAfter, 0.01f);
        if (r.progress >= 0) {
            EXPECT_NEAR(cell.savedProgress, r.progress, 1e-4) << "counted from the work's start";
        }
        EXPECT_EQ(worker->brewlingData().brewlingState, r.state);
        RoutineHelper::StopAllRoutines();
    }
}

TEST_F(GardenPOITest, BoostRunsWorkThreeTimesAsFastButNotResumedWork) {
    auto site = AddSite(garden, {1, 1});
    auto worker = AddBrewling(garden, 3);
    site->baseData().executeDuration = 30.0f;
    garden->grid.increasedWorkSpeed = true;
    // The controller ends a boost once its end time has passed.
    garden->grid.increaseWorkSpeedTime = DateTime::Now() + TimeSpan::FromSeconds(3600);
    site->Execute(worker.Get(), nullptr, nullptr);
    int frames = 0;
    while (site->done == 0 && frames < 2000) {
        tw.AdvanceWallClock(TimeSpan::FromSeconds(1.0 / 60.0));
        tw.Step();
        ++frames;
    }
    EXPECT_EQ(site->done, 1);
    EXPECT_NEAR(frames / 60.0, 10.0, 0.5);
    EXPECT_EQ(worker->brewlingData().brewlingState, BrewlingState::Idle);

    // Resumed work runs on its own clock.
    auto& cell = site->baseData();
    cell.savedProgress = 0;
    cell.Execute(3, 30.0f);
    site->ResumeExecute(worker.Get(), nullptr, nullptr);
    for (int i = 0; i < 600; ++i) {
        tw.AdvanceWallClock(TimeSpan::FromSeconds(1.0 / 60.0));
        tw.Step();
    }
    EXPECT_EQ(site->done, 1);
    EXPECT_NEAR(cell.savedProgress, 1.0f / 3.0f, 0.01f);
}

TEST_F(GardenPOITest, RewardsFloatRockThenWoodAndFillTheInventory) {
    EXPECT_EQ(GardenPOI::RewardText(0, 5), "<sprite=0>5");
    EXPECT_EQ(GardenPOI::RewardText(3, 0), "<sprite=1>3");
    EXPECT_EQ(GardenPOI::RewardText(3, 5), "<sprite=1>3\n<sprite=0>5");
    auto site = AddSite(garden, {1, 2}, GardenGrid::CellType::Shrub, {2, 2});
    auto floatTemplate = engine::GameObject::Create("FloatingText");
    floatTemplate->SetActive(false);
    floatTemplate->AddComponent<FloatingText>();
    auto label = engine::GameObject::Create("Label");
    label->transform()->SetParent(floatTemplate->transform());
    label->AddComponent<engine::Text>();
    testing_support::CatalogueOverride<LevelAssets> assets(
        [&](LevelAssets& a) { a.floatingText = engine::TemplateRef<FloatingText>(floatTemplate); });
    auto floated = [&] {
        std::vector<Ref<FloatingText>> out;
        for (int i = 0; i < garden->transform()->childCount(); ++i)
            if (auto ft = garden->transform()->GetChildPtr(i)->gameObject()->GetComponent<FloatingText>())
                out.push_back(ft);
        return out;
    };
    int raised = 0;
    auto h = GardenGrid::Inventory::onInventoryUpdated.AddListener([&] { ++raised; });
    site->GiveReward(0, 0);
    EXPECT_TRUE(floated().empty());
    site->GiveReward(3, 5);
    GardenGrid::Inventory::onInventoryUpdated.RemoveListener(h);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(garden->grid.inventory.rocks(), 3);
    EXPECT_EQ(garden->grid.inventory.wood(), 5);
    ASSERT_EQ(floated().size(), 1u);
    auto text = floated()[0];
    EXPECT_EQ(text->transform()->position(), engine::Vector3(3.0f, 0.0f, 5.0f)); // centre of the 2 x 2 footprint
    EXPECT_EQ(text->GetComponentInChildren<engine::Text>(true)->text(), "<sprite=1>3\n<sprite=0>5");
}

TEST_F(GardenPOITest, PointerIsAddedOnceAndRemovedOnlyWhenShown) {
    auto site = AddSite(garden, {0, 0});
    auto screen = engine::GameObject::Create("TargetArrows");
    screen->SetActive(false);
    auto arrows = screen->AddComponent<GardenTargetArrows>();
    auto pointer = engine::GameObject::Create("Pointer");
    pointer->transform()->SetParent(screen->transform());
    arrows->templateArrow = pointer->AddComponent<GardenTargetArrow>();
    screen->SetActive(true);
    site->RemoveArrow();
    site->AddArrow(true, 0);
    site->AddArrow(true, 0);
    EXPECT_EQ(arrows->targetArrows.size(), 1u);
    EXPECT_TRUE(site->hasArrow);
    site->RemoveArrow();
    EXPECT_FALSE(site->hasArrow);
    EXPECT_TRUE(arrows->targetArrows.empty());
}

} // namespace
