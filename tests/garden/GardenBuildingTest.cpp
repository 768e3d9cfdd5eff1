// Garden buildings: purchase, construction, worker slots, claims and
// cooldowns, saved slot data, the bubble and the focus list.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"

#include "engine/math/Random.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Publisher.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenBrewling.h"
#include "garden/MultiCellPOI.h"
#include "garden/sites/ArrowObject.h"
#include "garden/sites/GardenBuilding.h"
#include "garden/sites/GardenBuildingCanvas.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "screens/CanvasController.h"
#include "screens/FeedbackEffects.h"
#include "screens/UI_BuildingProcessReward.h"
#include "screens/UI_PurchaseBuilding.h"
#include "engine/physics/Rigidbody.h"
#include "tests/garden/GardenBuildingTestSupport.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using engine::DateTime;
using engine::Ref;
using engine::TemplateRef;
using engine::TimeSpan;
using Cell = engine::Vector2Int;
using CellType = GardenGrid::CellType;
using Kind = GardenBuilding::BuildingType;
using Slot = GardenBuilding::BrewlingInBuilding;
using PState = GardenBuilding::ProcessState;
using State = BrewlingState;

namespace {

// The moment each test starts from. SetUp puts the wall clock here, so expected end times can be
// written as kNow plus a span. The frame length on the next line is an integer division that drops
// any remainder, so 60 frames are at most one second, never more.
const DateTime kNow = DateTime::FromDate(2026, 12, 18, 12, 0, 0);
constexpr std::int64_t kFrameTicks = TimeSpan::kTicksPerSecond / 60;

// Inactive, so that the template itself neither runs nor turns up in searches for active objects.
// A copy made straight from it has to be activated, as the bubble tests do.
Ref<engine::GameObject> Template(const std::string& name) {
    auto go = engine::GameObject::Create(name);
    go->SetActive(false);
    return go;
}

// Returns the child and not the parent, so that a caller can chain AddComponent on it.
Ref<engine::GameObject> Part(const Ref<engine::GameObject>& parent, const std::string& name) {
    auto go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

// The bubble: one object per part, a fill image and a text where the parts have them.
Ref<engine::GameObject> BubbleTemplate() {
    // Fill and captions hang under the pivot of their part, so switching that one pivot hides or
    // shows the whole part. BubbleShows relies on this and looks at the pivots alone.
    auto go = Template("Bubble");
    auto bubble = go->AddComponent<GardenBuildingCanvas>();
    bubble->progressBarPivot = Part(go, "Progress");
    bubble->progressBarFill = Part(bubble->progressBarPivot, "Fill")->AddComponent<engine::Image>();
    bubble->progressText = Part(bubble->progressBarPivot, "Caption")->AddComponent<engine::Text>();
    bubble->tapToCollectPivot = Part(go, "Collect");
    bubble->tapToCollectText = Part(bubble->tapToCollectPivot, "Caption")->AddComponent<engine::Text>();
    bubble->countdownPivot = Part(go, "Countdown");
    bubble->countdownText = Part(bubble->countdownPivot, "Text")->AddComponent<engine::Text>();
    bubble->rvSkip = Part(go, "Skip");
    return go;
}

// The bubble's parts on show, joined by "+".
std::string BubbleShows(const GardenBuildingCanvas& bubble) {
    // Reads each part's own active flag, whatever the state of its parents. An empty string means
    // that no part is on show.
    std::string s;
    // The order here fixes the order of the names in the result: progress and skip together read
    // "progress+skip", never the other way round.
    const std::pair<const char*, Ref<engine::GameObject>> parts[] = {{"progress", bubble.progressBarPivot},
                                                                     {"collect", bubble.tapToCollectPivot},
                                                                     {"countdown", bubble.countdownPivot},
                                                                     {"skip", bubble.rvSkip}};
    for (const auto& [name, part] : parts)
        if (part->activeSelf()) s += (s.empty() ? "" : "+") + std::string(name);
    return s;
}

// A seed whose first draw of the shared stream is above one half, so a claim wins its ingredient.
void DrawAnIngredientNext() {
    // Tries seeds 1, 2, 3 and so on, then sets the winning seed a second time, because the trial
    // draw has used up the value that the claim must see. Call it directly before TryClaimSlot:
    // any other draw in between would shift the stream.
    for (std::uint32_t seed = 1;; ++seed) {
        engine::Random::InitState(seed);
        if (engine::Random::Value() > 0.5f) {
            engine::Random::InitState(seed);
            return;
        }
    }
}

// The world is declared first, so it is built before the other members and destroyed after them.
// The templates are kept as members because MakeAssets can run several times in one test and hands
// the same ones to each new set of assets.
class GardenBuildingTest : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    BuildingCatalogue catalogue{2};
    Ref<engine::GameObject> siteTemplate, multiTemplate, bubbleTemplate, floatTemplate, labelTemplate;
    std::unique_ptr<testing_support::CatalogueOverride<LevelAssets>> assets;
    LevelFunnel* funnel = nullptr;
    Ref<GardenController> c;
    // Read only while MakeAssets builds the loot table. A test that changes it must call
    // MakeAssets again before the change counts.
    bool lootMoth = true;

    // The order matters: templates and catalogue rows have to exist before they are installed, and
    // the garden is made last, when assets and catalogue are both in place.
    void SetUp() override {
        tw.SetWallClock(kNow);
        engine::PublisherSettings ads;
        // Adverts of zero length that need no connection end within the call that starts them, so
        // a test can check a rewarded result without stepping the world.
        ads.interstitialSeconds = 0;
        ads.rewardedSeconds = 0;
        ads.adsNeedConnection = false;
        engine::Publisher::Get().Configure(ads);
        engine::Publisher::Get().Initialize();
        // The haptics history is shared by the whole process, so taps from an earlier test would
        // be counted here.
        engine::Haptics::ClearHistory();
        siteTemplate = Template("Building");
        siteTemplate->AddComponent<GardenBuilding>();
        multiTemplate = Template("Multi");
        multiTemplate->AddComponent<MultiCellPOI>();
        bubbleTemplate = BubbleTemplate();
        floatTemplate = Template("FloatingText");
        floatTemplate->AddComponent<FloatingText>();
        Part(floatTemplate, "Label")->AddComponent<engine::Text>();

        // The building for the price tests: two cells by two, for 10 rocks and 20 wood.
        auto& tree = catalogue.Row(Kind::treeWithSwing);
        tree.size = {2, 2};
        tree.rockCost = 10;
        tree.woodCost = 20;
        // The building for the slot tests. A process of 160 s gives round fractions, 40 s being
        // 0.25 and 80 s being 0.5. The 30 s cooldown is short enough to run out while another slot
        // is still working.
        auto& docks = catalogue.Row(Kind::docks);
        docks.ingredientReward = true;
        docks.rockReward = 2;
        docks.woodReward = 3;
        docks.processDuration = 160;
        docks.processCooldown = 30;
        // A building for rest and not for work, which the search for a workplace has to pass over.
        catalogue.Row(Kind::hammock).isStaminaRegen = true;
        // Rows are edited first and installed after. A test that edits a row later calls Install
        // again.
        catalogue.Install();
        MakeAssets();
        c = MakeGarden(8, 8);
        // With the last update at the present moment, the garden starts with no time to make up
        // for.
        c->grid.lastUpdateTick = kNow.ticks;
    }
    void MakeAssets() {
        // The old override has to be gone before the new one is made. Assignment alone would build
        // the new one first and destroy the old one afterwards, so the two would overlap.
        assets.reset();
        assets = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>([this](LevelAssets& a) {
            a.buildingPOI = TemplateRef<>(siteTemplate);
            a.multiCellPOI = TemplateRef<>(multiTemplate);
            a.buildingCanvas = TemplateRef<>(bubbleTemplate);
            a.floatingText = TemplateRef<FloatingText>(floatTemplate);
            testing_support::AddIngredient(a, "Moth");
            LevelAssets::BuildingLootTier tier;
            tier.buildingType = Kind::docks;
            // Without this entry the docks still have a loot row, but an empty one, and a claim
            // falls back to rock and wood.
            if (lootMoth) tier.ingredients.push_back({"Moth"});
            a.buildingLootTable.push_back(tier);
            // A pointer into the assets being built. Each call of MakeAssets sets it again, so a
            // test changes funnel settings after its last MakeAssets, or they are lost.
            funnel = &testing_support::UseFunnel(a, {});
            // Off by default, so a claim pays without an advert in front of it. The reward popup
            // test turns it on.
            funnel->collectBuildingRewardInterstitial = false;
            // With the boost on, a value of 1 doubles the pace: the 80 s left in the slot test
            // take 40 s. It acts as an added share and not as a plain factor, which would change
            // nothing at 1.
            funnel->increaseWorkerSpeedMultiplier = 1;
        });
        // Asks for the instance at once, so that the new assets are in use and funnel is set
        // before a test writes through it.
        LevelAssets::Instance();
    }
    // Clears what would outlive the test. Routines stop first, so that none runs on while the
    // focus list, the controller and the assets go. The focus list is static and would carry its
    // buildings into the next test.
    void TearDown() override {
        RoutineHelper::StopAllRoutines();
        GardenBuilding::buildingsToFocusOn.clear();
        GardenController::ResetInstance();
        assets.reset();
    }

    // A building placed as the controller places one, with its model and bubble.
    Ref<GardenBuilding> Place(Cell cell, Kind kind) {
        // The result is null when the cell holds no GardenBuilding, since the cast then fails.
        // Tests assert on it before use where that matters.
        c->AddBuildingPOI(cell, kind, true);
        auto site = c->GetGardenPOI(cell);
        return Ref<GardenBuilding>(dynamic_cast<GardenBuilding*>(site.Get()));
    }
    Ref<GardenBuilding> Built(Cell cell, Kind kind = Kind::docks) {
        // Skips purchase and construction: the building starts out finished, and the model is
        // loaded by hand so that its slots and bubble can be used at once.
        auto b = AddConstructedBuilding(c, cell, kind);
        b->LoadMesh();
        return b;
    }
    Ref<GardenBrewling> Worker(Cell cell, int id) {
        // The grid cell in the record and the position in the world have to agree. Both are set
        // before SetIdle, so the worker starts its idling from the new place.
        auto b = AddBrewling(c, id);
        b->brewlingData().position = cell;
        b->transform()->SetPosition(c->grid.GridPosToWorld(cell));
        b->SetIdle();
        return b;
    }
    // Frames of 1/60 s with the wall clock running along.
    void Frames(int n) {
        // The clock moves before the step, so each frame already sees its own time. Frames(1)
        // after a jump therefore adds a sixtieth of a second, and tests of an exact moment call
        // tw.Step instead.
        for (int i = 0; i < n; ++i) {
            tw.AdvanceWallClock(TimeSpan::FromTicks(kFrameTicks));
            tw.Step();
        }
    }
    // Sets the stock and does not add to it, so each row of a table starts from known amounts.
    void Stock(int rocks, int wood) {
        c->grid.inventory.rocks(rocks);
        c->grid.inventory.wood(wood);
    }
    // The history grows until ClearHistory is called, so the count covers the time since the last
    // clearing.
    int Taps(engine::HapticType type) {
        const auto& h = engine::Haptics::history();
        return static_cast<int>(std::count_if(h.begin(), h.end(), [type](const engine::HapticEvent& e) {
            return e.kind == engine::HapticEvent::Kind::Tap && e.tap == type;
        }));
    }
    // The building saved and made again from its record, as a world load makes it.
    Ref<GardenBuilding> Reloaded(Ref<GardenBuilding> b) {
        // The building writes its state into the grid first, and the record is then copied by
        // value, so it survives both the destruction and the emptying of the cell. The old
        // building is gone afterwards: references into its data must not be used any more.
        b->SaveCell();
        const Cell at = b->baseData().gridPosition;
        const auto record = *c->grid.GetCell(at);
        engine::DestroyImmediate(b->gameObject());
        c->SetGardenPOI(at, {});
        c->CreatePOIObj(record);
        return Ref<GardenBuilding>(dynamic_cast<GardenBuilding*>(c->GetGardenPOI(at).Get()));
    }
    // A worker seated in slot `index` the way it arrives: reserved, then entered.
    void Seat(GardenBuilding& b, GardenBrewling& w) {
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // with a worker who is not seated.
        ASSERT_TRUE(b.ReserveSlot(w));
        auto slot = b.BrewlingEnterBuilding(w);
        ASSERT_TRUE(slot.has_value());
        w.EnterBuilding(*slot);
    }
};

// ---------------------------------------------------------------- purchase

TEST_F(GardenBuildingTest, ATapBuysWithEnoughStockAndOtherwiseFailsWithoutPaying) {
    // Each shortage row lacks one unit of one material. With 10 rocks and 19 wood the rocks would
    // be enough, yet they stay at 10: both prices are checked before either is taken.
    struct Row {
        int rocks, wood;
        bool buys;
        int rocksLeft, woodLeft;
    } rows[] = {{10, 20, true, 0, 0}, {9, 20, false, 9, 20}, {10, 19, false, 10, 19}, {30, 25, true, 20, 5}};
    int x = 0;
    for (const auto& row : rows) {
        // Names the row by its stock, so 10 rocks and 20 wood show as 1020 in a failure message.
        SCOPED_TRACE(row.rocks * 100 + row.wood);
        tw.log.Clear();
        engine::Haptics::ClearHistory();
        auto b = Place({x, 0}, Kind::treeWithSwing);
        // The tree is two cells wide, so the four sites start at x 0, 2, 4 and 6 and just fill the
        // eight columns.
        x += 2;
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->baseData().isReadyToExecute) << "nobody builds what is not bought";
        Stock(row.rocks, row.wood);
        // TapAction returns false whether or not the purchase succeeds, so success has to be read
        // from data.purchased.
        EXPECT_FALSE(b->TapAction());
        EXPECT_EQ(b->data.purchased, row.buys);
        EXPECT_EQ(b->baseData().isReadyToExecute, row.buys);
        EXPECT_EQ(c->grid.inventory.rocks(), row.rocksLeft);
        EXPECT_EQ(c->grid.inventory.wood(), row.woodLeft);
        EXPECT_EQ(tw.log.Contains("Cant afford"), !row.buys);
        EXPECT_EQ(Taps(engine::HapticType::Failure), row.buys ? 0 : 1);
        EXPECT_EQ(Taps(engine::HapticType::Success), row.buys ? 1 : 0);
        // These assets hold no tap label, so no arrow object is made. The hasArrow flag is kept
        // all the same, and that is what the next check reads.
        EXPECT_EQ(static_cast<bool>(b->clickArrow), false) << "no tap label template here";
        EXPECT_EQ(b->hasArrow, !row.buys) << "a bought building loses its pointer";
    }
}

