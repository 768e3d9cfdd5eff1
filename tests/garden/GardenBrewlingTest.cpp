// The garden worker: its walks and their timing, the once-a-second look for
// work, work and rest, loading and the body built from its brew.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenPool.h"
#include "garden/StaminaBar.h"
#include "level/LevelFunnel.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "tests/garden/GardenBuildingTestSupport.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using engine::Ref;
using engine::Vector2Int;
using engine::Vector3;
using CellType = GardenGrid::CellType;
using State = BrewlingState;

namespace {

// A fixed wall clock. Work progress and rest away from the game are measured against it, so tests
// move it by hand to get exact amounts.
const engine::DateTime kNow = engine::DateTime::FromDate(2026, 12, 18, 12, 0, 0);

class GardenBrewlingTest : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    Ref<GardenController> c;

    void SetUp() override {
        tw.SetWallClock(kNow);
        c = MakeGarden(6, 6);
        // Marks the grid as updated right now, so no time away is credited unless a test moves
        // this tick back.
        c->grid.lastUpdateTick = kNow.ticks;
    }
    void TearDown() override {
        // Routines, controller and pool are shared by the whole program and would otherwise reach
        // into the next test's world.
        RoutineHelper::StopAllRoutines();
        GardenController::ResetInstance();
        GardenPool::ResetInstance();
    }

    // A worker made the way a loaded world makes it, standing on `cell`.
    Ref<GardenBrewling> Worker(Vector2Int cell, int id = 1, State state = State::Busy) {
        GardenGrid::BrewlingData record;
        record.brewlingId = id;
        record.position = cell;
        // Busy by default, so a worker waits to be sent; tests of the look for work pass Idle.
        record.brewlingState = state;
        record.stamina = 100.0f;
        // The record joins the grid's list and the worker the controller's list, so the saved and
        // the live side agree, as they do after a load.
        c->grid.brewlings.push_back(record);
        auto b = GardenBrewling::Create(*c, record);
        c->brewlings.push_back(b);
        return b;
    }
    Ref<TestSite> Site(Vector2Int cell, bool ready = true) {
        auto s = AddSite(c, cell);
        s->baseData().isReadyToExecute = ready;
        // Eight seconds of work per site: two seconds done are a progress of 0.25.
        s->baseData().executeDuration = 8.0f;
        return s;
    }
    void BoostOn() {
        c->grid.increasedWorkSpeed = true;
        // Ends an hour after the fixed clock, far beyond what a test plays through.
        c->grid.increaseWorkSpeedTime = kNow.AddSeconds(3600.0);
    }
    // Seconds of play until the predicate holds (or -1 after 10 s).
    float SecondsUntil(const std::function<bool()>& pred) {
        const float start = engine::Time::time();
        // The -1 lies well outside the ranges the callers check, so a walk that does not end fails
        // there instead of hanging.
        if (!tw.StepUntil(pred, 600)) return -1.0f;
        return engine::Time::time() - start;
    }
};

TEST_F(GardenBrewlingTest, WalkEndsThreeQuartersOfACellShortOfTheSiteInTime) {
    struct Row {
        bool boost;
        float seconds;
    } rows[] = {{false, 1.25f}, {true, 1.25f / 3.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.boost ? "boosted" : "plain");
        // Set before the garden is made. The multiplier of 3 turns the plain walk of 1.25 s into
        // about 0.417 s.
        testing_support::CatalogueOverride<LevelAssets> catalogue([](LevelAssets& a) {
            a.gardenBrewling = engine::TemplateRef<>("Garden/GardenBrewling");
            testing_support::UseFunnel(a, {}).increaseWorkerWalkSpeedMultiplier = 3.0f;
        });
        // A new garden for each row, so the site and worker of the row before do not stand in the
        // way.
        c = MakeGarden(6, 6);
        if (row.boost) BoostOn();
        auto site = Site({2, 0});
        auto b = Worker({0, 0});
        ASSERT_TRUE(b->GoToPOI(site));
        EXPECT_EQ(b->brewlingData().brewlingState, State::WalkingToPOI);
        // A worker walks one cell a second. The site is two cells away and the walk stops 0.75 of
        // a cell short, which leaves 1.25 cells and so 1.25 s.
        const float took = SecondsUntil([&] { return b->brewlingData().brewlingState == State::ExecutingPOI; });
        EXPECT_NEAR(took, row.seconds, 0.05f);
        // The record holds the cell beside the site, although the body stands a quarter of a cell
        // past that cell's centre.
        EXPECT_EQ(b->brewlingData().position, Vector2Int(1, 0));
        EXPECT_EQ(site->occupant(), b);
        // 1.25 cells along the row, at body height.
        EXPECT_NEAR(b->BodyPosition().x, 2.5f, 0.15f);
        EXPECT_NEAR(b->BodyPosition().y, b->zeroY, 1e-4f);
    }
}

