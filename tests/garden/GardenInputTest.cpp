// The garden's touch input and camera, through the real pointer path: presses,
// moves and releases queued to the input system, seen through a camera at the
// Garden shot, ray-cast against the "Garden" layer.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "screens/BrewlingElement.h"
#include "screens/UI_Garden.h"
#include "engine/ui/ScrollRect.h"
#include "garden/GardenUIScaler.h"
#include "level/LevelAssets.h"
#include "tests/garden/GardenBuildingTestSupport.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/Catalogues.h"
#include "tests/support/GardenTaps.h"
#include "tests/support/TestWorld.h"

using engine::Input;
using engine::Ref;
using engine::Vector2;
using engine::Vector2Int;
using engine::Vector3;
using CellType = GardenGrid::CellType;
using InputState = GardenController::InputState;
using State = BrewlingState;

namespace {

// One fixed clock for the tests. SaveWorld and the half-built world stamp their records with these
// same ticks, so no garden time has passed between the save and the load.
const engine::DateTime kNow = engine::DateTime::FromDate(2026, 12, 18, 12, 0, 0);
// A portrait screen whose y counts up from the bottom: the card strip covers y 0 to 200, and a
// pointer at a tenth of the height is near the lower edge.
constexpr float kScreenW = 540.0f, kScreenH = 960.0f;

// SetUp makes the clock, the screen and the camera but no garden. c stays empty until a test calls
// World or makes its own controller, so Worker, Touchable and OverCell may be used only after
// that.
class GardenInputTest : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    Ref<GardenController> c;
    Ref<engine::Camera> cam;
    // Counts the taps that reach a TestSite's own handler. A tap that sends a Brewling instead
    // leaves it alone, which is how the tests tell the two outcomes apart.
    int taps = 0;

    void SetUp() override {
        tw.SetWallClock(kNow);
        PlayerData::SetWorldIdx(0);
        engine::Screen::SetResolution(static_cast<int>(kScreenW), static_cast<int>(kScreenH));
        auto camGo = engine::GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        cam = camGo->AddComponent<engine::Camera>();
        cam->SetFieldOfView(50.0f);
        // From 20 up and 20 back, a 45 degree pitch looks straight at the world origin: the ray
        // falls 20 units while it goes 20 forward. Code that takes over this camera moves it, so
        // screen points have to be projected when they are needed and not kept across camera
        // moves.
        camGo->transform()->SetPositionAndRotation({0, 20, -20}, engine::Euler(45, 0, 0));
        // The hook is static and captures this fixture, so it must not outlive the test; TearDown
        // empties it before anything else.
        TestSite::tapAction = [this](TestSite&) {
            ++taps;
            return false;
        };
    }
    // The hook, the list of buildings to show, the routines and the controller instance are all
    // shared beyond one test. Routines are stopped before the instance is let go, so that none is
    // left running against a garden that is being given up.
    void TearDown() override {
        TestSite::tapAction = nullptr;
        GardenBuilding::buildingsToFocusOn.clear();
        RoutineHelper::StopAllRoutines();
        GardenController::ResetInstance();
    }