// The purchase effect template waits to be played, like the shipped one.
TEST_F(GardenBuildingTest, APurchasePlaysItsEffectOnceAndTheEffectGoesWhenPlayed) {
    // Particles are emitted for 0.5 s and live for 0.4 s, so the effect is over after about 0.9 s.
    // It does not play on awake, so the purchase has to start it.
    auto fx = Template("PurchaseSparkle");
    auto ps = fx->AddComponent<engine::ParticleSystem>();
    ps->main.duration = 0.5f;
    ps->main.loop = false;
    ps->main.playOnAwake = false;
    ps->main.startLifetime = engine::MinMaxFloat{0.4f};
    ps->emission.rateOverTime = engine::MinMaxFloat{40.0f};
    catalogue.Install([fx](MeshAssets& m) { m.buyBuildingPfx = TemplateRef<>(fx); });
    // Inactive objects are left out of the search, so the template is not counted. Names are
    // compared by their beginning, which still matches if a copy's name has something added at the
    // end.
    auto copies = [] {
        int n = 0;
        for (auto& p : engine::World::Get().FindObjectsOfType<engine::ParticleSystem>(false))
            if (p->gameObject()->name().rfind("PurchaseSparkle", 0) == 0) ++n;
        return n;
    };
    auto b = Place({0, 0}, Kind::treeWithSwing);
    Stock(10, 20);
    b->TapAction();
    ASSERT_TRUE(b->data.purchased);
    ASSERT_EQ(copies(), 1);
    // Three frames are 0.05 s, enough for about two particles at 40 a second.
    Frames(3);
    bool played = false;
    for (auto& p : engine::World::Get().FindObjectsOfType<engine::ParticleSystem>(false))
        if (p->gameObject()->name().rfind("PurchaseSparkle", 0) == 0) played = p->particleCount() > 0;
    EXPECT_TRUE(played) << "the sparkle shows";
    // Another 1.5 s, well past the 0.9 s that the effect lasts, so a copy still present now would
    // stay for good.
    Frames(90);
    EXPECT_EQ(copies(), 0) << "and is gone once played";
}