TEST_F(GardenBrewlingTest, DiagonalStepTakesRootTwoSeconds) {
    auto site = Site({3, 3});
    auto b = Worker({0, 0});
    ASSERT_TRUE(b->GoToPOI(site));
    // Measured to the first cell on the way, which is far enough from the site that the shortened
    // last stretch plays no part. A diagonal is 1.414 cells long at one cell a second.
    const float took = SecondsUntil([&] { return b->brewlingData().position == Vector2Int(1, 1); });
    EXPECT_NEAR(took, std::sqrt(2.0f), 0.05f);
}

TEST_F(GardenBrewlingTest, IdleTickActsAfterASecondAndKeepsItsBeat) {
    auto b = Worker({2, 2}, 1, State::Idle);
    tw.Step(360); // engine time well past the ages below
    struct Row {
        float age;
        bool resetToNow;
    } rows[] = {{5.0f, true}, {1.1f, false}, {0.5f, false}};
    // After 1.1 s the beat moves on by exactly one second, so a slightly late frame does not shift
    // it. After 5 s that would still leave the beat about 4 s behind and make the worker look
    // again at once, so it starts afresh from now. After 0.5 s nothing is due.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.age);
        auto& d = b->brewlingData();
        // Set again for each row, as the look of the row before may have changed the state.
        d.brewlingState = State::Idle;
        const float before = engine::Time::time() - row.age;
        d.lastIdleTime = before;
        tw.Step();
        if (row.age <= 1.0f) {
            EXPECT_FLOAT_EQ(d.lastIdleTime, before);
        } else if (row.resetToNow) {
            EXPECT_FLOAT_EQ(d.lastIdleTime, engine::Time::time());
        } else {
            EXPECT_FLOAT_EQ(d.lastIdleTime, before + 1.0f);
        }
    }
}

// Sixty Brewlings set down idle together, as a load sets them down: when
// their second is up their looks for work are spread over the frames that
// follow, a few a frame, and each one that waited keeps the second it looked
// at as its beat.
TEST_F(GardenBrewlingTest, IdleBrewlingsDueTogetherLookAFewAFrame) {
    // The sites form a checkerboard: six rows of ten make 60, one for each of the 60 workers
    // placed below, so none is left without work.
    c = MakeGarden(20, 20);
    std::vector<Ref<GardenBrewling>> workers;
    // A site on every other cell of six rows, each with free cells beside it.
    for (int y = 6; y < 12; ++y)
        for (int x = (y % 2); x < 20; x += 2) Site({x, y});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x) workers.push_back(Worker({x, y}, 1 + static_cast<int>(workers.size()), State::Idle));
    // Gives all of them the same idle time, so they fall due in the same frame.
    for (auto& b : workers) b->SetIdle();
    // A second on, all of them are due.
    tw.StepUntil([&] { return engine::Time::time() - workers.front()->brewlingData().lastIdleTime > 0.99f; }, 120);
    // The wait above stops just short of a full second, so the first step of the loop below is the
    // first frame in which they are due.
    const float setDown = workers.front()->brewlingData().lastIdleTime;
    std::size_t looked = 0;
    int frames = 0;
    std::map<int, std::pair<int, float>> lookedAt;
    while (looked < workers.size() && frames < 60) {
        tw.Step();
        ++frames;
        std::size_t now = 0;
        for (auto& b : workers) {
            const auto& d = b->brewlingData();
            // With a site for everyone, leaving the idle state is the sign that a worker has
            // looked.
            if (d.brewlingState == State::Idle) continue;
            ++now;
            // Keeps the first frame and time at which a worker was seen to have looked; later
            // passes compare against that and not against the current frame.
            if (!lookedAt.count(d.brewlingId)) lookedAt[d.brewlingId] = {frames, engine::Time::time()};
            // One that looked when due keeps its beat; one that waited takes
            // the frame it looked in as its own.
            const auto [frame, at] = lookedAt[d.brewlingId];
            // Workers served in frame 1 were on time and keep the common beat, setDown + 1. Those
            // served later take their own time, which also keeps the group from falling due
            // together again.
            EXPECT_FLOAT_EQ(d.lastIdleTime, frame == 1 ? setDown + 1.0f : at);
        }
        // The difference is the number of looks made in this one frame.
        EXPECT_LE(now - looked, static_cast<std::size_t>(GardenController::kFewestLooksAFrame)) << "frame " << frames;
        looked = now;
    }
    EXPECT_EQ(looked, workers.size()) << "every one has looked";
    // A division rounded up. If the limit were 8, (60 + 7) / 8 would give 8 frames, the last of
    // them with four looks. An exact match shows that no frame went by unused.
    EXPECT_EQ(frames, static_cast<int>((workers.size() + GardenController::kFewestLooksAFrame - 1) /
                                       GardenController::kFewestLooksAFrame));
    for (auto& b : workers) EXPECT_EQ(b->brewlingData().brewlingState, State::WalkingToPOI);
}