    // A w x h world whose camera starts at its new-world pose, past the quiet
    // time that follows a focus.
    void World(int w, int h) {
        c = MakeGarden(w, h);
        // With no saved pose, SetupCamera takes its new-world branch; left true, it would read
        // whatever pose the record holds.
        c->grid.hasCameraPos = false;
        c->SetupCamera();
        // 40 frames at 60 a second are 0.67 s, more than the half second of ignored input. Tests
        // that count time from the garden's start have to add these frames.
        tw.Step(40);
    }
    // Puts a Brewling in both places the garden keeps one: the record in grid.brewlings and the
    // live object in c->brewlings. With just one of them filled, a test that checks a removal
    // would pass or fail for the wrong reason. The id must be unique within the world, since it is
    // what joins the two.
    Ref<GardenBrewling> Worker(Vector2Int cell, int id) {
        GardenGrid::BrewlingData record;
        record.brewlingId = id;
        record.position = cell;
        record.stamina = 100.0f;
        c->grid.brewlings.push_back(record);
        auto b = GardenBrewling::Create(*c, record);
        c->brewlings.push_back(b);
        // Starts from Idle, the state from which a tap may send it, whatever state the fresh
        // record had.
        b->SetIdle();
        return b;
    }
    // A site a press can hit: a trigger box on the "Garden" layer.
    template <typename Site = TestSite> Ref<Site> Touchable(Vector2Int cell, CellType type, bool ready) {
        // The ready flag picks what a tap does. A ready site can have an idle Brewling sent to it;
        // one that is not ready falls through to its own tap handler and so raises taps.
        auto s = AddSite<Site>(c, cell, type);
        s->gameObject()->SetLayer(engine::LayerMask::NameToLayer("Garden"));
        auto box = s->gameObject()->template AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        // The box is 1.8 wide in a cell of 2, so neighbours stay 0.2 apart and a press cannot hit
        // two boxes at a shared edge. Its centre at 0.5 stands it on the ground, which is why the
        // tests aim half a unit above centerPosition.
        box->SetSize({1.8f, 1.0f, 1.8f});
        box->SetCenter({0.0f, 0.5f, 0.0f});
        s->baseData().isReadyToExecute = ready;
        s->baseData().executeDuration = 8.0f;
        return s;
    }
    // Drops the depth. The result holds only for the camera's pose at this moment, so it is worked
    // out again after the camera has moved.
    Vector2 Screen(Vector3 world) const {
        const Vector3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The screen point whose ray meets the carrying plane (height 1) over this world point.
    Vector2 OverCell(float gx, float gy) const { return Screen(c->grid.worldOffset + Vector3(gx * 2.0f, 1.0f, gy * 2.0f)); }
    void Press(Vector2 at) { garden_pointer::Press(tw, at); }
    void MoveTo(Vector2 from, Vector2 to, int frames = 10) { garden_pointer::MoveTo(tw, from, to, frames); }
    void Release(Vector2 at) { garden_pointer::Release(tw, at); }
    // Picks the Brewling up by its body and leaves the button held over the target; the caller has
    // to Release. A failed ASSERT leaves just this helper, not the test that called it, so later
    // failures in the same test may follow from the first.
    void Carry(const Ref<GardenBrewling>& b, Vector2 to) {
        const Vector2 from = Screen(b->BodyPosition());
        Press(from);
        ASSERT_EQ(c->inputState, InputState::MoveBrewling);
        ASSERT_EQ(c->grabbedBrewling, b);
        MoveTo(from, to);
    }
};

// The body is pulled back inside the grid before a cell is chosen, so a drop outside it still
// gives a valid cell and not an index past the last column.
TEST_F(GardenInputTest, DropBeyondTheRightEdgeLandsInTheLastColumn) {
    World(3, 8);
    auto b = Worker({1, 2}, 1);
    // Column 3.4 is x = 6.8, while the last column of a world three wide is centred on 2 * 2 = 4.
    // Row 2.2 rounds to 2, hence the cell (2, 2) and the body at x = 4.
    Carry(b, OverCell(3.4f, 2.2f));
    // While it is carried the Brewling is Busy, which keeps it from being picked for work; the
    // drop has to set it back to Idle.
    EXPECT_EQ(b->brewlingData().brewlingState, State::Busy);
    Release(OverCell(3.4f, 2.2f));
    EXPECT_EQ(c->inputState, InputState::None);
    EXPECT_FALSE(c->grabbedBrewling);
    EXPECT_EQ(b->brewlingData().position, Vector2Int(2, 2));
    EXPECT_EQ(b->brewlingData().brewlingState, State::Idle);
    EXPECT_NEAR(b->BodyPosition().x, 4.0f, 1e-3f);
}

// Let go past the right edge over the site on the last column: the free cell
// it goes to is the one nearest the cell under the re-placed body, not the one
// nearest the point let go.
TEST_F(GardenInputTest, ADropBeyondTheEdgeOntoASiteSettlesBesideTheCellUnderTheBody) {
    World(3, 8);
    Touchable({2, 2}, CellType::Shrub, false);
    auto b = Worker({0, 5}, 1);
    // Counted from the release point (4.2, 2), the free cells (2, 1) and (2, 3) are about 2.4
    // cells away and (1, 2) is 3.2, so that rule would choose one of the first two. Counted from
    // the cell under the body, (2, 2), the three are equally near at one cell, and (1, 2) is the
    // one expected.
    Carry(b, OverCell(4.2f, 2.0f));
    Release(OverCell(4.2f, 2.0f));
    EXPECT_EQ(b->brewlingData().position, Vector2Int(1, 2)) << "beside the last column's site";
    EXPECT_NEAR(b->BodyPosition().x, c->grid.GridPosToWorld(1, 2).x, 1e-3f);
}

// Let go on a shrub another Brewling is on its way to: it stands aside and
// leaves the shrub to that one.
TEST_F(GardenInputTest, ABrewlingDroppedOnATakenSiteLeavesItToTheOneThere) {
    World(6, 8);
    auto shrub = Touchable({2, 4}, CellType::Shrub, true);
    auto first = Worker({2, 7}, 1);
    ASSERT_TRUE(first->GoToPOI(shrub));
    // A site is taken from the moment a Brewling sets out, not from its arrival. Without this the
    // second Brewling would find the shrub free and the test would show nothing.
    ASSERT_EQ(shrub->occupant(), first);
    auto dropped = Worker({2, 1}, 2);
    Carry(dropped, OverCell(2.0f, 4.0f));
    Release(OverCell(2.0f, 4.0f));
    const auto& d = dropped->brewlingData();
    EXPECT_FALSE(c->GetGardenPOI(d.position)) << "stands on a free cell";
    EXPECT_NE(d.brewlingState, State::WalkingToPOI) << "not sent to the taken shrub";
    EXPECT_EQ(shrub->occupant(), first);
}

// A drop on a site does two things: it stands the Brewling on a free cell near by, since a site's
// cell is not one to stand on, and records the site as where to go next. The walk and the work
// then follow by themselves.
TEST_F(GardenInputTest, DropOnAFreeShrubGoesToAFreeCellThenToTheShrub) {
    World(6, 8);
    auto shrub = Touchable({2, 4}, CellType::Shrub, true);
    auto b = Worker({2, 1}, 1);
    Carry(b, OverCell(2.0f, 4.0f));
    Release(OverCell(2.0f, 4.0f));
    const auto& d = b->brewlingData();
    EXPECT_FALSE(c->GetGardenPOI(d.position)) << "stands on a free cell";
    // Steps along the grid, not a straight line: (3, 5) counts as 2 from the shrub at (2, 4), and
    // is about the farthest cell still accepted.
    EXPECT_LE(std::abs(d.position.x - 2) + std::abs(d.position.y - 4), 2);
    EXPECT_EQ(d.poiPosition, Vector2Int(2, 4));
    // Gives it 120 frames, two seconds, to walk at most a couple of cells and begin.
    EXPECT_TRUE(tw.StepUntil([&] { return b->brewlingData().brewlingState == State::ExecutingPOI; }, 120));
    EXPECT_EQ(shrub->occupant(), b);
}

TEST_F(GardenInputTest, CarriedOverTheCardStripTheWorkerLeavesAndItsCardComesBack) {
    World(6, 8);
    auto canvasGo = engine::GameObject::Create("Canvas", std::make_unique<engine::RectTransform>());
    canvasGo->AddComponent<engine::Canvas>();
    auto stripGo = engine::GameObject::Create("Cards", std::make_unique<engine::RectTransform>());
    auto* strip = static_cast<engine::RectTransform*>(stripGo->transformPtr());
    strip->SetParent(canvasGo->transformPtr(), false);
    // Anchored to the full width of the bottom edge with its pivot there too, the strip gets its
    // height from the size delta alone: 200 pixels from y = 0. Three quarters of that is 150, so
    // the test stops once at 170 and once at 120.
    strip->SetAnchorMin({0, 0});
    strip->SetAnchorMax({1, 0});
    strip->SetPivot({0.5f, 0.0f});
    strip->SetSizeDelta({0, 200});
    strip->SetAnchoredPosition({0, 0});
    stripGo->AddComponent<engine::ScrollRect>();
    // The garden screen holding the strip, with a card template under it.
    auto screen = canvasGo->AddComponent<UI_Garden>();
    screen->scrollRect = stripGo->GetComponent<engine::ScrollRect>();
    auto cardGo = engine::GameObject::Create("Card", std::make_unique<engine::RectTransform>());
    cardGo->transform()->SetParent(stripGo->transform());
    screen->brewlingElementTemplate = cardGo->AddComponent<BrewlingElement>();
    // The template is hidden and is not one of the screen's elements, so the count of cards starts
    // at 0 and a 1 later means a card really was made.
    cardGo->SetActive(false);
    // The saved list must know id 1 before the Brewling leaves the garden, because the card that
    // comes back is checked by the saved record it carries.
    PlayerData::SavedBrewlings saved;
    saved.brewlings.push_back({});
    saved.brewlings.back().brewlingId = 1;
    PlayerData::SetSavedBrewlings(saved);
    auto cardsBack = [&] { return static_cast<int>(screen->brewlingElements.size()); };

    auto b = Worker({2, 3}, 1);
    const Vector2 from = Screen(b->BodyPosition());
    Press(from);
    // Low on the screen, but above three quarters of the strip: still carried.
    MoveTo(from, {from.x, 170.0f});
    EXPECT_EQ(c->inputState, InputState::MoveBrewling);
    EXPECT_EQ(cardsBack(), 0);
    // Crossing y = 150 ends the carry at once, with the button still down. The card comes back and
    // both the record and the live Brewling go.
    MoveTo({from.x, 170.0f}, {from.x, 120.0f}, 3);
    EXPECT_EQ(c->inputState, InputState::None);
    ASSERT_EQ(cardsBack(), 1);
    EXPECT_EQ(screen->brewlingElements.front()->savedBrewling.brewlingId, 1);
    EXPECT_TRUE(c->grid.brewlings.empty());
    EXPECT_TRUE(c->brewlings.empty());
    // The finger lifts after the Brewling it held is gone, so a release with nothing in hand must
    // do no harm. The Ref then tests false because its object was destroyed.
    Release({from.x, 120.0f});
    EXPECT_FALSE(b);
}

TEST_F(GardenInputTest, ACarriedBrewlingScrollsTheCameraAtTheEdgesTheBottomOnlyAfterHalfASecond) {
    World(12, 12);
    auto b = Worker({1, 2}, 1);
    const Vector2 from = Screen(b->BodyPosition());
    Press(from);
    ASSERT_EQ(c->inputState, InputState::MoveBrewling);
    // Near the bottom of the screen (below 30 %): nothing for half a second, then down.
    const Vector2 low{kScreenW / 2, kScreenH * 0.1f};
    // The x stays in the middle of the screen, so the side edges add no movement of their own. Two
    // frames of travel and the 20 that follow come to 0.37 s, inside the half second of waiting.
    MoveTo(from, low, 2);
    const float z0 = c->wantedCamPos.z;
    tw.Step(20);
    EXPECT_FLOAT_EQ(c->wantedCamPos.z, z0);
    // Now 42 frames, 0.7 s, have gone by since the move began. That leaves roughly 0.2 s of
    // scrolling, enough at 5 units a second to pass the half unit asked for.
    tw.Step(20);
    EXPECT_LT(c->wantedCamPos.z, z0 - 0.5f);
    // At the right edge at once, by 5 to 10 units a second.
    const Vector2 right{kScreenW * 0.97f, kScreenH / 2};
    // Moved in a single frame and measured straight after, as the sides have no waiting time like
    // the bottom's.
    MoveTo(low, right, 1);
    const float x0 = c->wantedCamPos.x;
    tw.Step(30);
    // 30 frames are half a second, so the distance is doubled to give a speed. The upper limit has
    // a hundredth to spare for rounding.
    const float perSecond = (c->wantedCamPos.x - x0) * 2.0f;
    EXPECT_GE(perSecond, 5.0f);
    EXPECT_LE(perSecond, 10.01f);
    Release(right);
}

// What counts as a tap is set by a share of the screen's height, not by pixels: on 960 pixels the
// two rows move 19.2 and 28.8, and the limit lies between them. A press on a site starts as
// TouchPOI and changes to Drag once it has gone too far, after which the release must not tap.
TEST_F(GardenInputTest, ASmallMoveIsATapAndALargerOnePans) {
    World(6, 8);
    auto site = Touchable({2, 4}, CellType::Shrub, false);
    struct Row {
        float move;
        bool tap;
    } rows[] = {{0.02f, true}, {0.03f, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.move);
        taps = 0;
        const Vector3 camBefore = c->wantedCamPos;
        const Vector2 at = Screen(site->centerPosition() + Vector3(0, 0.5f, 0));
        Press(at);
        ASSERT_EQ(c->inputState, InputState::TouchPOI);
        ASSERT_EQ(c->touchedPOI, Ref<GardenPOI>(site));
        const Vector2 to = at + Vector2(0.0f, row.move * kScreenH);
        MoveTo(at, to, 4);
        EXPECT_EQ(c->inputState, row.tap ? InputState::TouchPOI : InputState::Drag);
        // The panning row goes 40 pixels further after the state has changed, so that the drag has
        // movement of its own to pass on to the camera. The tap row stays put, or it would cross
        // the limit as well.
        const Vector2 end = row.tap ? to : to + Vector2(0.0f, 40.0f);
        MoveTo(to, end, 2);
        Release(end);
        EXPECT_EQ(taps, row.tap ? 1 : 0);
        EXPECT_EQ(c->inputState, InputState::None);
        EXPECT_EQ(c->wantedCamPos != camBefore, !row.tap);
        c->wantedCamPos = camBefore;
    }
}

TEST_F(GardenInputTest, InputIsIgnoredForHalfASecondAfterAFocus) {
    World(6, 8);
    auto site = Touchable({2, 4}, CellType::Shrub, false);
    const Vector2 at = Screen(site->centerPosition() + Vector3(0, 0.5f, 0));
    // Focusing on the point the camera already wants starts the quiet time without moving the
    // view, so the screen point worked out above still lies on the site.
    c->FocusOnPosition(c->wantedCamPos);
    Press(at);
    Release(at);
    EXPECT_EQ(taps, 0);
    // Half a second from the focus, together with the frames the first press and release took. The
    // same press now counts, which shows the time was the reason and not the aim.
    tw.Step(30);
    Press(at);
    Release(at);
    EXPECT_EQ(taps, 1);
}

TEST_F(GardenInputTest, AFocusDuringACarryDropsTheBrewlingFirst) {
    World(6, 8);
    auto b = Worker({2, 3}, 1);
    Carry(b, OverCell(3.2f, 3.1f));
    c->FocusOnPosition(c->grid.GridPosToWorld(4, 4));
    // The focus is asked for outside the input update, so the drop is looked for one frame later.
    // The Brewling was over (3.2, 3.1), which rounds to (3, 3).
    tw.Step();
    EXPECT_EQ(c->inputState, InputState::None);
    EXPECT_FALSE(c->grabbedBrewling);
    EXPECT_EQ(b->brewlingData().brewlingState, State::Idle);
    EXPECT_EQ(b->brewlingData().position, Vector2Int(3, 3));
}

// A tap on a building does not send everyone at once. It hands out one Brewling a frame until the
// building has its fill, and the input state goes back to None only when that is done.
TEST_F(GardenInputTest, ATapOnABuildingSendsOneBrewlingPerFrameNearestFirst) {
    World(8, 8);
    BuildingCatalogue catalogue(3);
    catalogue.Install();
    auto building = AddConstructedBuilding(c, {5, 5});
    building->LoadMesh();
    // In cells from (5, 5) these are about 7.1, 1.4, 4.5, 2 and 3 away. The list is deliberately
    // not in order of distance, so sending by id or by place in the list would pick the wrong
    // three.
    const Vector2Int cells[] = {{0, 0}, {4, 4}, {1, 7}, {3, 5}, {5, 2}};
    std::vector<Ref<GardenBrewling>> workers;
    for (int i = 0; i < 5; ++i) workers.push_back(Worker(cells[i], i + 1));
    // Gives ids in the order the workers were made, not the order they were sent. The last
    // comparison therefore proves which three went, while the counts prove the pace.
    auto walking = [&] {
        std::vector<int> ids;
        for (auto& w : workers)
            if (w->brewlingData().brewlingState == State::WalkingToBuilding) ids.push_back(w->brewlingId());
        return ids;
    };
    const Vector2 at = Screen(building->centerPosition() + Vector3(0, 0.5f, 0));
    Press(at);
    // Queued by hand with a single step after it, so that the test knows exactly which frame it is
    // in. The frame of the release itself sends nobody; the first leaves in the next one.
    Input::QueueMouseButton(0, false, at);
    tw.Step();
    EXPECT_TRUE(walking().empty());
    std::vector<std::size_t> counts;
    for (int i = 0; i < 4; ++i) {
        tw.Step();
        counts.push_back(walking().size());
    }
    // Five are idle, but the count stops at 3 and the fourth frame adds none.
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 3, 3}));
    // The nearest three by distance to the building: (4, 4), (3, 5) and (5, 2).
    EXPECT_EQ(walking(), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(c->inputState, InputState::None);
}