// Rock comes first and wood second, with a line break only between the two. A cost of zero drops
// its whole line, icon included.
TEST_F(GardenBuildingTest, ThePriceLabelNamesOnlyTheCostsThatAreThere) {
    struct Row {
        int rock, wood;
        std::string text;
    } rows[] = {{0, 40, "<sprite=0>40"}, {10, 20, "<sprite=1>10\n<sprite=0>20"}, {7, 0, "<sprite=1>7"}};
    for (const auto& row : rows) EXPECT_EQ(GardenBuilding::PriceText(row.rock, row.wood), row.text);

    // The label itself, from the catalogue's tap label.
    labelTemplate = Template("TapLabel");
    auto arrow = labelTemplate->AddComponent<ArrowObject>();
    arrow->title = Part(labelTemplate, "Title")->AddComponent<engine::Text>();
    // A price in wood alone, so that the finished label also shows the rock line left out: "TAP TO
    // BUY", then 40 wood.
    catalogue.Row(Kind::hammock).rockCost = 0;
    catalogue.Row(Kind::hammock).woodCost = 40;
    catalogue.Install();
    assets.reset();
    // The usual assets have no tap label, so this set replaces them. It does not set funnel, which
    // keeps its old value and is not used in this test.
    assets = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>([this](LevelAssets& a) {
        a.buildingPOI = TemplateRef<>(siteTemplate);
        a.clickArrow = TemplateRef<>(labelTemplate);
    });
    auto b = Place({1, 1}, Kind::hammock);
    ASSERT_TRUE(b && b->clickArrow);
    auto title = b->clickArrow->GetComponent<ArrowObject>()->title;
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "TAP TO BUY\n<sprite=0>40");
}

// ---------------------------------------------------------------- construction

TEST_F(GardenBuildingTest, AWorkerOnASecondaryCellBuildsTheWholeBuildingInItsTime) {
    auto b = Place({2, 2}, Kind::treeWithSwing);
    Stock(10, 20);
    b->TapAction();
    // The tree at (2, 2) covers two cells each way, so (3, 3) is its far corner. It has a site
    // object of its own that stands for the building placed at (2, 2).
    auto secondary = c->GetGardenPOI({3, 3});
    ASSERT_TRUE(dynamic_cast<MultiCellPOI*>(secondary.Get()));
    EXPECT_TRUE(secondary->isWalkable()) << "a site under construction is walked over, but for its origin";
    EXPECT_FALSE(b->isWalkable());
    // The purchase check reads readiness on the origin. Here the flag is set by hand on the far
    // corner, so that a worker can be sent to that cell.
    secondary->baseData().isReadyToExecute = true;
    auto w = Worker({7, 7}, 3);
    ASSERT_TRUE(w->GoToPOI(secondary));
    // Stops after 2000 steps at the latest, so a worker that never arrives fails the test and does
    // not hang it.
    ASSERT_TRUE(tw.StepUntil([&] { return b->baseData().isExecuting; }, 2000));
    EXPECT_EQ(w->brewlingData().poiPosition, Cell(2, 2)) << "the work runs on the origin's record";
    EXPECT_FALSE(b->buildingCanvas->rvSkip->activeSelf()) << "the funnel sells no skip";
    // Construction takes one minute, or 3600 frames. The check falls two frames before that and
    // the next one two frames after, which leaves room for the frame in which the work began.
    Frames(60 * 60 - 2);
    EXPECT_FALSE(b->data.constructed);
    Frames(4);
    EXPECT_TRUE(b->data.constructed);
    ASSERT_TRUE(b->buildingMesh);
    EXPECT_EQ(b->data.brewlingsInBuilding.size(), 2u);
    // The other cells have to be marked as done too, or a worker could still be sent to build on
    // one of them.
    for (auto& site : b->GetMultiCells()) EXPECT_TRUE(site->baseData().isExecuteCompleted);
    EXPECT_FALSE(secondary->isWalkable()) << "built, no cell is walked over";
    EXPECT_FALSE(b->buildingCanvas->rvSkip->activeSelf());
    EXPECT_NE(w->brewlingData().brewlingState, State::ExecutingPOI);
}

TEST_F(GardenBuildingTest, TheVideoFinishesARunningConstructionAndSendsItsWorkerOn) {
    // Turns on the video that finishes a construction. Without it the second tap below would have
    // nothing to offer.
    funnel->finishConstructionRV = true;
    // A finished building with free slots, so that the worker has somewhere to go once the
    // construction ends.
    auto other = Built({6, 6});
    auto b = Place({1, 1}, Kind::docks);
    Stock(100, 100);
    auto w = Worker({4, 1}, 2);
    b->TapAction();
    ASSERT_EQ(w->brewlingData().brewlingState, State::WalkingToPOI) << "the purchase sends the nearest Brewling";
    ASSERT_TRUE(tw.StepUntil([&] { return b->baseData().isExecuting; }, 2000));
    // The same call as the purchase above: what a tap does depends on the state of the building.
    // The rewarded video has zero length, so the building is finished when the call returns and no
    // step is needed before the checks.
    b->TapAction();
    EXPECT_TRUE(b->data.constructed);
    EXPECT_TRUE(b->baseData().isExecuteCompleted);
    EXPECT_FALSE(b->progressBar);
    EXPECT_EQ(w->brewlingData().brewlingState, State::WalkingToBuilding) << "it looked for work at once";
    // A second video for a finished building is not offered.
    tw.log.Clear();
    // Called directly, past the tap. The placement name would turn up in the log if the video were
    // requested.
    b->TryFinishConstruct();
    EXPECT_FALSE(tw.log.Contains("ContructBuilding_RV"));
    (void)other;
}

// ---------------------------------------------------------------- slots