TEST_F(GardenBrewlingTest, GoToPOIRefusesASiteNotReadyOrWhileWalking) {
    auto notReady = Site({3, 0}, false);
    auto ready = Site({0, 3});
    auto other = Site({4, 4});
    auto b = Worker({0, 0});
    // A copy of the whole record, so the comparison catches a refusal that has already changed the
    // state, the target or a position.
    const auto before = b->brewlingData();
    EXPECT_FALSE(b->GoToPOI(notReady));
    EXPECT_EQ(b->brewlingData(), before);

    ASSERT_TRUE(b->GoToPOI(ready));
    const auto walking = b->brewlingData();
    EXPECT_FALSE(b->GoToPOI(other));
    EXPECT_EQ(b->brewlingData(), walking);
    // A refused site must not stay reserved, or other workers would pass it by.
    EXPECT_FALSE(other->isOccupied());
}

TEST_F(GardenBrewlingTest, GrabbingDuringWorkCancelsItAndKeepsTheProgress) {
    auto site = Site({1, 0});
    auto b = Worker({0, 0}, 1, State::WalkingToPOI);
    // ExecutePOI finds its site through the position in the record, so the test can start the work
    // at once without a walk.
    b->brewlingData().poiPosition = {1, 0};
    b->ExecutePOI();
    ASSERT_EQ(b->brewlingData().brewlingState, State::ExecutingPOI);
    // Progress follows the wall clock, not the frames stepped: 2 s of the site's 8 s make 0.25.
    tw.AdvanceWallClock(engine::TimeSpan::FromSeconds(2.0));
    tw.Step();
    b->SetBusy();
    EXPECT_EQ(b->brewlingData().brewlingState, State::Busy);
    // Being grabbed must undo both sides: the site stops executing and is free for another worker,
    // yet keeps the share of work already done.
    EXPECT_FALSE(site->baseData().isExecuting);
    EXPECT_NEAR(site->baseData().savedProgress, 0.25f, 0.02f);
    EXPECT_FALSE(site->isOccupied());
    // The work was broken off, so the site must not count it as finished.
    EXPECT_EQ(site->done, 0);
}

TEST_F(GardenBrewlingTest, RestInABuildingIsCreditedForTheTimeAway) {
    struct Row {
        double secondsAway;
        float stamina;
    } rows[] = {{5.0, 90.0f}, {10.0, 100.0f}, {-30.0, 40.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.secondsAway);
        c->grid.lastUpdateTick = kNow.AddSeconds(-row.secondsAway).ticks;
        GardenGrid::BrewlingData record;
        record.brewlingId = 7;
        record.brewlingState = State::InBuilding;
        record.stamina = 40.0f;
        auto go = engine::GameObject::Create("Resting");
        go->transform()->SetParent(c->transform());
        auto b = go->AddComponent<GardenBrewling>();
        // LoadData is called directly on a bare worker that is in neither list, so nothing but the
        // credit for time away can change its stamina.
        b->LoadData(record);
        EXPECT_FLOAT_EQ(b->brewlingData().stamina, row.stamina);
        engine::DestroyImmediate(go);
    }
}