// Behind a wall of sites, the only idle Brewling cannot reach the tapped
// shrub: it is left idle, not sent, and the site's own tap runs.
TEST_F(GardenInputTest, ATapSendsNoBrewlingThatCannotReachTheSite) {
    World(6, 8);
    // A full row of sites at y = 3 cuts the grid in two, with the Brewling at y = 2 and the target
    // at y = 4. The wall is not ready, so its sites offer no work that could draw the Brewling
    // away.
    for (int x = 0; x < 6; ++x) Touchable({x, 3}, CellType::Shrub, false);
    auto shrub = Touchable({2, 4}, CellType::Shrub, true);
    auto walledOff = Worker({2, 2}, 1);
    const Vector2 at = Screen(shrub->centerPosition() + Vector3(0, 0.5f, 0));
    Press(at);
    ASSERT_EQ(c->touchedPOI, Ref<GardenPOI>(shrub));
    Release(at);
    tw.Step(3);
    EXPECT_EQ(walledOff->brewlingData().brewlingState, State::Idle) << "not sent, and not left busy";
    EXPECT_FALSE(shrub->isOccupied());
    EXPECT_EQ(taps, 1) << "the site's own tap instead";
}

// Bought with a tap while the only Brewling stands walled off: none is sent,
// none is left busy, and the building waits, ready, for one that can come.
// A Brewling clearing a shrub on its own side of the wall keeps at it.
TEST_F(GardenInputTest, ABoughtBuildingSendsOnlyABrewlingThatCanReachIt) {
    BuildingCatalogue catalogue(2);
    catalogue.Install();
    struct Row {
        const char* what;
        bool clearing;
    } rows[] = {{"idle", false}, {"clearing a shrub", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        World(6, 8);
        for (int x = 0; x < 6; ++x) Touchable({x, 3}, CellType::Shrub, false);
        GardenBuilding::BuildingData d;
        d.buildingType = GardenBuilding::BuildingType::docks;
        // The building's kind is written into its cell before the site is added, since a building
        // takes its data from its cell when it is set up.
        c->grid.GetCell({2, 5})->data = engine::ToJson(d);
        auto building = AddSite<GardenBuilding>(c, {2, 5}, CellType::Building);
        building->gameObject()->SetLayer(engine::LayerMask::NameToLayer("Garden"));
        building->LoadMesh();
        ASSERT_FALSE(building->data.purchased);
        // Plenty of both, so the price cannot be what stops the purchase. A tap that bought
        // nothing would leave the rest of the test without meaning.
        c->grid.inventory.rocks(999);
        c->grid.inventory.wood(999);
        auto walledOff = Worker({2, 1}, 1);
        Ref<TestSite> shrub;
        if (row.clearing) {
            shrub = Touchable({0, 0}, CellType::Shrub, true);
            // Ten minutes in place of the usual 8 seconds, so the shrub's work cannot end during
            // the wait below and pass for work that was broken off.
            shrub->baseData().executeDuration = 600.0f;
            ASSERT_TRUE(walledOff->GoToPOI(Ref<GardenPOI>(shrub)));
            ASSERT_TRUE(tw.StepUntil(
                [&] { return walledOff->brewlingData().brewlingState == State::ExecutingPOI; }, 300));
        }
        const Vector2 at = Screen(building->centerPosition() + Vector3(0, 0.5f, 0));
        testing_support::WaitToRead(tw); // its price, just put up
        Press(at);
        ASSERT_EQ(c->touchedPOI, Ref<GardenPOI>(building))
            << (c->touchedPOI ? c->touchedPOI->baseData().gridPosition.y : -1) << " state " << (int)c->inputState;
        Release(at);
        ASSERT_TRUE(building->data.purchased) << "the tap bought it";
        // Three seconds, long enough for a Brewling wrongly marked Busy or wrongly sent to show
        // it. The checks are on its state then and not on the frame of the purchase.
        tw.Step(180);
        const auto st = walledOff->brewlingData().brewlingState;
        EXPECT_NE(st, State::Busy) << "never left busy without a walk";
        EXPECT_NE(st, State::WalkingToPOI) << "not sent where it cannot go";
        if (row.clearing) {
            EXPECT_EQ(st, State::ExecutingPOI) << "its shrub's work goes on";
            EXPECT_EQ(walledOff->currentPOI(), Ref<GardenPOI>(shrub));
        }
        EXPECT_FALSE(building->isOccupied());
        EXPECT_TRUE(building->baseData().isReadyToExecute) << "it waits for a Brewling that can come";
        // The second row builds a new garden in the same test. Routines of this one must stop
        // before its object is destroyed, or they would run on into a garden that no longer
        // exists.
        RoutineHelper::StopAllRoutines();
        engine::DestroyImmediate(c->gameObject());
    }
}

// A press while an earlier tap still sends Brewlings to a building, one a
// frame, is a tap of its own on the site under the finger.
TEST_F(GardenInputTest, APressWhileATapStillSendsBrewlingsIsATapOnWhatLiesUnderIt) {
    World(8, 8);
    BuildingCatalogue catalogue(3);
    catalogue.Install();
    auto building = AddConstructedBuilding(c, {5, 5});
    building->LoadMesh();
    // Three Brewlings at one a frame need more frames than the release takes. That keeps the first
    // tap busy when the second press comes, which the next ASSERT makes sure of.
    for (int i = 0; i < 3; ++i) Worker({i, 0}, i + 1);
    auto other = Touchable({1, 5}, CellType::Shrub, false);
    const Vector2 atBuilding = Screen(building->centerPosition() + Vector3(0, 0.5f, 0));
    Press(atBuilding);
    Release(atBuilding);
    ASSERT_EQ(c->inputState, InputState::TouchPOI) << "the building's tap is still sending Brewlings";
    const Vector2 atOther = Screen(other->centerPosition() + Vector3(0, 0.5f, 0));
    Press(atOther);
    // The new press takes over touchedPOI from the building still being served; if it were dropped
    // or joined to the old tap, the second site's handler would not run.
    EXPECT_EQ(c->touchedPOI, Ref<GardenPOI>(other));
    Release(atOther);
    tw.Step(3);
    EXPECT_EQ(taps, 1) << "the second site's own tap ran";
    EXPECT_EQ(c->inputState, InputState::None);
}

// Two fingers that come down on a site pinch: when they lift, the site is not
// tapped. On a touch screen the first finger is also the mouse; on the desktop
// Ctrl mirrors a second finger about the held mouse. A one-finger tap still taps.
TEST_F(GardenInputTest, ASecondFingerTurnsATouchOnASiteIntoAPinch) {
    World(6, 8);
    auto site = Touchable({2, 4}, CellType::Shrub, false);
    const Vector3 ground = c->wantedCamPos, offset = c->wantedCamOffset;
    const float zoom = c->currentZoom;
    enum class Second { None, Finger, CtrlMirror };
    struct Row {
        const char* what;
        Second second;
        int taps;
    } rows[] = {{"one finger", Second::None, 1},
                {"a touch screen's second finger", Second::Finger, 0},
                {"the desktop's Ctrl-mirrored finger", Second::CtrlMirror, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        taps = 0;
        // The camera back where it was before the last row's pinch.
        c->currentZoom = zoom;
        // The wanted pose and the present one are both put back. With the wanted one alone the
        // camera would still be gliding when the site is projected, and the press could miss. The
        // step after it lets the camera take the pose up.
        c->wantedCamPos = c->camPos = ground;
        c->wantedCamOffset = c->camOffset = offset;
        tw.Step();
        const Vector2 at = Screen(site->centerPosition() + Vector3(0, 0.5f, 0));
        const bool touchScreen = row.second == Second::Finger;
        // A touch reaches the game twice, as the mouse and as finger 0, so the touch row queues
        // both at the same point. The other rows have just the mouse.
        Input::QueueMouseButton(0, true, at);
        if (touchScreen) Input::QueueFinger(0, Input::FingerAction::Down, at);
        tw.Step();
        ASSERT_EQ(c->inputState, InputState::TouchPOI);
        const Vector2 spread(0.0f, kScreenH / 5);
        if (touchScreen) {
            // The second finger lands first and spreads in the next frame, so the pinch has a
            // starting distance to compare with.
            Input::QueueFinger(1, Input::FingerAction::Down, at + Vector2(0.0f, 10.0f));
            tw.Step();
            Input::QueueFinger(1, Input::FingerAction::Move, at + spread);
            tw.Step();
        } else if (row.second == Second::CtrlMirror) {
            Input::QueueKey(engine::KeyCode::LeftControl, true);
            tw.Step();
            // Ten pixels are well within the distance that still counts as a tap, so it is the
            // pinch and not the movement that keeps the site from being tapped in this row.
            Input::QueueMouseMove(at + Vector2(0.0f, 10.0f));
            tw.Step();
        }
        if (row.second != Second::None) {
            EXPECT_EQ(c->inputState, InputState::Pinch);
        }
        if (touchScreen) {
            Input::QueueFinger(1, Input::FingerAction::Up, at + spread);
            Input::QueueFinger(0, Input::FingerAction::Up, at);
        }
        Input::QueueMouseButton(0, false, at);
        tw.Step();
        // Ctrl goes up a frame after the mouse. Let go first, it would take away the mirrored
        // finger while the real one was still down on the site.
        if (row.second == Second::CtrlMirror) Input::QueueKey(engine::KeyCode::LeftControl, false);
        tw.Step(3);
        EXPECT_EQ(taps, row.taps);
        EXPECT_EQ(c->inputState, InputState::None);
    }
}

// While the player keeps tapping, the camera does not go off to show a new
// building: a focus then would swallow the next press. Left alone for two
// seconds, the garden shows it.
TEST_F(GardenInputTest, NoNewBuildingIsShownWhileThePlayerIsTapping) {
    World(8, 8);
    BuildingCatalogue catalogue;
    catalogue.Install();
    auto waiting = AddConstructedBuilding(c, {6, 6});
    GardenBuilding::buildingsToFocusOn = {waiting};
    auto site = Touchable({2, 4}, CellType::Shrub, false);
    const Vector2 at = Screen(site->centerPosition() + Vector3(0, 0.5f, 0));
    const Vector3 camBefore = c->wantedCamPos;
    // The taps come about 0.83 s apart, less than the two seconds of rest the camera waits for,
    // yet together they last over five seconds. A wait counted from the garden's start would have
    // run out long before the sixth.
    for (int i = 0; i < 6; ++i) {
        Press(at);
        Release(at);
        tw.Step(50);
    }
    EXPECT_EQ(taps, 6) << "every tap was taken";
    EXPECT_EQ(c->wantedCamPos, camBefore) << "the camera stayed for the player";
    // With the 50 frames after the last tap this makes 180, three seconds of rest.
    tw.Step(130);
    EXPECT_EQ(c->wantedCamPos, waiting->centerPosition()) << "left alone, the new building is shown";
}


// Two sites' panels drawn over one another: the press is the nearer panel's,
// the one the player sees on top, whichever site comes first in the garden.
TEST_F(GardenInputTest, OfOverlappingSitePanelsTheNearerTakesThePress) {
    World(10, 10);
    TestSite* tapped = nullptr;
    // Replaces the fixture's counter for this test, so taps stays at 0 here. It refers to a local
    // variable, which is fine only because TearDown clears the hook before it could be called
    // again.
    TestSite::tapAction = [&](TestSite& s) {
        tapped = &s;
        return false;
    };
    // The ground point is the middle of cell (5, 5), where no site stands. The press can therefore
    // be taken only through one of the panels, not through what lies beneath them.
    const Vector3 ground = c->grid.worldOffset + Vector3(10.0f, 0.0f, 10.0f);
    const Vector2 at = Screen(ground);
    const Vector3 eye = cam->transform()->position();
    // A label facing the camera, a third and two thirds of the way to the ground point.
    auto label = [&](const Ref<TestSite>& site, float along) {
        auto go = engine::GameObject::Create("Label", std::make_unique<engine::RectTransform>());
        go->transform()->SetParent(site->transform());
        auto rt = go->GetComponent<engine::RectTransform>();
        rt->SetSizeDelta({200, 100});
        // A hundredth of 200 by 100 makes the panel 2 by 1 units in the world.
        go->transform()->SetLocalScale(Vector3(0.01f));
        // Both panels are centred on the one line from the eye to the ground point and turned as
        // the camera is, so the press goes through the middle of each and distance alone can
        // decide.
        go->transform()->SetPositionAndRotation(glm::mix(eye, ground, along), cam->transform()->rotation());
        // A world-space canvas of its own, drawn, as a site's panel is; its picture takes no press of its
        // own (as none of the shipped tap label's does): the garden hears it.
        auto canvas = go->AddComponent<engine::Canvas>();
        canvas->renderMode = engine::RenderMode::WorldSpace;
        go->AddComponent<engine::Image>()->raycastTarget = false;
        site->clickArrow = go;
    };
    for (bool nearerFirst : {true, false}) {
        SCOPED_TRACE(nearerFirst ? "the nearer site added first" : "the farther site added first");
        // The nearer panel belongs to the site on (2, 2) in both rounds; what changes is which
        // site is added first. A search that stopped at its first hit would pass one round and
        // fail the other.
        auto first = AddSite(c, nearerFirst ? Vector2Int(2, 2) : Vector2Int(6, 6));
        auto second = AddSite(c, nearerFirst ? Vector2Int(6, 6) : Vector2Int(2, 2));
        const auto nearer = nearerFirst ? first : second, farther = nearerFirst ? second : first;
        label(nearer, 0.35f);
        label(farther, 0.7f);
        tapped = nullptr;
        Press(at);
        EXPECT_EQ(c->inputState, InputState::TouchPOI);
        EXPECT_EQ(c->touchedPOI.Get(), static_cast<GardenPOI*>(nearer.Get()));
        Release(at);
        EXPECT_EQ(tapped, nearer.Get()) << "the panel on top took the tap";
        // Clears both cells for the next round, which adds its sites to the same places in the
        // other order.
        for (auto cell : {Vector2Int(2, 2), Vector2Int(6, 6)}) c->RemoveGardenPOI(cell);
        tw.Step(40);
    }
}

TEST_F(GardenInputTest, ASiteRemovedUnderAHeldPressTakesTheTapWithIt) {
    World(6, 8);
    auto site = Touchable({2, 4}, CellType::Shrub, false);
    const Vector2 at = Screen(site->centerPosition() + Vector3(0, 0.5f, 0));
    Press(at);
    ASSERT_EQ(c->inputState, InputState::TouchPOI);
    // Removed between the press and the release, while touchedPOI still refers to it. The
    // controller has to notice on its next update that the site is gone, and neither tap it nor
    // touch the dead reference.
    c->RemoveGardenPOI({2, 4});
    tw.Step();
    Release(at);
    EXPECT_EQ(c->inputState, InputState::None);
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(tw.log.Contains("MissingReference"));
    // Input goes on: a later press pans.
    Press(Screen(c->grid.GridPosToWorld(4, 6)));
    EXPECT_EQ(c->inputState, InputState::Drag);
}

TEST_F(GardenInputTest, PinchZoomsByTheSpreadAndStaysWithinItsLimits) {
    World(6, 8);
    // The zoom changes by 50 for a full screen height of spread, and spreading brings the camera
    // nearer. Half a height takes 35 to 10. From 18 it would give -7 and is held at 5; closing by
    // a quarter adds 12.5 to 30 and is held at 40.
    struct Row {
        float zoomBefore, spread, zoomAfter;
    } rows[] = {{35.0f, kScreenH / 2, 10.0f}, {18.0f, kScreenH / 2, 5.0f}, {30.0f, -kScreenH / 4, 40.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.zoomBefore);
        c->currentZoom = row.zoomBefore;
        // The second finger starts a quarter of the height above the first, and higher still when
        // the row closes the fingers. In the last row it goes from y = 780 to 540, so the fingers
        // end 240 apart and do not cross.
        const Vector2 a{270.0f, 300.0f}, b{270.0f, 300.0f + kScreenH / 4 + std::max(0.0f, -row.spread)};
        Input::QueueFinger(0, Input::FingerAction::Down, a);
        Input::QueueFinger(1, Input::FingerAction::Down, b);
        tw.Step();
        EXPECT_EQ(c->inputState, InputState::Pinch);
        Input::QueueFinger(1, Input::FingerAction::Move, b + Vector2(0.0f, row.spread));
        tw.Step();
        EXPECT_NEAR(c->currentZoom, row.zoomAfter, 0.01f);
        Input::QueueFinger(0, Input::FingerAction::Up, a);
        Input::QueueFinger(1, Input::FingerAction::Up, b + Vector2(0.0f, row.spread));
        tw.Step(3);
        EXPECT_EQ(c->inputState, InputState::None);
    }
}

TEST_F(GardenInputTest, DraggingOneUnitMovesTheTargetTwoTheOtherWay) {
    World(12, 12);
    // The middle of a world of 12 by 12, far enough from the borders that clamping has no part in
    // the result.
    c->wantedCamPos = c->grid.GridPosToWorld(5, 5);
    const Vector3 before = c->wantedCamPos;
    const Vector3 ground = c->grid.GridPosToWorld(5, 5);
    // The drag is driven directly and no frame is stepped, so the camera stands still and the
    // screen points match the same ground points throughout.
    c->StartDrag(Screen(ground));
    c->UpdateDrag(Screen(ground + Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(c->wantedCamPos.x, before.x - 2.0f, 0.01f);
    EXPECT_NEAR(c->wantedCamPos.z, before.z, 0.01f);
    c->UpdateDrag(Screen(ground + Vector3(1.0f, 0.0f, 1.0f)));
    EXPECT_NEAR(c->wantedCamPos.z, before.z - 2.0f, 0.01f);
}

TEST_F(GardenInputTest, CameraTargetStaysInsideItsBoundsButAFocusIsNotClamped) {
    World(5, 4);
    // Moved away from the origin, so bounds that left out the world's offset would be found out in
    // both axes.
    c->grid.worldOffset = {10.0f, 0.0f, -4.0f};
    const float cell = c->grid.cellSize, ox = 10.0f, oz = -4.0f;
    // With cells of 2 and the corner at (10, -4), the loose bounds are x 6 to 22 and z -6 to 4,
    // and the strict ones x 10 to 20 and z -4 to 4. The last row lies inside and must come back
    // unchanged. Height is not clamped, so y stays 3.
    struct Row {
        Vector3 wanted;
        bool strict;
        float x, z;
    } rows[] = {
        {{-100, 3, -100}, false, ox - 2 * cell, oz - cell},
        {{100, 3, 100}, false, ox + 6 * cell, oz + 4 * cell},
        {{-100, 3, 100}, true, ox, oz + 4 * cell},
        {{100, 3, -100}, true, ox + 5 * cell, oz},
        {{12, 3, -2}, false, 12, -2},
    };
    for (const auto& row : rows) {
        c->wantedCamPos = row.wanted;
        if (row.strict) {
            c->ClampCameraWantedPositionStrict();
        } else {
            c->ClampCameraWantedPosition();
        }
        EXPECT_FLOAT_EQ(c->wantedCamPos.x, row.x);
        EXPECT_FLOAT_EQ(c->wantedCamPos.z, row.z);
        EXPECT_FLOAT_EQ(c->wantedCamPos.y, 3.0f);
    }
    // A focus may look at a point outside the bounds, so it must not pass through either clamp.
    c->FocusOnPosition({-100, 0, -100});
    EXPECT_FLOAT_EQ(c->wantedCamPos.x, -100.0f);
}

TEST_F(GardenInputTest, LabelsScaleWithTheZoomFromHalfToTwoAndAHalf) {
    World(6, 8);
    auto label = engine::GameObject::Create("Label");
    label->transform()->SetLocalScale({2.0f, 2.0f, 2.0f});
    auto scaler = label->AddComponent<GardenUIScaler>();
    // The zoom range of 5 to 40 is mapped to 0 to 1, and the factor is 0.5 plus twice that. For
    // 22.5: 17.5 / 35 = 0.5, so 1.5. It multiplies the label's own scale of 2, giving 3, and does
    // not replace it.
    struct Row {
        float zoom, scale;
    } rows[] = {{5.0f, 0.5f}, {40.0f, 2.5f}, {22.5f, 1.5f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.zoom);
        c->currentZoom = row.zoom;
        tw.Step(200);
        EXPECT_NEAR(c->currentZoomNormalized(), (row.zoom - 5.0f) / 35.0f, 1e-3f);
        EXPECT_NEAR(label->transform()->localScale().x, 2.0f * row.scale, 2e-3f);
    }
    // The last row left the factor at 1.5. The zoom now goes to 5, which would give 0.5 to a label
    // that was listening, so the old size shows that it was not.
    label->SetActive(false);
    c->currentZoom = 5.0f;
    tw.Step(200);
    EXPECT_NEAR(label->transform()->localScale().x, 2.0f * 1.5f, 2e-3f) << "a hidden label listens to nothing";
}

TEST_F(GardenInputTest, NewBuildingsAreShownOnceEachWhileThePlayerDoesNothing) {
    World(8, 8);
    BuildingCatalogue catalogue;
    catalogue.Install();
    auto first = AddConstructedBuilding(c, {1, 1});
    auto second = AddConstructedBuilding(c, {5, 6});
    GardenBuilding::buildingsToFocusOn = {first, second};
    // The world came up 0.67 s ago; nothing was focused yet.
    tw.Step(60);
    // World's 40 frames and these 60 make 1.67 s.
    EXPECT_EQ(GardenBuilding::buildingsToFocusOn.size(), 2u) << "not in the first two seconds";
    // At 130 frames, 2.17 s, the two seconds are over. The building shown leaves the list at once,
    // so it cannot be shown again.
    tw.Step(30);
    EXPECT_EQ(c->wantedCamPos, first->centerPosition());
    EXPECT_EQ(GardenBuilding::buildingsToFocusOn.size(), 1u);
    // About 1.67 s after the first focus, still too soon for the second; the 40 frames that follow
    // take it past two seconds.
    tw.Step(90);
    EXPECT_EQ(c->wantedCamPos, first->centerPosition()) << "two seconds pass between focuses";
    tw.Step(40);
    EXPECT_EQ(c->wantedCamPos, second->centerPosition());
    EXPECT_TRUE(GardenBuilding::buildingsToFocusOn.empty());
}

// ---------------------------------------------------------------- the pose a world loads with

// A portal (or any site) that answers for the world's portal once its cell loads.
class TestPortal : public TestSite {
public:
    // Takes the place of the base class's loading and does not call it. The same class also stands
    // in for the cauldron, so it checks the cell's kind before it names itself the portal.
    void LoadCellData(GardenGrid::CellData& cell) override {
        if (cell.cellType == CellType::Portal)
            if (auto ctrl = controller()) ctrl->portalPOI = Ref<GardenPOI>(this);
    }
};

// These tests go through a saved record and a controller that is switched on, where the base
// fixture builds its garden directly. Each one saves a world first, then makes the controller with
// Inactive, then activates it.
class GardenCameraPoseTest : public GardenInputTest {
protected:
    Ref<GardenPOI> siteTemplate;
    std::vector<Vector2Int> objectives;

    void SetUp() override {
        GardenInputTest::SetUp();
        engine::TypeRegistry::RegisterComponent<TestPortal>("TestPortal");
        auto go = engine::GameObject::Create("SiteTemplate");
        go->SetActive(false);
        siteTemplate = go->AddComponent<TestPortal>();
        // One hidden template serves as both the portal and the cauldron; what a copy becomes
        // depends on the cell it is loaded for.
        assets = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>([go](LevelAssets& a) {
            a.portalPOI = engine::TemplateRef<>(go);
            a.cauldronPOI = engine::TemplateRef<>(go);
        });
    }
    void TearDown() override {
        assets.reset();
        GardenInputTest::TearDown();
    }
    std::unique_ptr<testing_support::CatalogueOverride<LevelAssets>> assets;
    // Saves a 6 x 6 world for the current index, with a site of this kind on (4, 4) unless Empty.
    GardenGrid SaveWorld(CellType site, bool hasCameraPos = true) {
        GardenGrid g;
        g.width = g.height = 6;
        g.InitGrid();
        // Stamped with the test's clock, so loading has no time away to catch up on.
        g.lastUpdateTick = kNow.ticks;
        g.hasCameraPos = hasCameraPos;
        g.cameraPos = {4, 0, 4};
        // Equal parts up and back, a length of the square root of 288, about 16.97. The pose test
        // expects that length as the zoom of a saved world.
        g.cameraOffset = {0, 12, -12};
        if (site != CellType::Empty) g.GetCell(4, 4)->cellType = site;
        // Each of the two worlds has its own slot, chosen by the current index, so a test for the
        // second world must set the index before it calls this. The record is also returned, but a
        // change to it counts only once it has been saved again.
        if (PlayerData::WorldIdx() == 0)
            PlayerData::SetSavedGardenGrid(g.ToJson());
        else
            PlayerData::SetSavedGardenGrid2(g.ToJson());
        return g;
    }
    // The scene's controller, made inactive at a position, as the scene holds it.
    Ref<GardenController> Inactive(Vector3 at = {0, 0, 0}) {
        GardenController::ResetInstance();
        auto go = engine::GameObject::Create("GardenController");
        // Switched off before the controller is added, so nothing is loaded until the test
        // activates the object. That gives the test the moment at which a visit begins.
        go->SetActive(false);
        go->transform()->SetPosition(at);
        auto ctrl = go->AddComponent<GardenController>();
        return ctrl;
    }
    float Seconds(float s) {
        // Rounded and not cut off, because a product such as 0.3f * 60 need not be exact and a cut
        // could lose a frame.
        tw.Step(static_cast<int>(std::lround(s * 60.0f)));
        return s;
    }
};

// The world's corner is at (2, 0, 1) and it is 12 units wide. A new world starts at that corner
// plus (3, 0, 2). A saved position of (-50, 0, 99) comes back as (2, 0, 13), the strict bounds,
// while one already inside is kept.
TEST_F(GardenCameraPoseTest, ANewWorldStartsEighteenUnitsFromItsGroundPointAndASavedOneIsPulledInside) {
    struct Row {
        bool hasCameraPos;
        Vector3 savedPos;
        Vector3 camPos;
        float zoom;
    } rows[] = {
        {false, {0, 0, 0}, {2 + 3, 0, 1 + 2}, 18.0f},
        {true, {-50, 0, 99}, {2, 0, 1 + 12}, std::sqrt(288.0f)},
        {true, {7, 0, 6}, {7, 0, 6}, std::sqrt(288.0f)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hasCameraPos);
        auto g = SaveWorld(CellType::Empty, row.hasCameraPos);
        g.cameraPos = row.savedPos;
        PlayerData::SetSavedGardenGrid(g.ToJson());
        c = Inactive({2, 0, 1});
        // No frame is stepped before the checks: the pose has to be complete when the activation
        // returns, or the first picture would show the camera somewhere else.
        c->gameObject()->SetActive(true);
        EXPECT_NEAR(glm::distance(c->camPos, row.camPos), 0.0f, 1e-4f);
        EXPECT_EQ(c->wantedCamPos, c->camPos);
        EXPECT_NEAR(c->currentZoom, row.zoom, 1e-3f);
        EXPECT_NEAR(glm::length(c->camOffset), row.zoom, 1e-3f);
        EXPECT_TRUE(c->grid.hasCameraPos);
        EXPECT_NEAR(glm::distance(cam->transform()->position(), c->camPos + c->camOffset), 0.0f, 1e-3f);
        if (!row.hasCameraPos) {
            // Back along the Garden shot's view, and written into the record.
            EXPECT_NEAR(glm::dot(glm::normalize(c->camOffset), cam->transform()->forward()), -1.0f, 1e-4f);
            EXPECT_EQ(c->grid.cameraPos, c->camPos);
            EXPECT_EQ(c->grid.cameraOffset, c->camOffset);
        }
        c->gameObject()->SetActive(false);
    }
}

// The introduction runs on delays: the portal is not yet shown after 0.5 s, is shown by 0.9 s, and
// the camera is back at its start by 3.9 s.
TEST_F(GardenCameraPoseTest, TheSecondVisitShowsThePortalOnceAndComesBack) {
    auto g = SaveWorld(CellType::Portal);
    PlayerData::SetTimesEnteredGarden(2);
    c = Inactive();
    c->gameObject()->SetActive(true);
    ASSERT_TRUE(c->portalPOI);
    const Vector3 start = c->wantedCamPos;
    Seconds(0.5f);
    EXPECT_EQ(c->wantedCamPos, start);
    Seconds(0.4f);
    EXPECT_EQ(c->wantedCamPos, c->portalPOI->centerPosition());
    EXPECT_TRUE(PlayerData::HasFocusedPortal(0));
    EXPECT_FALSE(c->showDragBrewlingInTutorial);
    Seconds(3.0f);
    EXPECT_EQ(c->wantedCamPos, start);
    // Not repeated on the next visit.
    c->gameObject()->SetActive(false);
    // The count is set to 2 again, so the second activation looks like the same visit and the
    // stored flag is the one thing left to stop a repeat. The drag hint, held back during the
    // introduction, is now allowed.
    PlayerData::SetTimesEnteredGarden(2);
    c->gameObject()->SetActive(true);
    const Vector3 again = c->wantedCamPos;
    Seconds(1.0f);
    EXPECT_EQ(c->wantedCamPos, again);
    EXPECT_TRUE(c->showDragBrewlingInTutorial);
}

// Four seconds cover both the focus and the return of a world that has a portal. Here neither
// happens, and the flag stays unset, so a portal that appears later can still have its
// introduction.
TEST_F(GardenCameraPoseTest, WithoutAPortalThereIsNoIntroductionToUseUp) {
    SaveWorld(CellType::Empty);
    PlayerData::SetTimesEnteredGarden(2);
    c = Inactive();
    c->gameObject()->SetActive(true);
    const Vector3 start = c->wantedCamPos;
    Seconds(4.0f);
    EXPECT_EQ(c->wantedCamPos, start);
    EXPECT_FALSE(PlayerData::HasFocusedPortal(0));
    EXPECT_TRUE(c->showDragBrewlingInTutorial);
    EXPECT_FALSE(tw.log.Contains("MissingReference"));
}

// The flag is set when the portal is shown, not when the garden is switched on. Were it set on
// activation, this brief pass would use up the introduction unseen.
TEST_F(GardenCameraPoseTest, TheStartUpPassLeavesTheFirstVisitFocusForTheFirstRealVisit) {
    SaveWorld(CellType::Portal);
    PlayerData::SetTimesEnteredGarden(2);
    c = Inactive();
    // Switched on and at once off again, in one frame.
    c->gameObject()->SetActive(true);
    c->gameObject()->SetActive(false);
    Seconds(2.0f);
    EXPECT_FALSE(PlayerData::HasFocusedPortal(0));
    c->gameObject()->SetActive(true);
    Seconds(1.0f);
    EXPECT_TRUE(PlayerData::HasFocusedPortal(0));
    EXPECT_EQ(c->wantedCamPos, c->portalPOI->centerPosition());
}

TEST_F(GardenCameraPoseTest, LeavingQuicklyCancelsTheIntroductionsDelayedCalls) {
    SaveWorld(CellType::Portal);
    PlayerData::SetTimesEnteredGarden(2);
    c = Inactive();
    c->gameObject()->SetActive(true);
    // Before the focus is due, so the whole chain of delayed calls is still to come when the
    // garden is switched off.
    Seconds(0.3f);
    c->gameObject()->SetActive(false);
    const Vector3 left = c->wantedCamPos;
    // The return leg would put the camera back where it already is, which the position could not
    // reveal. The time of the last focus gives such a call away.
    const float focusedAt = c->lastFocusTime;
    Seconds(4.0f);
    EXPECT_EQ(c->wantedCamPos, left);
    EXPECT_EQ(c->lastFocusTime, focusedAt);
}

TEST_F(GardenCameraPoseTest, TheFirstVisitOfTheSecondWorldShowsItsCauldronIfThereIsOne) {
    PlayerData::SetWorldIdx(1);
    struct Row {
        CellType site;
        bool focused;
    } rows[] = {{CellType::Cauldron, true}, {CellType::Empty, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.site));
        // The first row sets this flag, so it is cleared for each row, or the second would not
        // count as a first visit.
        PlayerData::SetHasFocusedCauldron(1, false);
        SaveWorld(row.site);
        c = Inactive();
        c->gameObject()->SetActive(true);
        const Vector3 start = c->wantedCamPos;
        tw.Step(2);
        // Unlike the portal's, this flag is set even when the world has no cauldron, and the focus
        // comes within two frames instead of after a delay.
        EXPECT_TRUE(PlayerData::HasFocusedCauldron(1));
        EXPECT_FALSE(c->showDragBrewlingInTutorial);
        if (row.focused) {
            EXPECT_EQ(c->wantedCamPos, c->grid.GridPosToWorld(4, 4));
            EXPECT_GT(c->lastFocusTime, 0.0f);
        } else {
            EXPECT_EQ(c->wantedCamPos, start);
        }
        c->gameObject()->SetActive(false);
    }
    PlayerData::SetWorldIdx(0);
}

} // namespace

// A world just over the size built whole in one frame, built over the frames
// that follow: taps while it is half made.
class GardenHalfBuiltInputTest : public GardenInputTest {
protected:
    static constexpr int kSide = 51;
    std::unique_ptr<testing_support::CatalogueOverride<LevelAssets>> assets;
    // Both limits are static and shared by every garden, so their values are taken when the
    // fixture is constructed, before SetUp changes one, and put back in TearDown.
    std::size_t keepAtOnce = GardenController::sitesBuiltAtOnce;
    float keepAFrame = GardenController::buildSecondsAFrame;

    void SetUp() override {
        GardenInputTest::SetUp();
        engine::TypeRegistry::RegisterComponent<TestSite>("TestSite");
        auto go = engine::GameObject::Create("ShrubTemplate");
        go->SetActive(false);
        go->SetLayer(engine::LayerMask::NameToLayer("Garden"));
        // The controller makes these sites itself, so the layer and the box that Touchable gives a
        // site have to be on the template already.
        go->AddComponent<TestSite>();
        auto box = go->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({1.8f, 1.0f, 1.8f});
        box->SetCenter({0.0f, 0.5f, 0.0f});
        assets = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>(
            [go](LevelAssets& a) { a.shrubPOI = engine::TemplateRef<>(go); });
        // With no time to spend, a frame builds as little as it can. That keeps the world
        // unfinished through the several frames a tap takes, whatever the speed of the machine.
        GardenController::buildSecondsAFrame = 0.0f;
    }
    void TearDown() override {
        GardenController::sitesBuiltAtOnce = keepAtOnce;
        GardenController::buildSecondsAFrame = keepAFrame;
        assets.reset();
        GardenInputTest::TearDown();
    }
    // Ready shrubs everywhere but the cell of one idle Brewling, loaded as the garden opens.
    void Open(Vector2Int brewlingCell) {
        GardenGrid g = ReadyShrubWorld(kSide, 8.0f, kNow.ticks);
        g.GetCell(brewlingCell)->cellType = CellType::Empty;
        GardenGrid::BrewlingData b;
        b.brewlingId = 1;
        // All three positions are its own cell, so the record brings no walk to finish and the
        // Brewling starts out with nothing to do.
        b.position = b.moveToPosition = b.poiPosition = brewlingCell;
        b.stamina = 100.0f;
        g.brewlings.push_back(b);
        GardenController::SetSavedGardenGrid(g.ToJson());
        GardenController::ResetInstance();
        // The object is active, so adding the controller loads the saved world at once. No frame
        // is stepped here, and the test begins with the world just started.
        c = engine::GameObject::Create("Garden")->AddComponent<GardenController>();
    }
};

TEST_F(GardenHalfBuiltInputTest, ATapWhileTheWorldIsHalfMadeSendsNoBrewlingAndAnUnbuiltCellTakesNoPress) {
    // The Brewling stands right next to the ready shrub, so neither distance nor a blocked way
    // could explain its not being sent. The far cell, (49, 49), is near the end of the world,
    // where building has not yet come.
    const Vector2Int brewlingCell{3, 2}, shrub{3, 3}, far{kSide - 2, kSide - 2};
    Open(brewlingCell);
    ASSERT_FALSE(c->WorldWhole());
    ASSERT_TRUE(c->GetGardenPOI(shrub));
    ASSERT_TRUE(c->Unbuilt(far));
    auto worker = c->FindBrewling(1);
    ASSERT_TRUE(worker);

    const auto tap = testing_support::TapGardenCell(tw, *c, shrub);
    // Checked again after the tap, because a world finished in the meantime would make the results
    // below say nothing about a half-built one.
    ASSERT_FALSE(c->WorldWhole()) << "the world was whole before the tap ended";
    EXPECT_TRUE(tap.pressedSite) << tap.overUi;
    EXPECT_FALSE(tap.sent) << "a Brewling was sent across ground not yet built";
    EXPECT_EQ(worker->brewlingData().brewlingState, State::Idle);
    EXPECT_EQ(taps, 1) << "the site's own tap did not run";

    // A cell whose site is still to come is open ground to a press.
    const auto none = testing_support::TapGardenCell(tw, *c, far);
    ASSERT_TRUE(c->Unbuilt(far)) << "built before the tap ended";
    EXPECT_FALSE(none.pressedSite);
    EXPECT_EQ(taps, 1);
    // The rest is built by stepping alone, and the Brewling then gets two seconds to find work
    // without another tap. This shows it was held back only for the time being.
    tw.StepUntil([&] { return c->WorldWhole(); }, 1000);
    ASSERT_TRUE(c->WorldWhole());
    tw.StepUntil([&] { return worker->brewlingData().brewlingState != State::Idle; }, 120);
    EXPECT_NE(worker->brewlingData().brewlingState, State::Idle) << "no work found once the world was whole";
}