TEST_F(GardenBuildingTest, ASlotCompletesOnTheFirstFrameAfterItsTimeWithOrWithoutTheBoost) {
    // Half of the 160 s process is already saved, so 80 s remain, or 4800 frames; with the boost
    // 40 s, or 2400 frames. At that point progress is at most 1 and the slot is still working, and
    // a single further frame takes it past the end.
    struct Row {
        bool boost;
        int framesBefore; // frames after which the process is still running
    } rows[] = {{false, 80 * 60}, {true, 40 * 60}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.boost);
        // The row before moved the clock on by 40 s or more, so each row starts again from kNow.
        tw.SetWallClock(kNow);
        c->grid.increasedWorkSpeed = row.boost;
        // An hour from the start, far beyond either run, so the flag alone decides whether the
        // boost applies.
        c->grid.increaseWorkSpeedTime = kNow.AddSeconds(3600);
        auto b = Built({n, 0});
        auto w = Worker({n, 2}, 10 + n);
        n += 2;
        auto& slot = b->data.brewlingsInBuilding[0];
        // Set before the worker is seated, because entering works out the start of the process
        // from the saved fraction.
        slot.savedProgress = 0.5f;
        Seat(*b, *w);
        EXPECT_EQ(w->transform()->parent(), b->GetSlot(0)->transform);
        EXPECT_TRUE(b->buildingCanvas->progressBarPivot->activeSelf());
        Frames(row.framesBefore);
        EXPECT_EQ(b->data.brewlingsInBuilding[0].state, PState::Processing);
        EXPECT_TRUE(b->buildingCanvas->progressBarPivot->activeSelf()) << "the idle second slot hides nothing";
        EXPECT_FALSE(b->hasArrow);
        Frames(1);
        // Completion frees the worker before the reward is claimed: the slot drops its id to -1
        // and its progress to 0, and is left holding just the reward.
        const auto& done = b->data.brewlingsInBuilding[0];
        EXPECT_EQ(done.state, PState::ReadyToClaim);
        EXPECT_EQ(done.brewlingId, -1);
        EXPECT_FLOAT_EQ(done.savedProgress, 0.0f);
        EXPECT_EQ(w->brewlingData().brewlingState, State::Idle) << "the worker is let go";
        EXPECT_EQ(w->transform()->parent(), c->transform());
        EXPECT_TRUE(b->hasArrow);
        // The free second slot, visited last, leaves the first one's prompt on show.
        EXPECT_EQ(b->buildingCanvas->tapToCollectText->text(), "COLLECT");
        EXPECT_TRUE(b->buildingCanvas->tapToCollectPivot->activeSelf());
    }
}

TEST_F(GardenBuildingTest, AProcessAtExactlyItsEndIsNotYetComplete) {
    auto b = Built({1, 1});
    auto w = Worker({3, 3}, 4);
    Seat(*b, *w);
    // The clock is set directly and followed by a plain step, since counted frames would not land
    // on the exact end.
    tw.SetWallClock(kNow + TimeSpan::FromSeconds(160));
    tw.Step();
    EXPECT_EQ(b->data.brewlingsInBuilding[0].state, PState::Processing);
    EXPECT_FLOAT_EQ(b->data.brewlingsInBuilding[0].savedProgress, 1.0f);
    // The progress is a float: a millisecond past the end is the first moment above 1.
    tw.AdvanceWallClock(TimeSpan::FromMilliseconds(1));
    tw.Step();
    EXPECT_EQ(b->data.brewlingsInBuilding[0].state, PState::ReadyToClaim);
}

TEST_F(GardenBuildingTest, ClaimsTakeReadySlotsInOrderAndEachCoolsDownToItsExactTick) {
    auto b = Built({1, 1});
    // Marks both slots as ready without workers or waiting, as the test is about claims and not
    // about the work before them.
    for (auto& s : b->data.brewlingsInBuilding) s.ProcessComplete();
    lootMoth = false;
    MakeAssets();
    ASSERT_TRUE(b->TryClaimSlot());
    // The state falls back to None at once. The cooldown is held apart from it, so a slot can be
    // None and still refuse a worker.
    EXPECT_EQ(b->data.brewlingsInBuilding[0].state, PState::None);
    EXPECT_EQ(b->data.brewlingsInBuilding[1].state, PState::ReadyToClaim);
    EXPECT_EQ(b->buildingCanvas->countdownText->text(), "Ready again in:\n00:30");
    ASSERT_TRUE(b->TryClaimSlot());
    EXPECT_EQ(b->data.brewlingsInBuilding[1].state, PState::None);
    EXPECT_FALSE(b->TryClaimSlot()) << "nothing left to claim";
    EXPECT_FALSE(b->hasArrow);

    const auto& first = b->data.brewlingsInBuilding[0];
    EXPECT_FALSE(b->HasEmptyBrewlingSlot());
    // One tick before the end the slot still waits, and at the end tick itself it is free. The end
    // belongs to the free time, unlike a process, which is still running at its exact end.
    tw.SetWallClock(kNow + TimeSpan::FromSeconds(30) - TimeSpan::FromTicks(1));
    EXPECT_TRUE(first.isDelayed());
    EXPECT_FALSE(b->HasEmptyBrewlingSlot());
    tw.SetWallClock(kNow + TimeSpan::FromSeconds(30));
    EXPECT_FALSE(first.isDelayed()) << "free again at the exact end tick";
    EXPECT_TRUE(b->HasEmptyBrewlingSlot());
}

// The wall clock put back an hour: a slot at work goes on from the progress it
// had, and a cooldown ends no later than one cooldown from the new now.
TEST_F(GardenBuildingTest, AWallClockPutBackNeverMakesASlotWaitLongerThanOneProcessOrCooldown) {
    auto b = Built({1, 1});
    auto w = Worker({3, 3}, 4);
    Seat(*b, *w);
    b->data.brewlingsInBuilding[1].ProcessComplete();
    lootMoth = false;
    MakeAssets();
    tw.AdvanceWallClock(TimeSpan::FromSeconds(40)); // a quarter of the 160 s process
    // The extra frame adds about 0.0001 to the 0.25, far inside the tolerance of 0.01.
    Frames(1);
    ASSERT_NEAR(b->data.brewlingsInBuilding[0].savedProgress, 0.25f, 0.01f);
    ASSERT_TRUE(b->TryClaimSlot()); // the second slot cools down for 30 s
    ASSERT_TRUE(b->data.brewlingsInBuilding[1].isDelayed());

    // Measured from the new time, the process would now begin about an hour in the future and the
    // cooldown would end over an hour from now. The frame that follows lets the building take in
    // the jump before its slots are read.
    tw.SetWallClock(engine::DateTime::Now() - TimeSpan::FromHours(1));
    Frames(1);
    const auto& working = b->data.brewlingsInBuilding[0];
    const auto& cooling = b->data.brewlingsInBuilding[1];
    EXPECT_NEAR(working.savedProgress, 0.25f, 0.01f) << "the work goes on where it was";
    EXPECT_LE((cooling.delayedUntil() - engine::DateTime::Now()).TotalSeconds(), 30.0 + 1e-3);
    // One second more than the 30 s cooldown, so the slot is free wherever in that span its new
    // end was put.
    tw.AdvanceWallClock(TimeSpan::FromSeconds(31));
    Frames(1);
    EXPECT_FALSE(cooling.isDelayed()) << "free again within one cooldown";
    // Three quarters of the process, or 120 s, were left after the jump. With the 31 s above this
    // makes 121 s, just past the end.
    tw.AdvanceWallClock(TimeSpan::FromSeconds(90));
    Frames(1);
    EXPECT_EQ(working.state, PState::ReadyToClaim) << "done within the rest of one process";
}