TEST_F(GardenBrewlingTest, WithoutWorkItAsksOncePerSecondAndHoldsNoSite) {
    // Its last site stands where it was left, not ready for work.
    auto old = Site({1, 1}, false);
    auto b = Worker({3, 3}, 1, State::Idle);
    // The record still names the old site. Looking for work must not take hold of it again.
    b->brewlingData().poiPosition = {1, 1};
    std::vector<float> asks;
    float last = b->brewlingData().lastIdleTime;
    // 180 steps are three seconds of play. A look shows as a change of lastIdleTime, and two or
    // three fit in, depending on where in the second the first one falls.
    for (int i = 0; i < 60 * 3; ++i) {
        tw.Step();
        const auto& d = b->brewlingData();
        if (d.lastIdleTime != last) asks.push_back(d.lastIdleTime);
        last = d.lastIdleTime;
        EXPECT_EQ(d.brewlingState, State::Idle);
        EXPECT_FALSE(old->isOccupied());
    }
    ASSERT_GE(asks.size(), 2u);
    EXPECT_LE(asks.size(), 3u);
    for (std::size_t i = 1; i < asks.size(); ++i) EXPECT_NEAR(asks[i] - asks[i - 1], 1.0f, 0.05f);
}

TEST_F(GardenBrewlingTest, OnATakenCellItMovesToTheClosestFreeCellHoldingNoSite) {
    auto old = Site({1, 1}, false);
    // The worker stands on the very cell its old site occupies, and that site is not ready, so it
    // has to move without being given work.
    auto b = Worker({1, 1}, 1, State::Idle);
    b->brewlingData().poiPosition = {1, 1};
    b->ActivateIdleBrewling();
    // StepUntil returns false when its condition did not come true in the 90 steps, so this says
    // the old site stayed free throughout.
    EXPECT_FALSE(tw.StepUntil([&] { return old->isOccupied(); }, 90));
    EXPECT_NE(b->brewlingData().position, Vector2Int(1, 1));
    // The cell it moved to must hold no site of its own.
    EXPECT_EQ(c->GetGardenPOI(b->brewlingData().position), Ref<GardenPOI>{});
    EXPECT_EQ(b->brewlingData().brewlingState, State::Idle);
}

TEST_F(GardenBrewlingTest, ResumedWorkPutsTheBodyBackWithAUsableRotation) {
    const auto turned = engine::Euler(0.0f, 90.0f, 0.0f);
    struct Row {
        // A quaternion of zeros and one of length 2 are not rotations; both have to show as the
        // unit quaternion (1, 0, 0, 0). A proper quarter turn comes through unchanged.
        engine::Quaternion saved, shown;
    } rows[] = {{engine::Quaternion(0.0f, 0.0f, 0.0f, 0.0f), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f)},
                {engine::Quaternion(2.0f, 0.0f, 0.0f, 0.0f), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f)},
                {turned, turned}};
    auto site = Site({2, 2});
    for (const auto& row : rows) {
        auto b = Worker({1, 2}, 3, State::ExecutingPOI);
        auto& d = b->brewlingData();
        d.poiPosition = {2, 2};
        d.worldPosition = {2.5f, 0.5f, 4.0f};
        d.worldRotation = row.saved;
        // Puts the site in the middle of work by worker 3, the id given above, as it stands when a
        // game is loaded while work goes on.
        site->baseData().Execute(3, 8.0f);
        b->ResumeExecutePOI();
        const auto q = b->transform()->rotation();
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped; a value of 1 means the two agree.
        EXPECT_NEAR(std::abs(glm::dot(q, row.shown)), 1.0f, 1e-4f);
        EXPECT_NEAR(b->transform()->position().x, 2.5f, 1e-4f);
        EXPECT_EQ(d.brewlingState, State::ExecutingPOI);
        // The next row uses the same cell, id and site, so the worker is removed and a step is run
        // to finish that.
        c->RemoveBrewling(b);
        tw.Step();
    }
}

