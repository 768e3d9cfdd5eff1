// The portal: reachability, repair by price or video, the gems the gem rocks
// hand in, and the trip to the other world; and the gem rocks themselves.
#include "engine/serial/Json.h"
#include "garden/GardenBrewling.h"
#include "tests/garden/GardenTreasureSupport.h"

using namespace treasure_test;

namespace {

// Each test starts from the garden that Build() sets up. SetupGridObjs() builds the sites anew
// from the grid's records, so a test that calls it looks the portal or rock up again instead of
// using its old reference.
class GardenPortalTest : public TreasureFixture {
protected:
    void SetUp() override { Build(); }

    // A portal at (2, 2) whose neighbours are all taken by test sites, except `free`.
    Ref<GardenPortal> FencedPortal(std::vector<Cell> free = {}) {
        // Walks the 4 x 4 block around the portal's 2 x 2 footprint: 16 cells less 4 leaves a ring
        // of 12, corners included. Cells listed in free stay open.
        for (int x = 1; x <= 4; ++x)
            for (int y = 1; y <= 4; ++y) {
                const Cell at{x, y};
                if ((x == 2 || x == 3) && (y == 2 || y == 3)) continue;
                if (std::find(free.begin(), free.end(), at) != free.end()) continue;
                AddSite(garden, at);
            }
        garden->AddPortalPOI({2, 2}, true);
        // As the world's set-up does once every site stands.
        if (auto portal = Portal()) portal->CheckIfUpgradable();
        return Portal();
    }
    // The cast gives an empty reference when there is no portal site or it is of another type, so
    // callers can test the result.
    Ref<GardenPortal> Portal() { return Ref<GardenPortal>(dynamic_cast<GardenPortal*>(garden->portalPOI.Get())); }
    // Sets the amounts, it does not add to them: after 5 and then 6 wood the stock is 6.
    void Stock(int wood, int rock, int crystals) {
        garden->grid.inventory.wood(wood);
        garden->grid.inventory.rocks(rock);
        PlayerData::SetManaCrystals(crystals);
    }
    Ref<GardenGemRock> RockAt(Cell at) { return Ref<GardenGemRock>(dynamic_cast<GardenGemRock*>(garden->GetGardenPOI(at).Get())); }
};

TEST_F(GardenPortalTest, OnlyAFreeCellBesideTheFootprintMakesThePortalReachable) {
    struct Case {
        const char* name;
        std::vector<Cell> free;
        bool reachable;
    };
    const Case cases[] = {
        {"none free", {}, false},
        {"only a corner", {{1, 1}, {4, 4}, {1, 4}, {4, 1}}, false},
        {"below", {{3, 1}}, true},
        {"above", {{2, 4}}, true},
        {"left", {{1, 3}}, true},
        {"right", {{4, 2}}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new garden for each case, so the fence of the case before does not count.
        garden = MakeGarden(8, 8);
        auto portal = FencedPortal(k.free);
        ASSERT_TRUE(portal);
        // The neighbour check, the panel and the saved flag must agree: a panel without a way to
        // the portal, or the reverse, fails here.
        EXPECT_EQ(portal->HasWalkableNeigbor(), k.reachable);
        EXPECT_EQ(static_cast<bool>(portal->upgradeRVCanvas), k.reachable);
        EXPECT_EQ(portal->data.isAccessible, k.reachable);
    }
    // Cells outside the grid never count: a portal in the corner of a full world.
    garden = MakeGarden(2, 2);
    garden->AddPortalPOI({0, 0}, true);
    EXPECT_FALSE(Portal()->HasWalkableNeigbor());
}

TEST_F(GardenPortalTest, ReachedIsSentOncePerRecordAndTheRepairNeedsMoreThanThePrice) {
    auto portal = FencedPortal({{3, 1}});
    EXPECT_EQ(EventCount("Reached_Portal"), 1);
    // The saved record carries the fact that the portal was reached. After the rebuild the panel
    // comes back but the event count stays at 1.
    garden->SaveEverything(GardenSaveMode::WithCaller);
    garden->SetupGridObjs();
    portal = Portal();
    ASSERT_TRUE(portal->upgradeRVCanvas) << "the panel is made again after a reload";
    EXPECT_EQ(EventCount("Reached_Portal"), 1);

    // Exactly the price: the greyed price and the free video are offered, and a tap asks for the video.
    Stock(5, 5, 10);
    portal->CheckIfUpgradable();
    auto panel = portal->upgradeRVCanvas;
    // The price is 5 wood, 5 rock and 10 crystals. The stock equals it exactly, and the repair
    // still counts as out of reach: each amount must be greater than its price.
    EXPECT_EQ(panel->buyText->text(), "<sprite=0>5 <sprite=1>5<sprite=2>10");
    EXPECT_TRUE(panel->rvBtn->activeSelf());
    EXPECT_EQ(panel->skipText->text(), "FREE");
    // The video ends without a reward, so the tap must neither repair the portal nor take any
    // stock.
    engine::Publisher::Get().ScriptRewardedResult(false);
    portal->TapAction();
    tw.Step(2);
    EXPECT_FALSE(portal->data.purchased);
    EXPECT_EQ(garden->grid.inventory.wood(), 5) << "nothing is taken";
    EXPECT_TRUE(portal->upgradeRVCanvas);

    // One more of each: paid, repaired, the panel gone.
    Stock(6, 6, 11);
    portal->CheckIfUpgradable();
    EXPECT_FALSE(panel->rvBtn->activeSelf());
    portal->TapAction();
    tw.Step();
    EXPECT_TRUE(portal->data.purchased);
    // 6 - 5 leaves 1 wood and 1 rock, and 11 - 10 leaves 1 crystal.
    EXPECT_EQ(garden->grid.inventory.wood(), 1);
    EXPECT_EQ(garden->grid.inventory.rocks(), 1);
    EXPECT_EQ(PlayerData::ManaCrystals(), 1);
    EXPECT_EQ(EventCount("Built_Portal"), 1);
    EXPECT_FALSE(portal->upgradeRVCanvas);
    EXPECT_TRUE(portal->portalObjUpgraded->activeSelf());
    EXPECT_FALSE(portal->portalObjBroken->activeSelf());
}

// The repair panel shows what a tap would do as the stock stands: enough
// gathered while it is up turns the video "FREE" into the price a tap pays,
// and the stock spent elsewhere brings the video back.
TEST_F(GardenPortalTest, TheRepairPanelFollowsTheStockSoATapPaysWhatItShows) {
    auto portal = FencedPortal({{3, 1}});
    Stock(5, 5, 10);
    portal->CheckIfUpgradable();
    auto panel = portal->upgradeRVCanvas;
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->rvBtn->activeSelf());
    Stock(6, 6, 11);
    // Unlike the test above, nothing calls CheckIfUpgradable() after the stock changes; the panel
    // has to notice it by itself during the step.
    tw.Step();
    EXPECT_FALSE(panel->rvBtn->activeSelf()) << "affordable now: the price alone";
    EXPECT_TRUE(panel->buyBtn->activeSelf());
    EXPECT_FALSE(portal->OfferForTap().video) << "and a tap pays it";
    // Only the crystals drop back to the bare price. One amount that is not above its price is
    // enough to bring the video back.
    Stock(6, 6, 10);
    tw.Step();
    EXPECT_TRUE(panel->rvBtn->activeSelf()) << "out of reach again: the video";
    EXPECT_EQ(panel->skipText->text(), "FREE");
    EXPECT_TRUE(portal->OfferForTap().video);
}

TEST_F(GardenPortalTest, GemsBeforeAndAfterTheRepair) {
    auto portal = FencedPortal({{3, 1}});
    // The same gem twice counts once; the third before the repair activates nothing.
    for (Gem g : {Gem::Blue, Gem::Blue, Gem::Green, Gem::Purple}) garden->CollectedGem(g);
    // Four gems handed in leave three on record, in the order in which each first came.
    EXPECT_EQ(portal->data.collectedGems, (std::vector<Gem>{Gem::Blue, Gem::Green, Gem::Purple}));
    EXPECT_TRUE(portal->HasAllGems());
    EXPECT_EQ(EventCount("Activated_Portal"), 0);
    EXPECT_FALSE(portal->activatedPortalparts[0]->activeSelf());
    for (auto& gem : portal->gems) EXPECT_TRUE(gem->activeSelf());

    // Repaired by video: active at once, with the burst, and still no activation event.
    engine::Publisher::Get().ScriptRewardedResult(true);
    portal->TapAction();
    tw.Step(2);
    EXPECT_TRUE(portal->data.purchased);
    EXPECT_TRUE(portal->activatedPortalparts[0]->activeSelf());
    // The event belongs to a gem that completes a repaired portal. Here the gems were complete
    // first and the repair came last, so the parts switch on without it.
    EXPECT_EQ(EventCount("Activated_Portal"), 0);
    EXPECT_TRUE(portal->hasArrow) << "the active portal is pointed at";
    auto progress = portal->gemProgress->transform()->GetChild(0);
    // Once the portal is active, the first gem mark of the progress display is hidden and its
    // child 4 is shown instead.
    EXPECT_FALSE(progress->GetChild(0)->gameObject()->activeSelf());
    EXPECT_TRUE(progress->GetChild(4)->gameObject()->activeSelf());
}

TEST_F(GardenPortalTest, TheThirdGemOfARepairedPortalActivatesIt) {
    auto portal = FencedPortal({{3, 1}});
    // Marks the portal as repaired directly, without a price or a video, so that only the gems are
    // tested.
    portal->data.purchased = true;
    garden->CollectedGem(Gem::Purple);
    garden->CollectedGem(Gem::Blue);
    auto progress = portal->gemProgress->transform()->GetChild(0);
    EXPECT_EQ(progress->GetChild(0)->GetComponent<engine::Image>()->color, engine::Color(1, 1, 1, 1)) << "purple";
    // Purple and blue are in, green is not. The mark of a collected gem is plain white, so this
    // one must still have another colour.
    EXPECT_NE(progress->GetChild(1)->GetComponent<engine::Image>()->color, engine::Color(1, 1, 1, 1)) << "green";
    garden->CollectedGem(Gem::Green);
    EXPECT_EQ(EventCount("Activated_Portal"), 1);
    EXPECT_FALSE(portal->activatedPortalparts[0]->activeSelf()) << "the looks follow after a moment";
    tw.Step(120);
    EXPECT_TRUE(portal->activatedPortalparts[0]->activeSelf());
}

TEST_F(GardenPortalTest, AnActivePortalTakesThePlayerToTheOtherWorldAndBack) {
    // Makes the next trip count as the first one, which is the trip that recalls the Brewlings.
    PlayerData::SetHasUsedPortal(false);
    // Both worlds' portals are active; world 1 is on show with two Brewlings.
    GardenPortal::GardenPortalData active;
    active.purchased = true;
    active.collectedGems = {Gem::Blue, Gem::Green, Gem::Purple};
    // Writes a save for each world. SetWorldIdx comes first because the save goes under the key of
    // the current world. World 1 comes last, so it is the current one when the garden loads.
    for (int world : {0, 1}) {
        PlayerData::SetWorldIdx(world);
        garden->grid = GardenGrid{};
        garden->grid.width = garden->grid.height = 6;
        garden->grid.InitGrid();
        // Different amounts of wood mark the two worlds: 11 for world 0 and 22 for world 1 show
        // later which save was loaded or written.
        garden->grid.inventory.wood(world == 0 ? 11 : 22);
        auto cell = garden->GetDefaultBaseData({2, 2}, CellType::Portal, {1, 1}, -1.0f, engine::ToJson(active));
        garden->grid.SetCell(cell);
        garden->SetSavedGardenGrid(garden->grid.ToJson());
    }
    // Switching the garden off and on makes it load the current world's saved grid in place of the
    // one built by hand above.
    garden->gameObject()->SetActive(false);
    garden->gameObject()->SetActive(true);
    ASSERT_EQ(PlayerData::WorldIdx(), 1);
    ASSERT_TRUE(Portal());
    AddBrewling(garden, 1);
    AddBrewling(garden, 2);
    ASSERT_EQ(garden->grid.brewlings.size(), 2u);

    Portal()->TapAction();
    // The trip takes several frames, so the test steps until the world changes, with a limit of
    // 200 so that a trip that never happens fails instead of hanging.
    tw.StepUntil([] { return PlayerData::WorldIdx() == 0; }, 200);
    EXPECT_EQ(PlayerData::WorldIdx(), 0) << "world 1's portal leads back to world 0";
    EXPECT_EQ(garden->grid.inventory.wood(), 11);
    EXPECT_TRUE(PlayerData::HasUsedPortal());
    auto world1 = GardenGrid::FromJson(PlayerData::SavedGardenGrid2());
    ASSERT_TRUE(world1);
    EXPECT_TRUE(world1->brewlings.empty()) << "the first trip recalled every Brewling";
    EXPECT_EQ(world1->inventory.wood(), 22) << "world 1 was saved under its own key";

    // A later trip recalls nobody.
    tw.Step(90);
    AddBrewling(garden, 3);
    Portal()->TapAction();
    tw.StepUntil([] { return PlayerData::WorldIdx() == 1; }, 200);
    EXPECT_EQ(PlayerData::WorldIdx(), 1);
    auto world0 = GardenGrid::FromJson(PlayerData::SavedGardenGrid());
    ASSERT_TRUE(world0);
    // The Brewling added in world 0 is still in that world's save, because HasUsedPortal was
    // already true when this trip began.
    EXPECT_EQ(world0->brewlings.size(), 1u);
}

TEST_F(GardenPortalTest, ADamagedPortalRecordLoadsAsANewBrokenPortal) {
    garden->AddPortalPOI({2, 2}, true);
    // A record cut off in the middle of a value, so it cannot be read as JSON.
    garden->grid.GetCell(2, 2)->data = R"({"purchased": tru)";
    garden->SetupGridObjs();
    ASSERT_TRUE(Portal());
    // The log names the site and its cell, so the damaged record can be found.
    EXPECT_TRUE(tw.log.Contains("GardenPortal at (2, 2)"));
    EXPECT_FALSE(Portal()->data.purchased);
    EXPECT_TRUE(Portal()->portalObjBroken->activeSelf());
}

// ---------------------------------------------------------------- gem rocks

TEST_F(GardenPortalTest, AMinedRockHandsItsGemInAndLeaves) {
    // The rock hands its gem to the garden's portal, so one has to stand, here well clear of the
    // rock's cell.
    garden->AddPortalPOI({5, 5}, true);
    garden->AddPortalGemPOI({1, 1}, Gem::Green, true);
    auto rock = RockAt({1, 1});
    ASSERT_TRUE(rock);
    EXPECT_EQ(rock->pritority(), 99);
    EXPECT_NE(rock->gemObj->name().find("GemGreen"), std::string::npos);
    EXPECT_EQ(garden->uncollectedGems.size(), 1u);
    garden->grid.GetCell(1, 1)->isReadyToExecute = true;

    auto b = AddBrewling(garden, 7);
    rock->Execute(b.Get(), nullptr, nullptr);
    // Starting the work gives the cell its total time, 350 seconds for a gem rock.
    EXPECT_FLOAT_EQ(static_cast<float>(garden->grid.GetCell(1, 1)->timeTotal().TotalSeconds()), 350.0f);
    ASSERT_TRUE(rock->rvCompleteCanvas);
    EXPECT_EQ(rock->rvCompleteCanvas->skipText->text(), "SKIP");
    EXPECT_FALSE(rock->rvCompleteCanvas->buyBtn->activeSelf());

    // A cancel makes it pickable again and removes its panel.
    rock->CancelExecute();
    EXPECT_TRUE(garden->grid.GetCell(1, 1)->isReadyToExecute);
    EXPECT_FALSE(rock->rvCompleteCanvas);

    // Mined by video while being mined: the gem reaches the portal and the rock goes.
    rock->Execute(b.Get(), nullptr, nullptr);
    // Taken before the mining ends: afterwards the rock is gone and its breakFX can no longer be
    // reached through it.
    auto burst = rock->breakFX[1];
    engine::Publisher::Get().ScriptRewardedResult(true);
    rock->TapAction();
    tw.Step(2);
    EXPECT_EQ(Portal()->data.collectedGems, std::vector<Gem>{Gem::Green});
    EXPECT_EQ(garden->grid.GetCell(1, 1)->cellType, CellType::Empty);
    EXPECT_FALSE(rock) << "the rock is gone";
    ASSERT_TRUE(burst) << "its burst outlives it";
    EXPECT_TRUE(burst->gameObject()->activeSelf());
    // The burst was moved from the rock to the garden; had it stayed under the rock, it would have
    // gone with it.
    EXPECT_EQ(burst->transform()->parent(), garden->transform());
    EXPECT_TRUE(garden->uncollectedGems.empty());
}

TEST_F(GardenPortalTest, UncollectedGemsFollowTheRocksAcrossAReload) {
    garden->AddPortalGemPOI({1, 1}, Gem::Blue, true);
    garden->AddPortalGemPOI({3, 1}, Gem::Purple, true);
    EXPECT_EQ(garden->uncollectedGems.size(), 2u);
    garden->SaveEverything(GardenSaveMode::WithCaller);
    garden->SetupGridObjs();
    tw.Step();
    ASSERT_EQ(garden->uncollectedGems.size(), 2u);
    // Each entry must be the very site that stands in its cell now. An entry left from before the
    // reload would refer to an old rock and fail, even with the count right.
    for (auto& g : garden->uncollectedGems) EXPECT_EQ(g, garden->GetGardenPOI(g->baseData().gridPosition));
}

TEST_F(GardenPortalTest, AnUnknownGemOrAnEmptyPayloadStillLoads) {
    struct Case {
        const char* data;
        bool model;
        bool logged;
    };
    // An empty payload is normal: the rock gets a model and nothing is logged. A gem number with
    // no gem behind it gives no model, and unreadable text falls back to a model; both are logged.
    const Case cases[] = {{"", true, false}, {R"({"gemType":7})", false, true}, {"{{", true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.data);
        // Clears the lines of the case before, which name the same cell and would otherwise count
        // for this one.
        tw.log.Clear();
        garden->AddPortalGemPOI({2, 2}, Gem::Blue, true);
        garden->grid.GetCell(2, 2)->data = k.data;
        garden->SetupGridObjs();
        auto rock = RockAt({2, 2});
        ASSERT_TRUE(rock);
        EXPECT_EQ(static_cast<bool>(rock->gemObj), k.model);
        EXPECT_EQ(tw.log.Contains("GardenGemRock at (2, 2)"), k.logged);
        // Completed directly and without a worker. The cell must become empty even when the rock
        // has no gem model.
        rock->ExecuteComplete(nullptr);
        EXPECT_EQ(garden->grid.GetCell(2, 2)->cellType, CellType::Empty) << "mined all the same";
        // Lets a frame pass before the next case puts a new rock in the same cell.
        tw.Step();
    }
}

} // namespace