// The steps of a claim in order: without the reward flag it pays nothing. With the flag it pays an
// ingredient if one is left and the draw is above one half. Otherwise it pays 2 rocks and 3 wood.
// An ingredient comes in place of the material, not on top of it.
TEST_F(GardenBuildingTest, AClaimPaysAnIngredientOrRockAndWoodOrNothingByTheRow) {
    struct Row {
        const char* what;
        bool ingredientReward;
        bool loot;
        bool draw;
        int rocks, wood;
        bool unlocked;
    } rows[] = {
        // The won ingredient stays unlocked, so that row comes last.
        {"no reward on the row", false, true, true, 0, 0, false},
        {"no loot left", true, false, true, 2, 3, false},
        {"the draw lost", true, true, false, 2, 3, false},
        {"the draw won", true, true, true, 0, 0, true},
    };
    int x = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Row, catalogue and assets are renewed before the building is made, so that it is built
        // from the settings of this row.
        catalogue.Row(Kind::docks).ingredientReward = row.ingredientReward;
        catalogue.Install();
        lootMoth = row.loot;
        MakeAssets();
        Stock(0, 0);
        auto b = Built({x, 0});
        x += 2;
        b->data.brewlingsInBuilding[0].ProcessComplete();
        if (row.draw) {
            DrawAnIngredientNext();
        } else {
            // The counterpart of DrawAnIngredientNext: it looks for a first draw that loses.
            // Exactly one half counts as a loss, just as the other search asks for more than one
            // half.
            for (std::uint32_t seed = 1;; ++seed) {
                engine::Random::InitState(seed);
                if (engine::Random::Value() <= 0.5f) {
                    engine::Random::InitState(seed);
                    break;
                }
            }
        }
        ASSERT_TRUE(b->TryClaimSlot());
        EXPECT_EQ(c->grid.inventory.rocks(), row.rocks);
        EXPECT_EQ(c->grid.inventory.wood(), row.wood);
        EXPECT_EQ(PlayerData::IsIngredientUnlocked("Moth"), row.unlocked);
        // The cooldown starts even when the claim paid nothing.
        EXPECT_TRUE(b->data.brewlingsInBuilding[0].isDelayed()) << "every claim cools down";
        if (row.rocks > 0) {
            // Texts from an earlier row may still be there, so the last one is read. It names wood
            // before rock, the reverse of the price label.
            auto texts = c->GetComponentsInChildren<FloatingText>();
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.back()->text->text(), "<sprite=0>3\n<sprite=1>2");
        }
    }
}

// The screen controller with only the building reward popup, as scene 1 holds it.
class GardenBuildingRewardTest : public GardenBuildingTest {
protected:
    Ref<UI_BuildingProcessReward> popup;
    void SetUp() override {
        // The base set-up runs first, since the screen objects need the world that it prepares.
        GardenBuildingTest::SetUp();
        engine::TypeRegistry::RegisterComponent<CanvasController>("CanvasController");
        auto screens = engine::GameObject::Create("Canvas");
        auto controller = screens->AddComponent<CanvasController>();
        auto go = Part(screens, "BuildingProcessReward");
        popup = go->AddComponent<UI_BuildingProcessReward>();
        // The copy of the won ingredient is hung here, so the number of children tells whether one
        // is on show.
        popup->ingredientPivot = Part(go, "Pivot")->transform();
        // The popup is entered in the controller's list and switched off afterwards, so each test
        // starts with it known but closed.
        controller->popups.push_back(go);
        go->SetActive(false);
    }
};

TEST_F(GardenBuildingRewardTest, TheUnlockIsSavedBeforeTheAdvertAndThePopupOpensAfterIt) {
    engine::PublisherSettings ads;
    // Long enough never to end by itself during the test, so the moment between the save and the
    // popup can be looked at until RequestCloseAd ends it.
    ads.interstitialSeconds = 1000;
    ads.adsNeedConnection = false;
    engine::Publisher::Get().Configure(ads);
    funnel->collectBuildingRewardInterstitial = true;
    auto b = Built({1, 1});
    b->data.brewlingsInBuilding[0].ProcessComplete();
    DrawAnIngredientNext();
    ASSERT_TRUE(b->TryClaimSlot());
    tw.Step();
    ASSERT_TRUE(engine::Publisher::Get().isShowingAd());
    EXPECT_EQ(engine::Publisher::Get().currentPlacement(), "CollectReward_Interstitial");
    EXPECT_FALSE(popup->gameObject()->activeSelf()) << "the popup waits for the advert";
    // The app killed now: what was saved already holds the unlock.
    PlayerData::ResetCachedRecords();
    EXPECT_TRUE(PlayerData::IsIngredientUnlocked("Moth"));
    engine::Publisher::Get().RequestCloseAd();
    tw.Step(2);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_EQ(popup->unlockedIngredient, "Moth");
    EXPECT_TRUE(CanvasController::IsOpen(CanvasController::Popups::BuildingProcessReward));
}

// ---------------------------------------------------------------- saved slot data

TEST_F(GardenBuildingTest, BrewlingZeroIsFoundOnlyInTheSlotItHolds) {
    auto b = Built({1, 1});
    auto zero = Worker({4, 4}, 0);
    // Slot 0 is a new record (its id reads 0); Brewling 0 works in slot 1.
    auto& slots = b->data.brewlingsInBuilding;
    // The slot is filled by hand, so that it is the second one that holds Brewling 0 while the
    // first stays unused.
    slots[1].Reserve(0);
    slots[1].Enter(0);
    ASSERT_EQ(slots[0].brewlingId, 0);
    // The argument is a Brewling's id and not a slot's index, which is why the answer for 0 is the
    // second slot. Comparing ids alone would stop at the unused first slot, whose id also reads 0;
    // the search has to ask whether the slot is taken.
    auto pivot = b->GetSlotPivot(0);
    ASSERT_TRUE(pivot.has_value());
    EXPECT_EQ(pivot->transform, b->GetSlot(1)->transform);
    b->ClearBrewlingSlot(*zero);
    EXPECT_FALSE(slots[1].isFilled);
    EXPECT_EQ(slots[1].state, PState::None);
    EXPECT_EQ(slots[0].brewlingId, 0) << "the unused slot is left alone";
    EXPECT_FALSE(slots[0].isFilled || slots[0].isReserved);
}

TEST_F(GardenBuildingTest, AReloadKeepsTheClaimPointerTheSlotsAndTheirBubble) {
    auto b = Built({1, 1});
    auto& slots = b->data.brewlingsInBuilding;
    slots[0].ProcessComplete();
    slots[1].Reserve(9);
    slots[1].Enter(9);
    tw.AdvanceWallClock(TimeSpan::FromSeconds(40));
    // Saving stores this field and not the running value, so it is brought up to date first: 40 s
    // of 160 s is 0.25.
    slots[1].savedProgress = slots[1].currentProcessProgress();
    // A copy and not a reference, because the reload destroys the building that owns these slots.
    const auto saved = slots;
    auto again = Reloaded(b);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data.brewlingsInBuilding, saved);
    // The clock has not moved since the save, so the new building must come to the same fraction.
    EXPECT_NEAR(again->data.brewlingsInBuilding[1].currentProcessProgress(), 0.25f, 1e-4f);
    EXPECT_TRUE(again->hasArrow) << "a waiting reward keeps its pointer";
    EXPECT_TRUE(again->buildingCanvas->tapToCollectPivot->activeSelf()) << "the first slot decides the bubble";
}