TEST_F(GardenBrewlingTest, ADamagedWorkerRecordIsLoggedAndTheWorldLoadsAround) {
    GardenGrid g;
    g.width = g.height = 5;
    g.InitGrid();
    g.lastUpdateTick = kNow.ticks;
    GardenGrid::BrewlingData bad, good;
    bad.brewlingId = 1;
    bad.brewlingState = static_cast<State>(42);
    // Outside the 5 by 5 grid on both axes. Each coordinate is brought to the nearest valid one:
    // 50 becomes 4 and -3 becomes 0.
    bad.position = {50, -3};
    good.brewlingId = 2;
    good.position = {1, 1};
    g.brewlings = {bad, good};
    PlayerData::SetWorldIdx(0);
    PlayerData::SetSavedGardenGrid(g.ToJson());
    GardenController::ResetInstance();
    // Adding the component loads the saved grid, so the grid has to be saved and the old instance
    // reset before this line.
    auto loaded = engine::GameObject::Create("GardenController")->AddComponent<GardenController>();
    EXPECT_TRUE(tw.log.Contains("brewlings[0].brewlingState 42 is unknown"));
    EXPECT_TRUE(tw.log.Contains("brewlings[0].position (50, -3) is outside the grid"));
    // The damaged record is repaired and kept, not dropped, and the sound one after it loads as
    // saved.
    ASSERT_EQ(loaded->brewlings.size(), 2u);
    EXPECT_EQ(loaded->brewlings[0]->brewlingData().position, Vector2Int(4, 0));
    EXPECT_EQ(loaded->brewlings[0]->brewlingData().brewlingState, State::Idle);
    EXPECT_EQ(loaded->brewlings[1]->brewlingData().position, Vector2Int(1, 1));
    // The player's save must not be emptied because one record in it was bad.
    EXPECT_FALSE(PlayerData::SavedGardenGrid().empty());
}

// A constructed resting building at (4, 4) whose model has one slot; idle
// Brewlings are never offered it, so only the tests send them there.
class GardenBrewlingBuildingTest : public GardenBrewlingTest {
protected:
    BuildingCatalogue catalogue{1};
    Ref<GardenBuilding> building;
    Ref<engine::Transform> pivot;

    void SetUp() override {
        // The base set-up goes first: it makes the garden the building is added to.
        GardenBrewlingTest::SetUp();
        // The row has to be changed before Install puts the catalogue in place and before the
        // building is made from it.
        catalogue.Row(GardenBuilding::BuildingType::docks).isStaminaRegen = true;
        catalogue.Install();
        building = AddConstructedBuilding(c, {4, 4});
        ASSERT_EQ(building->data.brewlingsInBuilding.size(), 1u);
        // The point a resting worker is attached to; tests compare its parent and position with
        // this.
        pivot = building->GetSlot(0)->transform;
    }
    GardenBuilding::BrewlingInBuilding& slot() { return building->data.brewlingsInBuilding.front(); }
    // A slot is reserved while its worker is on the way and filled once it is inside. Either one
    // keeps others out.
    bool SlotHeld() { return slot().isReserved || slot().isFilled; }
};

// Saved on its way to a building, a Brewling is idle when the world loads
// again, and the slot it had reserved is free for another.
TEST_F(GardenBrewlingBuildingTest, ABrewlingSavedOnItsWayToABuildingFreesItsSlotWhenTheWorldLoads) {
    auto b = Worker({0, 0});
    ASSERT_TRUE(b->GoToBuilding(building));
    // Five steps are far too few to arrive, so the worker is caught on its way with the slot
    // reserved.
    tw.Step(5);
    ASSERT_TRUE(SlotHeld());
    c->gameObject()->SetActive(false); // saved
    c->gameObject()->SetActive(true);  // and loaded again
    // Looked up again by cell, because the building held by the fixture belongs to the garden as
    // it was before the load.
    auto loaded = Ref<GardenBuilding>(dynamic_cast<GardenBuilding*>(c->GetGardenPOI({4, 4}).Get()));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->data.brewlingsInBuilding.size(), 1u);
    const auto& s = loaded->data.brewlingsInBuilding.front();
    EXPECT_FALSE(s.isReserved || s.isFilled) << "the slot is free again";
    EXPECT_TRUE(loaded->HasEmptyBrewlingSlot());
    ASSERT_EQ(c->brewlings.size(), 1u);
    // It may have found other work by now, so the test just rules out that it is still on its way
    // to the building.
    EXPECT_NE(c->brewlings[0]->brewlingData().brewlingState, State::WalkingToBuilding);
}