TEST_F(GardenBuildingTest, TheCatchUpSeatsEveryWorkerOfAFilledSlotAgain) {
    auto b = Built({1, 1});
    // The worker stands at a distance and is never seated. Just the slot's record names it, and
    // the catch-up has to find it by that id.
    auto w = Worker({5, 5}, 7);
    b->data.brewlingsInBuilding[1].Reserve(7);
    b->data.brewlingsInBuilding[1].Enter(7);
    auto stray = Worker({6, 6}, 8);
    b->TimeCatchup();
    EXPECT_EQ(w->transform()->parent(), b->GetSlot(1)->transform);
    EXPECT_EQ(w->brewlingData().brewlingState, State::InBuilding);
    EXPECT_EQ(stray->transform()->parent(), c->transform()) << "a Brewling without a slot stays where it is";
}

// A slot saved in a state that names nothing would hold its Brewling inside
// for good: it is emptied, said once, and the Brewling goes back to work.
TEST_F(GardenBuildingTest, ASlotSavedInAStateThatNamesNothingLetsItsBrewlingGo) {
    auto b = Built({1, 1});
    auto w = Worker({5, 5}, 7);
    // Saved inside, as a world load finds it: the slot's record holds it, the worker's says so.
    auto& held = b->data.brewlingsInBuilding[1];
    held.Reserve(7);
    held.Enter(7);
    // The value 9 belongs to no state, so neither the update of a running process nor a claim
    // would ever free the slot.
    held.state = static_cast<GardenBuilding::ProcessState>(9);
    w->brewlingData().brewlingState = State::InBuilding;
    tw.log.Clear();
    // The slot is emptied while the record is read. From here on, held refers to the destroyed
    // building and must not be used.
    auto again = Reloaded(b);
    ASSERT_TRUE(again);
    EXPECT_EQ(tw.log.CountContaining(", which names none; it is emptied and its Brewling let go"), 1) << tw.log.Dump();
    for (const auto& s : again->data.brewlingsInBuilding) EXPECT_FALSE(s.HoldsBrewling(7));
    // The worker's own record still says that it is inside. The catch-up finds no slot that holds
    // it and sends it back out.
    again->TimeCatchup();
    EXPECT_NE(w->brewlingData().brewlingState, State::InBuilding);
    EXPECT_TRUE(again->HasEmptyBrewlingSlot());
}

TEST_F(GardenBuildingTest, DamagedSavedDataIsLoggedAndMendedWithoutLosingAClaim) {
    struct Row {
        const char* what;
        std::string data;
        const char* logged;
    };
    // One record with two kinds of damage. The first slot has an index that the model lacks but
    // holds a reward, and the second has a good index but a duration that is not a number and a
    // negative delay.
    GardenBuilding::BuildingData good;
    good.buildingType = Kind::docks;
    good.purchased = good.constructed = true;
    Slot s0, s1;
    s0.slotIdx = 9; // the model has two slots
    s0.ProcessComplete();
    s1.slotIdx = 1;
    s1.processDuration = std::numeric_limits<float>::quiet_NaN();
    s1.processDelay = -4;
    good.brewlingsInBuilding = {s0, s1};
    auto unknownKind = good;
    unknownKind.buildingType = static_cast<Kind>(42);
    const Row rows[] = {
        {"slot records out of range and without times", engine::ToJson(good), "names slot 9"},
        {"an unknown kind", engine::ToJson(unknownKind), "unknown building kind 42"},
        {"text that does not read", "{\"buildingType\": [", "does not read"},
    };
    int x = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        tw.log.Clear();
        const Cell at{x, 4};
        x += 2;
        // The record is written straight into the grid, past the building's own saving, which is
        // how damaged data would reach the loader.
        auto* record = c->grid.GetCell(at);
        record->cellType = CellType::Building;
        record->data = row.data;
        record->isExecuteCompleted = true;
        c->CreatePOIObj(*record);
        auto b = Ref<GardenBuilding>(dynamic_cast<GardenBuilding*>(c->GetGardenPOI(at).Get()));
        // Even text that does not read still gives a building, so the cell is not left without a
        // site.
        ASSERT_TRUE(b);
        EXPECT_TRUE(tw.log.Contains(row.logged)) << tw.log.Dump();
        EXPECT_LE(static_cast<int>(b->data.buildingType), 6);
        // Progress is a fraction of the duration, so a duration of zero or one that is not finite
        // would leave the slot without a usable progress.
        for (const auto& s : b->data.brewlingsInBuilding) {
            EXPECT_TRUE(std::isfinite(s.processDuration) && s.processDuration > 0);
            EXPECT_TRUE(std::isfinite(s.processDelay) && s.processDelay > 0);
        }
        if (row.data == engine::ToJson(good)) {
            // The missing times are taken from the docks row of the catalogue: 160 s of work and
            // 30 s of cooldown.
            EXPECT_FLOAT_EQ(b->data.brewlingsInBuilding[1].processDuration, 160.0f);
            EXPECT_FLOAT_EQ(b->data.brewlingsInBuilding[1].processDelay, 30.0f);
            // The broken slot takes no one, the good one does; the reward still pays.
            EXPECT_FALSE(b->IsBrewlingSlotEmpty(b->data.brewlingsInBuilding[0]));
            EXPECT_TRUE(b->HasEmptyBrewlingSlot());
            EXPECT_TRUE(b->hasArrow);
            // Claiming goes by the state of a slot and not by its place in the model, so the
            // reward is paid although the slot can no longer take a worker.
            EXPECT_TRUE(b->TryClaimSlot());
        }
    }
}

// Entering puts the start of the process back by the saved share, so that progress goes on from
// there. Values are held between 0 and 1, so 7 becomes 1 and -2 becomes 0. Infinity counts as no
// progress at all and not as a very large one.
TEST_F(GardenBuildingTest, AResumedProcessStartsFromItsSavedFractionHeldToAWholeProcess) {
    struct Row {
        float saved, expected;
    } rows[] = {{0.3f, 0.3f}, {7.0f, 1.0f}, {-2.0f, 0.0f}, {std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.saved);
        Slot s;
        s.savedProgress = row.saved;
        s.Enter(3);
        EXPECT_NEAR(s.currentProcessProgress(), row.expected, 1e-4f);
    }
}

// ---------------------------------------------------------------- bubble

TEST_F(GardenBuildingTest, CountdownsShowMinutesAndSecondsAndNeverGoBelowZero) {
    struct Row {
        double seconds;
        std::string text;
    } rows[] = {{95, "01:35"}, {3700, "01:40"}, {0, "00:00"}, {-12, "00:00"}, {59.9, "00:59"}};
    for (const auto& row : rows)
        EXPECT_EQ(GardenBuildingCanvas::FormatCountdown(TimeSpan::FromSeconds(row.seconds)), row.text) << row.seconds;
    auto bubble = engine::Instantiate(*bubbleTemplate)->GetComponent<GardenBuildingCanvas>();
    bubble->gameObject()->SetActive(true);
    bubble->ShowCountDown(kNow.AddSeconds(95));
    EXPECT_EQ(bubble->countdownText->text(), "Ready again in:\n01:35");
    // Five seconds past the end. The text is worked out afresh as the bubble updates and stops at
    // zero instead of turning negative.
    tw.AdvanceWallClock(TimeSpan::FromSeconds(100));
    tw.Step();
    EXPECT_EQ(bubble->countdownText->text(), "Ready again in:\n00:00");
}