TEST_F(GardenBrewlingBuildingTest, AWorkerWalksIntoAFreeSlotRestsThereAndLeavesWhenTaken) {
    auto b = Worker({0, 0});
    ASSERT_TRUE(b->GoToBuilding(building));
    // The slot is taken when the walk starts, not on arrival, and carries the worker's id, so two
    // workers cannot head for the same one.
    EXPECT_TRUE(slot().isReserved && slot().HoldsBrewling(b->brewlingId()));
    EXPECT_EQ(b->brewlingData().brewlingState, State::WalkingToBuilding);
    EXPECT_EQ(b->brewlingData().buildingPosition, Vector2Int(4, 4));
    EXPECT_FALSE(b->GoToBuilding(building)) << "already on its way";
    // Four diagonal cells are about 5.7 s, or 340 steps at one cell a second, so 400 leave some
    // room.
    ASSERT_TRUE(tw.StepUntil([&] { return b->brewlingData().brewlingState == State::InBuilding; }, 400));
    // Inside, the worker hangs under the slot's transform and sits exactly on it.
    EXPECT_EQ(b->transform()->parent(), pivot);
    EXPECT_NEAR(glm::distance(b->transform()->position(), pivot->position()), 0.0f, 1e-4f);
    // Picked up by the player: the slot is freed and the worker is back under the garden.
    b->SetBusy();
    EXPECT_FALSE(SlotHeld());
    EXPECT_EQ(b->transform()->parent(), c->transform());
    EXPECT_EQ(b->brewlingData().brewlingState, State::Busy);
}

TEST_F(GardenBrewlingBuildingTest, ALoadedRestingWorkerSitsInItsSlotAndRegainsStaminaUntilFull) {
    c->grid.lastUpdateTick = kNow.AddSeconds(-2.0).ticks;
    GardenGrid::BrewlingData record;
    record.brewlingId = 5;
    record.brewlingState = State::InBuilding;
    record.buildingPosition = {4, 4};
    record.stamina = 50.0f;
    // The slot must already hold id 5 when the worker is created, as in a real save where both
    // sides name each other.
    slot().Enter(5);
    c->grid.brewlings.push_back(record);
    auto b = GardenBrewling::Create(*c, record);
    c->brewlings.push_back(b);
    // Two seconds away at 10 a second: 50 + 20 = 70. The bar below shows it as 0.7 of the cap of
    // 100.
    EXPECT_FLOAT_EQ(b->brewlingData().stamina, 70.0f);
    EXPECT_EQ(b->transform()->parent(), pivot);
    // Still below the cap: it rests on, the bar shows the recharge.
    ASSERT_TRUE(b->staminaBar);
    b->RegenStamina();
    EXPECT_EQ(b->brewlingData().brewlingState, State::InBuilding);
    EXPECT_TRUE(b->staminaBar->fillParent->gameObject()->activeSelf());
    EXPECT_NEAR(b->staminaBar->fill->fillAmount(), 0.7f, 1e-5f);
    // Above the cap it is topped up, leaves and looks for work.
    b->brewlingData().stamina = 101.0f;
    b->RegenStamina();
    EXPECT_FLOAT_EQ(b->brewlingData().stamina, 100.0f);
    EXPECT_FALSE(SlotHeld());
    EXPECT_EQ(b->transform()->parent(), c->transform());
    // Which state follows depends on the work it finds, so the test checks just that it has left
    // the building.
    EXPECT_NE(b->brewlingData().brewlingState, State::InBuilding);
}

TEST_F(GardenBrewlingTest, StraightApproachStopsAUnitShortAndStartsTheWork) {
    auto site = Site({4, 0});
    auto b = Worker({0, 0});
    b->GoToPOI3(site);
    EXPECT_EQ(b->brewlingData().brewlingState, State::WalkingToPOI);
    EXPECT_EQ(b->brewlingData().poiPosition, Vector2Int(4, 0));
    // 8 units to the site, 7 to walk at 0.25 s a unit.
    const float took = SecondsUntil([&] { return b->brewlingData().brewlingState == State::ExecutingPOI; });
    EXPECT_NEAR(took, 1.75f, 0.05f);
    EXPECT_NEAR(b->BodyPosition().x, 7.0f, 0.05f);
    // This approach records the site's own cell, unlike GoToPOI, which records the free cell
    // beside it.
    EXPECT_EQ(b->brewlingData().position, Vector2Int(4, 0));
}

// ---------------------------------------------------------------- the body

class GardenBrewlingBodyTest : public GardenBrewlingTest {
protected:
    // Saves a brew with a body part and, if wanted, a colour, and returns its id. A worker made
    // with that id builds its body from this record, so the brew has to be saved first.
    int Saved(int tier, bool withColour) {
        PlayerData::SavedBrewling s;
        s.tier = tier;
        IngredientPrizeContribution body;
        body.contributionType = IngredientPrizeContribution::ContributionType::Body;
        body.bodyId.name = "Body_Blob";
        s.contributions.push_back(body);
        if (withColour) {
            IngredientPrizeContribution colour;
            colour.contributionType = IngredientPrizeContribution::ContributionType::Color;
            colour.colorId.name = "Ruby";
            s.contributions.push_back(colour);
        }
        return PlayerData::SaveBrewling(s);
    }
};

TEST_F(GardenBrewlingBodyTest, BodyTemplateFollowsTheTier) {
    struct Row {
        int tier;
        std::string body;
    } rows[] = {{0, "Body_Blob"}, {1, "Body_Blob_Level2"}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tier);
        // The arguments save the brew and yield its id before the worker is made. The cell moves
        // on by one per row, so the workers do not share one.
        auto b = Worker({n++, 0}, Saved(row.tier, false));
        ASSERT_TRUE(b->prizeBody);
        // Looks for the name at the very start. The added bracket matters: without it "Body_Blob"
        // would also match "Body_Blob_Level2".
        EXPECT_EQ(b->prizeBody->gameObject()->name().rfind(row.body + "(", 0), 0u) << b->prizeBody->gameObject()->name();
        EXPECT_NEAR(b->prizeBody->transform()->localScale().x, 0.2f, 1e-5f);
        // The worker itself stands zeroY above the ground; the body is lowered by the same amount
        // to bring it back down.
        EXPECT_NEAR(b->prizeBody->transform()->localPosition().y, -b->zeroY, 1e-5f);
    }
}

TEST_F(GardenBrewlingBodyTest, ColoursComeFromTheBrewOrTheDefaultPalette) {
    // A body with one tinted renderer, and two palettes told apart by their first colour.
    auto tmpl = engine::GameObject::Create("Body_Blob");
    // Inactive, so the template does not take part in the scene itself; workers get copies of it.
    tmpl->SetActive(false);
    auto renderer = tmpl->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<engine::Material>("Standard"));
    tmpl->AddComponent<PrizeBody>()->smr.push_back(renderer);
    auto palette = [](const std::string& name, engine::Color first) {
        MeshAssets::PrizeColorList p;
        p.colorName = name;
        // Fills four colour places but sets just the first, so one look at that place tells which
        // palette was used.
        for (int i = 0; i < 4; ++i) p.colors.push_back({static_cast<PrizeColorLocation>(i), i == 0 ? first : engine::Color()});
        return p;
    };
    const engine::Color lilac(0.8f, 0.7f, 0.9f, 1.0f), ruby(0.8f, 0.1f, 0.2f, 1.0f);
    // Lives to the end of the test, so both workers are built from these palettes. The default one
    // is found by its name, DefaultBrewling, when the brew has no colour.
    testing_support::CatalogueOverride<MeshAssets> meshes([&](MeshAssets& m) {
        m.prizeBodyTypes.push_back(engine::TemplateRef<PrizeBody>(tmpl));
        m.prizeColors = {palette("DefaultBrewling", lilac), palette("Ruby", ruby)};
    });
    struct Row {
        bool withColour;
        engine::Color red;
    } rows[] = {{false, lilac}, {true, ruby}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.withColour);
        auto b = Worker({n++, 0}, Saved(0, row.withColour));
        ASSERT_TRUE(b->prizeBody);
        ASSERT_EQ(b->prizeBody->smr.size(), 1u);
        // _ColorR is where the palette's first colour lands in the material.
        EXPECT_EQ(b->prizeBody->smr[0]->materials()[0]->GetColor("_ColorR"), row.red);
    }
}

TEST_F(GardenBrewlingBodyTest, BoostGrowsTheBodyAndShowsTheSparkle) {
    auto b = Worker({0, 0}, Saved(0, true));
    ASSERT_TRUE(b->prizeBody);
    ASSERT_TRUE(b->speedUpFX);
    EXPECT_FALSE(b->speedUpFX->activeSelf());
    BoostOn();
    const float start = engine::Time::fixedTime();
    // Waits half a second of fixed time; the small margin keeps rounding in the float sum from
    // costing an extra step.
    tw.StepUntil([&] { return engine::Time::fixedTime() - start >= 0.5f - 1e-4f; });
    EXPECT_TRUE(b->speedUpFX->activeSelf());
    // A quarter larger: 0.2 * 1.25 = 0.25, give or take 0.006 for growth that is not quite
    // complete.
    EXPECT_NEAR(b->prizeBody->transform()->localScale().x, 0.2f * 1.25f, 0.2f * 0.03f);
    c->grid.increasedWorkSpeed = false;
    // Two seconds are enough to shrink back, this time to the exact starting size.
    tw.Step(120);
    EXPECT_FALSE(b->speedUpFX->activeSelf());
    EXPECT_NEAR(b->prizeBody->transform()->localScale().x, 0.2f, 1e-5f);
}