TEST_F(GardenBuildingTest, EveryBubblePartShowsAloneAndCollectHidesTheSkip) {
    auto bubble = engine::Instantiate(*bubbleTemplate)->GetComponent<GardenBuildingCanvas>();
    bubble->gameObject()->SetActive(true);
    // Read again at each check, so each one sees the bubble after the latest call. Each Show call
    // is made on top of the part before it, which it has to hide.
    auto shown = [&] { return BubbleShows(*bubble); };
    bubble->ShowSkipExecute();
    EXPECT_EQ(shown(), "") << "no skip offered where the funnel sells none";
    funnel->finishConstructionRV = true;
    bubble->ShowSkipExecute();
    EXPECT_EQ(shown(), "skip");
    bubble->ShowTapToCollect();
    EXPECT_EQ(shown(), "collect");
    bubble->ShowProgressBar("WORKING...");
    EXPECT_EQ(shown(), "progress");
    EXPECT_EQ(bubble->progressText->text(), "WORKING...");
    EXPECT_FLOAT_EQ(bubble->progressBarFill->fillAmount(), 0.0f);
    bubble->ShowCountDown(kNow);
    EXPECT_EQ(shown(), "countdown");
    bubble->Hide();
    EXPECT_EQ(shown(), "");
}

// Two slots under one bubble: through a claim, a cooldown that runs out and a
// reload, the bubble shows a reward to collect, else the work under way with
// its progress, else a cooldown still running; never a countdown run out,
// and never nothing while a slot has something to show.
TEST_F(GardenBuildingTest, TheBubbleOfTwoSlotsAlwaysShowsWhatTheSlotsAreDoing) {
    auto b = Built({1, 1});
    auto w = Worker({3, 3}, 4);
    lootMoth = false;
    MakeAssets();
    // Made ready before the worker is seated, because a slot with a waiting reward takes no one.
    // The worker therefore goes to the second slot.
    b->data.brewlingsInBuilding[0].ProcessComplete();
    Seat(*b, *w);
    ASSERT_EQ(b->data.brewlingsInBuilding[1].state, PState::Processing) << "the worker took the second slot";
    Frames(1);
    EXPECT_EQ(BubbleShows(*b->buildingCanvas), "collect") << "a reward waits";
    ASSERT_TRUE(b->TryClaimSlot());
    Frames(1);
    EXPECT_EQ(BubbleShows(*b->buildingCanvas), "countdown") << "the claimed slot cools down";
    // The first slot's 30 s are over, while the second has done about 31 s of its 160 s, or
    // roughly 0.19.
    tw.AdvanceWallClock(TimeSpan::FromSeconds(31));
    Frames(1);
    EXPECT_EQ(BubbleShows(*b->buildingCanvas), "progress") << "the cooldown ran out: the working slot shows";
    EXPECT_NEAR(b->buildingCanvas->progressBarFill->fillAmount(),
                b->data.brewlingsInBuilding[1].currentProcessProgress(), 1e-3f);

    // Saved and loaded again with the first slot free and the second at work.
    auto again = Reloaded(b);
    ASSERT_TRUE(again && again->buildingCanvas);
    // Checked before a frame has run, so the choice of what to show has to be made on loading and
    // not just on update.
    EXPECT_EQ(BubbleShows(*again->buildingCanvas), "progress") << "reloaded, the work under way shows";
    Frames(1);
    EXPECT_EQ(BubbleShows(*again->buildingCanvas), "progress");
    EXPECT_NEAR(again->buildingCanvas->progressBarFill->fillAmount(),
                again->data.brewlingsInBuilding[1].currentProcessProgress(), 1e-3f);
}

// Two rewards claimed ten seconds apart: the bubble counts down to the slot
// that is free first, the one claimed first, not to the later claim.
TEST_F(GardenBuildingTest, TheBubbleOfTwoCoolingSlotsCountsDownToTheSoonerOne) {
    auto b = Built({1, 1});
    for (auto& s : b->data.brewlingsInBuilding) s.ProcessComplete();
    lootMoth = false;
    MakeAssets();
    ASSERT_TRUE(b->TryClaimSlot());
    tw.AdvanceWallClock(TimeSpan::FromSeconds(10));
    Frames(1);
    EXPECT_EQ(BubbleShows(*b->buildingCanvas), "collect") << "the second reward still waits";
    ASSERT_TRUE(b->TryClaimSlot());
    Frames(1);
    const auto& slots = b->data.brewlingsInBuilding;
    ASSERT_TRUE(slots[0].isDelayed() && slots[1].isDelayed());
    // The first cooldown ends 30 s after kNow and the second about 40 s after it, as it was
    // claimed ten seconds later.
    ASSERT_LT(slots[0].delayedUntilTick, slots[1].delayedUntilTick);
    EXPECT_EQ(BubbleShows(*b->buildingCanvas), "countdown");
    EXPECT_EQ(b->buildingCanvas->countdownEndTime.ticks, slots[0].delayedUntilTick) << "the sooner cooldown";
    // About 31 s after the first claim: the first cooldown is over and some 9 s are left of the
    // second, so the bubble has to change its end time.
    tw.AdvanceWallClock(TimeSpan::FromSeconds(21));
    Frames(1);
    EXPECT_EQ(b->buildingCanvas->countdownEndTime.ticks, slots[1].delayedUntilTick) << "then the other one";
}

// ---------------------------------------------------------------- work choice and focus

TEST_F(GardenBuildingTest, IdleBrewlingsAreOfferedTheNearestReachableWorkingBuildingWithAFreeSlot) {
    // Seen from (1, 0), the hammock at (1, 2) is two steps away, no further than the docks at (2,
    // 1). Being passed over is therefore a matter of its kind and not of its distance.
    auto far = Built({6, 6});
    auto near = Built({2, 1});
    auto rest = Built({1, 2}, Kind::hammock);
    auto full = Built({0, 4});
    // A reservation is enough to take a slot, even for an id that no Brewling in this garden has.
    for (auto& s : full->data.brewlingsInBuilding) s.Reserve(50);
    EXPECT_EQ(c->GetAvailableBuilding({1, 0}), near) << "the resting building and the full one are passed over";
    // A slot with an unclaimed reward is not free either, so the choice moves on to the distant
    // building.
    for (auto& s : near->data.brewlingsInBuilding) s.ProcessComplete();
    EXPECT_EQ(c->GetAvailableBuilding({1, 0}), far);
    EXPECT_FALSE(c->GetAvailableBuilding({6, 6})) << "standing on a building, a Brewling is offered none";
    (void)rest;
}

// Loading alone decides by these two flags. AddToFocusList does not ask about them: it lists the
// building in all three rows, and only once when called twice. Removing it marks it as shown, so a
// later load leaves it out.
TEST_F(GardenBuildingTest, OnlyUnboughtBuildingsNotShownYetWaitToBeShown) {
    struct Row {
        bool purchased, hasFocussed, listed;
    } rows[] = {{false, false, true}, {false, true, false}, {true, false, false}};
    int x = 0;
    for (const auto& row : rows) {
        // The list is static and shared, so it is emptied for each row to make the counts below
        // mean this building alone.
        GardenBuilding::buildingsToFocusOn.clear();
        GardenBuilding::BuildingData d;
        d.purchased = row.purchased;
        d.hasFocussed = row.hasFocussed;
        auto* record = c->grid.GetCell({x, 6});
        record->cellType = CellType::Building;
        record->data = engine::ToJson(d);
        c->CreatePOIObj(*record);
        auto b = Ref<GardenBuilding>(dynamic_cast<GardenBuilding*>(c->GetGardenPOI({x, 6}).Get()));
        x += 2;
        EXPECT_EQ(GardenBuilding::buildingsToFocusOn.size(), row.listed ? 1u : 0u);
        GardenBuilding::AddToFocusList(*b);
        GardenBuilding::AddToFocusList(*b);
        EXPECT_EQ(GardenBuilding::buildingsToFocusOn.size(), 1u) << "listed once";
        GardenBuilding::RemoveFromFocusList(*b);
        EXPECT_TRUE(GardenBuilding::buildingsToFocusOn.empty());
        EXPECT_TRUE(b->data.hasFocussed);
    }
}

} // namespace

namespace {

// The reward popup with its four badges, opened for ingredients of set rarities.
class GardenBuildingRewardPopupTest : public GardenBuildingRewardTest {
protected:
    Ref<engine::GameObject> badges;
    void SetUp() override {
        GardenBuildingRewardTest::SetUp();
        // Copies of the ingredient templates carry their behaviour only when its class is known.
        engine::TypeRegistry::RegisterComponent<testing_support::StandInIngredient>("StandInIngredient");
        badges = Part(popup->gameObject(), "Rarity");
        // Each badge bears the name of a rarity and starts hidden, so a visible one must have been
        // switched on by the popup.
        for (const char* n : {"Common", "Rare", "Epic", "Mythical"}) Part(badges, n)->SetActive(false);
        popup->rarity = badges;
        // These assets hold ingredients and nothing else. The tests of this fixture make no
        // building, so the building templates and the funnel are not needed.
        assets.reset();
        assets = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>([](LevelAssets& a) {
            auto moth = testing_support::AddIngredient(a, "Moth");
            moth->prizeContribution.rarity = BrewlingRarity::Rare;
            auto wing = testing_support::AddIngredient(a, "DragonWing");
            wing->prizeContribution.rarity = BrewlingRarity::Epic;
            // A part that would fall if it were left to physics.
            auto body = engine::GameObject::Create("Body");
            body->transform()->SetParent(wing->transform(), false);
            auto inner = engine::GameObject::Create("Inner");
            inner->transform()->SetParent(body->transform(), false);
            inner->AddComponent<engine::Rigidbody>()->SetIsKinematic(false);
            wing->rb = wing->gameObject()->AddComponent<engine::Rigidbody>();
            wing->rb->SetIsKinematic(false);
        });
    }
    // Names are joined without a gap, so two badges at once would read "RareEpic" and fail a
    // comparison with either name.
    std::string ShownBadges() {
        std::string s;
        for (int i = 0; i < badges->transform()->childCount(); ++i)
            if (badges->transform()->GetChild(i)->gameObject()->activeSelf()) s += badges->transform()->GetChild(i)->gameObject()->name();
        return s;
    }
};

TEST_F(GardenBuildingRewardPopupTest, OpenedTwiceItShowsOnlyTheSecondIngredientWithItsOneBadgeStandingStill) {
    UI_BuildingProcessReward::Show("Moth");
    tw.Step();
    EXPECT_EQ(ShownBadges(), "Rare");
    // Opened again while the first ingredient is still on show, so both the old copy and the old
    // badge have to go.
    UI_BuildingProcessReward::Show("DragonWing");
    tw.Step();
    ASSERT_TRUE(popup->gameObject()->activeSelf());
    ASSERT_EQ(popup->ingredientPivot->childCount(), 1) << "the first copy went when the popup was hidden";
    EXPECT_EQ(popup->currenRewardIngredient->gameObject()->name().rfind("DragonWing", 0), 0u);
    EXPECT_EQ(ShownBadges(), "Epic");
    auto copy = popup->currenRewardIngredient->gameObject();
    // Inactive children are searched as well, so the nested body cannot be missed.
    for (auto& rb : copy->GetComponentsInChildren<engine::Rigidbody>(true)) EXPECT_TRUE(rb->isKinematic());
    const auto before = copy->transform()->Find("Body")->Find("Inner")->position();
    // About one second of physics, in which a body left to fall would move far more than the
    // tolerance.
    tw.Step(60);
    EXPECT_LT(glm::distance(copy->transform()->Find("Body")->Find("Inner")->position(), before), 1e-4f);
    popup->Claim();
    tw.Step(2);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(popup->ingredientPivot->childCount(), 0);
}

// The popup closes itself and leaves no copy behind, so a bad name cannot hold the player on an
// empty screen.
TEST_F(GardenBuildingRewardPopupTest, AnIngredientTheCatalogueDoesNotKnowIsLoggedAndThePopupCloses) {
    UI_BuildingProcessReward::Show("Nowhere");
    tw.Step(2);
    EXPECT_TRUE(tw.log.Contains("no ingredient \"Nowhere\""));
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(popup->ingredientPivot->childCount(), 0);
}

// The purchase popup pays the building's price and only then confirms.
TEST_F(GardenBuildingTest, ThePurchasePopupConfirmsOnlyAfterPayingAndCancelsOnRequest) {
    // This test uses the plain garden fixture, so it builds its own canvas with just the purchase
    // popup.
    engine::TypeRegistry::RegisterComponent<CanvasController>("CanvasController");
    auto screens = engine::GameObject::Create("Canvas");
    auto controller = screens->AddComponent<CanvasController>();
    auto go = Part(screens, "PurchaseBuilding");
    auto popup = go->AddComponent<UI_PurchaseBuilding>();
    popup->rockPrice = Part(go, "Rock")->AddComponent<engine::Text>();
    popup->woodPrice = Part(go, "Wood")->AddComponent<engine::Text>();
    controller->popups.push_back(go);
    go->SetActive(false);
    // Already built, because the popup takes the building's model and reads the price from there:
    // 10 rocks and 20 wood.
    auto b = Built({1, 1}, Kind::treeWithSwing);
    struct Row {
        int rocks, wood;
        bool pays;
    } rows[] = {{9, 20, false}, {10, 20, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rocks);
        tw.log.Clear();
        Stock(row.rocks, row.wood);
        int confirmed = 0, cancelled = 0;
        UI_PurchaseBuilding::TryPurchaseBuilding(b->buildingMesh, [&] { ++confirmed; }, [&] { ++cancelled; });
        tw.Step();
        ASSERT_TRUE(go->activeSelf());
        EXPECT_EQ(popup->rockPrice->text(), "10");
        EXPECT_EQ(popup->woodPrice->text(), "20");
        popup->ClickedPurchase();
        // The popup closes whether or not the stock was enough. A failed payment calls neither
        // callback, so the caller cannot take silence for a cancel.
        tw.Step(2);
        EXPECT_EQ(confirmed, row.pays ? 1 : 0);
        EXPECT_EQ(cancelled, 0);
        EXPECT_EQ(c->grid.inventory.rocks(), row.pays ? 0 : row.rocks);
        EXPECT_EQ(c->grid.inventory.wood(), row.pays ? 0 : row.wood);
        EXPECT_EQ(tw.log.Contains("Cant afford"), !row.pays);
        EXPECT_FALSE(go->activeSelf());
    }
    int cancelled = 0;
    // No confirm callback is given here, as the cancel path must not need one.
    UI_PurchaseBuilding::TryPurchaseBuilding(b->buildingMesh, nullptr, [&] { ++cancelled; });
    tw.Step();
    go->GetComponent<UI_PurchaseBuilding>()->ClickedCancel();
    tw.Step(2);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(go->activeSelf());
    // These are static and outlive the test, while the cancel callback refers to a local counter.
    // They are emptied so that no later test can call into a variable that is gone.
    UI_PurchaseBuilding::onConfirm = nullptr;
    UI_PurchaseBuilding::onCancel = nullptr;
    UI_PurchaseBuilding::building = {};
}

} // namespace