TEST_F(GardenBrewlingBodyTest, AWorkerWhoseBrewWasLostHasNoBodyAndStillWorks) {
    auto site = Site({2, 0});
    // No brew was saved under 999, so the lookup fails and is logged with the id.
    auto b = Worker({0, 0}, 999);
    EXPECT_FALSE(b->prizeBody);
    EXPECT_TRUE(tw.log.Contains("no saved Brewling with id 999"));
    // With no body there is nothing to animate; the call must simply do nothing harmful and leave
    // the worker fit for work.
    b->SetAnimation("Working");
    EXPECT_TRUE(b->GoToPOI(site));
}

TEST(StaminaBarTest, FaceFollowsTheStaminaAndTheFillWhileRecharging) {
    testing_support::TestWorld tw;
    auto go = engine::GameObject::Create("Bar");
    auto bar = go->AddComponent<StaminaBar>();
    bar->fill = engine::GameObject::Create("Fill")->AddComponent<engine::Image>();
    bar->fillParent = bar->fill->transform();
    for (int i = 0; i < 3; ++i) bar->smilies.push_back(engine::GameObject::Create("Face")->AddComponent<engine::Image>());
    auto shown = [&] {
        // Gives the index of the one visible face, -1 for none and 9 for more than one, so two
        // faces shown at once fail in each row.
        int which = -1;
        for (int i = 0; i < 3; ++i)
            if (bar->smilies[i]->gameObject()->activeSelf()) which = which == -1 ? i : 9;
        return which;
    };
    struct Row {
        float v;
        bool recharging;
        int face;
    } rows[] = {{0.3f, false, 1}, {0.6f, false, 0}, {0.25f, false, 2}, {0.9f, true, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.v);
        bar->SetProgress(row.v, row.recharging);
        EXPECT_EQ(shown(), row.face);
        EXPECT_FLOAT_EQ(bar->fill->fillAmount(), row.v);
        EXPECT_EQ(bar->fillParent->gameObject()->activeSelf(), row.recharging);
    }
    // With a face missing from the set, none is shown, not even the one for high stamina that is
    // still there.
    bar->smilies.pop_back();
    bar->SetProgress(0.9f, false);
    EXPECT_FALSE(bar->smilies[0]->gameObject()->activeSelf());
    EXPECT_FALSE(bar->smilies[1]->gameObject()->activeSelf());
}

} // namespace

namespace {

// The clearing effect of a worker at a shrub goes home once when the garden is switched off (as
// the merge cauldron's tap does), whoever notices first: the garden or the worker.
TEST_F(GardenBrewlingTest, SwitchingTheGardenOffReturnsAClearingEffectOnce) {
    auto dust = engine::GameObject::Create("Dust");
    dust->SetActive(false);
    dust->AddComponent<PooledPS>();
    GardenPool::ResetInstance();
    auto poolObject = engine::GameObject::Create("GardenPool");
    // The pool object stays inactive until its effect template is set, because the pool for
    // clearing effects is built from it on activation.
    poolObject->SetActive(false);
    poolObject->AddComponent<GardenPool>()->clearShrubPfx = dust->GetComponent<PooledPS>();
    poolObject->SetActive(true);
    auto pool = GardenPool::Instance();
    ASSERT_TRUE(pool && pool->clearShrubsPfxs);

    Site({1, 0});
    auto b = Worker({0, 0}, 1, State::WalkingToPOI);
    b->brewlingData().poiPosition = {1, 0};
    b->ExecutePOI();
    // One effect is out, so there is exactly one to give back when the garden goes off.
    ASSERT_EQ(pool->clearShrubsPfxs->usedObjects.size(), 1u) << "the worker clears with an effect";

    tw.log.Clear();
    c->gameObject()->SetActive(false);
    // Garden and worker both react to the switch-off. A second return of the same effect would be
    // logged with these words.
    EXPECT_FALSE(tw.log.Contains("Returned object")) << tw.log.Dump();
    EXPECT_TRUE(pool->clearShrubsPfxs->usedObjects.empty());
}

} // namespace
