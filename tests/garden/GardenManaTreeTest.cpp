// The mana tree: ripening on the wall clock, collecting, buying levels, its
// panels, and the saved records it must survive.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <utility>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/Publisher.h"
#include "engine/core/WallClock.h"
#include "engine/serial/Json.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "garden/sites/GardenManaTree.h"
#include "garden/sites/GardenManaTreeCanvas.h"
#include "garden/sites/TreeObject.h"
#include "garden/sites/UpgradeObject.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "screens/FeedbackEffects.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using engine::DateTime;
using engine::Ref;
using engine::TemplateRef;
using engine::TimeSpan;
using State = GardenManaTree::ManaTreeState;

namespace {

// Takes one mana tree through its cycle of ripe, collected, ripening and ripe again, against a
// wall clock that moves only when a test moves it. The fixture builds inactive templates, puts
// them in the asset catalogue and then makes a garden; Tree() writes a record into one cell and
// loads a tree from it. From there a test acts through ClaimReward(), or moves the clock and then
// steps a frame, because a tree notices the new time only on a frame. The outcome is read from the
// tree's data, its bubble, its upgrade panel, its crystals and the player's balance.
const DateTime kNow = DateTime::FromDate(2026, 12, 18, 12, 0, 0);

// The object is switched off before it is handed back, so whatever the caller adds lands on an
// inactive template.
Ref<engine::GameObject> Inactive(const std::string& name, bool rect = false) {
    auto go = rect ? engine::GameObject::Create(name, std::make_unique<engine::RectTransform>())
                   : engine::GameObject::Create(name);
    go->SetActive(false);
    return go;
}

Ref<engine::GameObject> Child(const Ref<engine::GameObject>& parent, const std::string& name) {
    auto go = engine::GameObject::Create(name, std::make_unique<engine::RectTransform>());
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

class GardenManaTreeTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the garden and the catalogue override below are
    // released while the world still exists.
    testing_support::TestWorld tw;
    std::vector<Ref<engine::GameObject>> models;
    Ref<engine::GameObject> panel, bubble, floatText;
    // Held by pointer because it can be built only once the templates exist, and kept as a member
    // so that the override lasts for the whole test.
    std::unique_ptr<testing_support::CatalogueOverride<LevelAssets>> assets;
    Ref<GardenController> garden;
    // Not owned; it points into the overridden catalogue and is set by the callback in SetUp.
    LevelFunnel* funnel = nullptr;

    void SetUp() override {
        tw.SetWallClock(kNow);
        // The base for the balances checked later: 100 + 25 = 125 after one collection at level 0,
        // and 150 after two.
        PlayerData::SetManaCrystals(100);
        // Three levels, each model with two crystals.
        for (int level = 0; level < 3; ++level) {
            // The level number in the name is how tests tell which model a tree is showing.
            auto model = Inactive("TreeLevel" + std::to_string(level));
            auto tree = model->AddComponent<TreeObject>();
            for (int i = 0; i < 2; ++i) tree->gems.push_back(Child(model, "Crystal" + std::to_string(i)));
            models.push_back(model);
        }
        panel = Inactive("UpgradePanel", true);
        auto upgrade = panel->AddComponent<UpgradeObject>();
        upgrade->title = Child(panel, "Title")->AddComponent<engine::Text>();
        auto buyPivot = Child(panel, "Buy");
        upgrade->buyButtonPivot = buyPivot;
        upgrade->buyButton = Child(buyPivot, "Button")->AddComponent<engine::Image>();
        // No field is set to this text here; the tests read the price through the panel's buyText.
        Child(upgrade->buyButton->gameObject(), "Price")->AddComponent<engine::Text>();
        upgrade->rvButtonPivot = Child(panel, "RV");
        bubble = Inactive("Bubble", true);
        auto claim = bubble->AddComponent<GardenManaTreeCanvas>();
        claim->tapToCollectPivot = Child(bubble, "Collect");
        claim->tapToCollectText = Child(claim->tapToCollectPivot, "Text")->AddComponent<engine::Text>();
        floatText = Inactive("FloatingText");
        floatText->AddComponent<FloatingText>();
        Child(floatText, "Label")->AddComponent<engine::Text>();
        assets = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>([this](LevelAssets& a) {
            a.clickUpgrade = TemplateRef<>(panel);
            a.manatreeClaimCanvas = TemplateRef<>(bubble);
            a.floatingText = TemplateRef<FloatingText>(floatText);
            funnel = &testing_support::UseFunnel(a, {});
        });
        // Made after the override, so that the garden and its trees find these templates in the
        // catalogue.
        garden = MakeGarden(4, 4);
    }
    void TearDown() override {
        // Routines stop before the garden instance is dropped, so none is left running against it.
        RoutineHelper::StopAllRoutines();
        GardenController::ResetInstance();
    }

    // A tree on cell (1, 1) loaded from the given saved text.
    Ref<GardenManaTree> Tree(const std::string& saved = "") {
        // The type and text must be in the cell before LoadCell reads them. The cell is fixed, so
        // a second call in one test overwrites the record of the first.
        auto* record = garden->grid.GetCell(1, 1);
        record->cellType = GardenGrid::CellType::ManaTree;
        record->data = saved;
        auto go = engine::GameObject::Create("ManaTree");
        go->transform()->SetParent(garden->transform());
        auto tree = go->AddComponent<GardenManaTree>();
        // Each row is model, rocks, wood, crystals paid. The price in a row is what it costs to
        // reach that level: going from 0 to 1 takes 10 rocks and 15 wood, and collecting at level
        // 1 then pays 40. Row 0 is free because a tree starts there.
        tree->treeLevels = {{TemplateRef<TreeObject>(models[0]), 0, 0, 25},
                            {TemplateRef<TreeObject>(models[1]), 10, 15, 40},
                            {TemplateRef<TreeObject>(models[2]), 30, 40, 60}};
        garden->SetGardenPOI({1, 1}, tree);
        tree->LoadCell({1, 1});
        return tree;
    }

    // Nothing is checked or held to a range, which lets tests write levels and states that no
    // running tree would save.
    static std::string Saved(State state, int level, DateTime start, DateTime end) {
        GardenManaTree::ManaTreeData d;
        d.state = state;
        d.treeLevel = level;
        d.startProcessTick = start.ticks;
        d.endProcessTick = end.ticks;
        return engine::ToJson(d);
    }

    // Looks only at the first crystal's own switch; a tree without a model counts as showing none.
    static bool CrystalsShown(GardenManaTree& tree) {
        auto* m = tree.Model();
        return m && m->gems.front()->activeSelf();
    }
    // Empty while the tree has no panel, so a test asserts on the result before reading through
    // it.
    static Ref<UpgradeObject> Panel(GardenManaTree& tree) {
        return tree.clickUpgrade ? tree.clickUpgrade->GetComponent<UpgradeObject>() : Ref<UpgradeObject>{};
    }
};

TEST_F(GardenManaTreeTest, ANewTreeIsRipeWithItsCrystalsBubbleAndPointer) {
    auto tree = Tree();
    EXPECT_EQ(tree->data.state, State::ReadyToClaim);
    EXPECT_EQ(tree->data.treeLevel, 0);
    ASSERT_TRUE(tree->clickClaim);
    EXPECT_EQ(tree->clickClaim->tapToCollectText->text(), "COLLECT");
    EXPECT_TRUE(CrystalsShown(*tree));
    EXPECT_TRUE(tree->hasArrow) << "the mana pointer";
    EXPECT_FALSE(tree->clickUpgrade) << "a record that never ran reads as far past ripe: no panel";
    // Both ticks are 0, so the total is 0 and the remaining time is negative: 1 - (negative / 0)
    // gives +infinity, which is past 1 and therefore ripe.
    EXPECT_TRUE(std::isinf(tree->data.processProgress()));
    ASSERT_TRUE(tree->col);
    EXPECT_TRUE(tree->col->isTrigger());
    EXPECT_EQ(tree->col->size(), engine::Vector3(2, 2, 2));
}

TEST_F(GardenManaTreeTest, CollectingPaysAndRipensAgainJustOverTenSecondsLater) {
    auto tree = Tree();
    // The same call serves both kinds of tap: on a ripe tree it collects and starts the next
    // ripening, on a ripening one it tries to buy the next level.
    tree->ClaimReward();
    EXPECT_EQ(PlayerData::ManaCrystals(), 125);
    EXPECT_EQ(tree->data.state, State::Processing);
    EXPECT_FALSE(tree->clickClaim);
    EXPECT_FALSE(tree->hasArrow);
    EXPECT_FALSE(CrystalsShown(*tree));
    ASSERT_TRUE(Panel(*tree));
    EXPECT_EQ(tree->data.endProcessTick - tree->data.startProcessTick, TimeSpan::FromSeconds(10).ticks);
    // A tap while it ripens, with nothing in stock and no video offered, buys nothing.
    tree->ClaimReward();
    EXPECT_EQ(tree->data.treeLevel, 0);

    // Ten seconds on, nothing remains and progress is 1 - 0/10 = 1, but ripe means past 1. The
    // further 20 ms below make it 1 + 0.02/10 = 1.002.
    tw.AdvanceWallClock(TimeSpan::FromSeconds(10));
    tw.Step();
    EXPECT_EQ(tree->data.state, State::Processing) << "progress exactly 1 is not ripe yet";
    EXPECT_EQ(Panel(*tree)->title->text(), "00:00");
    tw.AdvanceWallClock(TimeSpan::FromMilliseconds(20));
    tw.Step();
    EXPECT_EQ(tree->data.state, State::ReadyToClaim);
    EXPECT_TRUE(tree->clickClaim);
    EXPECT_TRUE(CrystalsShown(*tree));
    EXPECT_FALSE(tree->clickUpgrade);
    tree->ClaimReward();
    EXPECT_EQ(PlayerData::ManaCrystals(), 150);
}

// The zone of the test for its lifetime, back to the one before at its end.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        // Copied into a string at once, because the setenv below may overwrite or invalidate the
        // text that getenv points to.
        if (const char* was = std::getenv("TZ")) before = was;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; changing the variable alone need not move local time.
        tzset();
    }
    ~ScopedZone() {
        // A TZ that was not set is removed again rather than set to empty, which the C library
        // treats differently.
        if (before) setenv("TZ", before->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> before;
};

// Daylight saving moves the local clock by an hour; a ripening across the
// change neither skips that hour nor waits it out, also after a restart in
// the new offset.
TEST_F(GardenManaTreeTest, ADaylightSavingChangeNeitherPaysNorCosts) {
    // A local object, so the old zone returns even when a failed assertion leaves the test early.
    ScopedZone zone("Europe/Berlin");
    // 01:00 UTC: clocks go 02:00 -> 03:00 in spring and 03:00 -> 02:00 in autumn. The tree,
    // halfway through its ten seconds, has five to go; the change comes two seconds on.
    const std::pair<const char*, DateTime> cases[] = {{"spring", DateTime::FromDate(2026, 3, 29, 0, 59, 58)},
                                                      {"autumn", DateTime::FromDate(2026, 10, 25, 0, 59, 58)}};
    for (const auto& [what, utcBefore] : cases) {
        SCOPED_TRACE(what);
        // The kept offset outlives a case. Without this the autumn case, which begins at UTC+2,
        // would start from the UTC+1 kept for spring.
        engine::SaveStore::DeleteKey("PlayerData:wallClockUtcOffset");
        engine::WallClock::SetUniversal(utcBefore);
        PlayerData::KeepWallClockOffset();
        // Read only after the offset is kept, so that the saved ticks and the tree's later
        // readings share one offset.
        const DateTime start = DateTime::Now();
        auto tree = Tree(Saved(State::Processing, 0, start - TimeSpan::FromSeconds(5), start + TimeSpan::FromSeconds(5)));
        tw.Step();
        // Crosses the change after two of the four seconds. 5 - 4 = 1 second must remain; an hour
        // gained or lost would show as 3,600 seconds of error.
        tw.AdvanceWallClock(TimeSpan::FromSeconds(4));
        tw.Step();
        EXPECT_EQ(tree->data.state, State::Processing);
        EXPECT_NEAR(tree->data.remainingProcessTime().TotalSeconds(), 1.0, 0.01);

        // Plays a restart after the change: the offset in memory is forgotten, then taken up again
        // from what was stored.
        engine::WallClock::KeepUtcOffset(std::nullopt);
        PlayerData::KeepWallClockOffset();
        EXPECT_NEAR(tree->data.remainingProcessTime().TotalSeconds(), 1.0, 0.01) << "the restart keeps the offset";
        tw.AdvanceWallClock(TimeSpan::FromSeconds(1) + TimeSpan::FromMilliseconds(50));
        tw.Step();
        EXPECT_EQ(tree->data.state, State::ReadyToClaim);
        // The frame after Destroy lets the tree go before the next case loads another one on the
        // same cell.
        engine::Destroy(tree->gameObject());
        tw.Step();
    }
}

TEST_F(GardenManaTreeTest, CollectingAtTheTopOfTheBalanceHoldsIt) {
    auto tree = Tree();
    // Five below the largest int, so the 25 crystals would overflow by 20 if they were simply
    // added.
    PlayerData::SetManaCrystals(std::numeric_limits<int>::max() - 5);
    tree->ClaimReward();
    EXPECT_EQ(PlayerData::ManaCrystals(), std::numeric_limits<int>::max()) << "not wrapped round";
}

TEST_F(GardenManaTreeTest, ARipeningThatEndedWhileClosedIsRipeOnTheFirstFrame) {
    // A ten-second ripening that ended 50 seconds ago. Loading leaves the state as saved; the
    // change to ripe comes with the first frame.
    auto tree = Tree(Saved(State::Processing, 1, kNow - TimeSpan::FromSeconds(60), kNow - TimeSpan::FromSeconds(50)));
    EXPECT_EQ(tree->data.state, State::Processing);
    EXPECT_FALSE(tree->clickUpgrade) << "past its end: no countdown";
    tw.Step();
    EXPECT_EQ(tree->data.state, State::ReadyToClaim);
    EXPECT_TRUE(tree->clickClaim);
    EXPECT_TRUE(CrystalsShown(*tree));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and ignores anything appended to the name.
    EXPECT_EQ(tree->Model()->gameObject()->name().rfind("TreeLevel1", 0), 0u) << "the saved level's model";

    // A record saved ripe keeps its crystals and pointer, without a bubble until the next ripening.
    auto again = Tree(Saved(State::ReadyToClaim, 0, kNow - TimeSpan::FromSeconds(60), kNow));
    EXPECT_TRUE(again->hasArrow);
    EXPECT_FALSE(again->clickClaim);
    EXPECT_TRUE(CrystalsShown(*again));
}

// Quit with the tree ripe and started again an hour earlier by the clock: the
// saved ripening seems to end in an hour, yet the crop is ripe. It shows its
// crystals, counts nothing down, and a tap collects at once.
TEST_F(GardenManaTreeTest, ATreeSavedRipeStaysRipeWhenTheClockIsPutBack) {
    const DateTime quit = kNow + TimeSpan::FromHours(1);
    // The saved end is 12:59:50 and the clock reads 12:00:00, so progress would be 1 - 3590/10 =
    // -358. The saved state has to decide here, not the ticks.
    auto tree = Tree(Saved(State::ReadyToClaim, 1, quit - TimeSpan::FromSeconds(20), quit - TimeSpan::FromSeconds(10)));
    tw.Step(3);
    EXPECT_EQ(tree->data.state, State::ReadyToClaim);
    EXPECT_TRUE(CrystalsShown(*tree)) << "its crystals";
    EXPECT_FALSE(tree->clickUpgrade) << "no countdown";
    EXPECT_TRUE(tree->hasArrow);
    const int crystals = PlayerData::ManaCrystals();
    tree->ClaimReward();
    EXPECT_EQ(PlayerData::ManaCrystals(), crystals + 40) << "a tap collects";
    EXPECT_EQ(tree->data.state, State::Processing);
}

TEST_F(GardenManaTreeTest, ExactCostsBuyALevelAndTheRipeningKeepsItsEnd) {
    auto tree = Tree();
    tree->ClaimReward();
    const auto end = tree->data.endProcessTick;
    auto panelBefore = Panel(*tree);
    ASSERT_TRUE(panelBefore);
    // Wood comes first and rocks second, the reverse of their order in the level table.
    EXPECT_EQ(panelBefore->buyText->text(), "<sprite=0>15 <sprite=1>10");
    EXPECT_TRUE(panelBefore->buyButtonPivot->activeSelf()) << "greyed, with no video offered";
    EXPECT_EQ(panelBefore->buyButton->color, panelBefore->disabledCol);

    garden->grid.inventory.rocks(10);
    garden->grid.inventory.wood(15);
    // Called by hand to refresh the colour without running a frame.
    panelBefore->Update();
    EXPECT_EQ(panelBefore->buyButton->color, engine::Color(1, 1, 1, 1)) << "affordable: white";
    // Three of the ten seconds: the tree is still ripening, so the tap buys instead of collecting.
    tw.AdvanceWallClock(TimeSpan::FromSeconds(3));
    tree->ClaimReward();
    EXPECT_EQ(tree->data.treeLevel, 1);
    EXPECT_EQ(garden->grid.inventory.rocks(), 0);
    EXPECT_EQ(garden->grid.inventory.wood(), 0);
    EXPECT_EQ(tree->data.endProcessTick, end) << "the running ripening keeps its end";
    EXPECT_EQ(tree->data.state, State::Processing);
    EXPECT_EQ(tree->Model()->gameObject()->name().rfind("TreeLevel1", 0), 0u);
    EXPECT_FALSE(CrystalsShown(*tree)) << "the new model's crystals wait for the ripening";
    ASSERT_TRUE(Panel(*tree));
    EXPECT_EQ(Panel(*tree)->buyText->text(), "<sprite=0>40 <sprite=1>30") << "the panel shows the next price";

    // One short of the price: nothing is bought and the stock stays.
    garden->grid.inventory.rocks(30);
    // Rocks match the price of 30 exactly and wood is one short of 40. The rocks must stay
    // untouched, so both costs are checked before either is taken.
    garden->grid.inventory.wood(39);
    tree->ClaimReward();
    EXPECT_EQ(tree->data.treeLevel, 1);
    EXPECT_EQ(garden->grid.inventory.rocks(), 30);
}

TEST_F(GardenManaTreeTest, AFullTreeShowsNoButtonsAndATapWhileItRipensDoesNothing) {
    auto tree = Tree(Saved(State::Processing, 2, kNow - TimeSpan::FromSeconds(2), kNow + TimeSpan::FromSeconds(8)));
    auto upgrade = Panel(*tree);
    ASSERT_TRUE(upgrade);
    EXPECT_FALSE(upgrade->buyButtonPivot->activeSelf());
    EXPECT_FALSE(upgrade->rvButtonPivot->activeSelf());
    // More than any price in the table, so only the lack of a next level can stop the purchase.
    garden->grid.inventory.rocks(1000);
    garden->grid.inventory.wood(1000);
    tree->ClaimReward();
    EXPECT_EQ(tree->data.treeLevel, 2);
    EXPECT_EQ(garden->grid.inventory.rocks(), 1000);
    EXPECT_EQ(tree->data.state, State::Processing);
}

TEST_F(GardenManaTreeTest, TheVideoBuysTheLevelOnlyWhenItPays) {
    ASSERT_TRUE(funnel);
    funnel->upgradeManatreeWithRV = true;
    engine::PublisherSettings settings;
    // Short enough for the video's result to arrive within the frames stepped below.
    settings.rewardedSeconds = 0.1;
    engine::Publisher::Get().Configure(settings);
    engine::Publisher::Get().Initialize();
    auto tree = Tree();
    tree->ClaimReward();
    auto upgrade = Panel(*tree);
    ASSERT_TRUE(upgrade);
    EXPECT_TRUE(upgrade->rvButtonPivot->activeSelf()) << "not affordable: the video button";
    EXPECT_FALSE(upgrade->buyButtonPivot->activeSelf());

    // Covers one showing only; the second video below pays without being scripted.
    engine::Publisher::Get().ScriptRewardedResult(false);
    tree->ClaimReward();
    // Gives the refused video time to finish, since the level would also be 0 while it was still
    // playing.
    tw.Step(30);
    EXPECT_EQ(tree->data.treeLevel, 0) << "a refused video buys nothing";
    tree->ClaimReward();
    EXPECT_TRUE(tw.StepUntil([&] { return tree->data.treeLevel == 1; }, 120));
    EXPECT_TRUE(tw.log.Contains("UpgradeRV"));
}

// Progress is 1 - remaining / total, unguarded: ripe past 1, and ripe for NaN too.
TEST_F(GardenManaTreeTest, ProgressRowsFromTheSavedTicks) {
    struct Row {
        const char* what;
        std::int64_t start, end;
        bool ripe;
    };
    // Seconds from kNow as ticks. The clock stays at kNow throughout this test, so s(0) is the
    // present tick.
    const auto s = [](double seconds) { return (kNow + TimeSpan::FromSeconds(seconds)).ticks; };
    // Worked through: half way is 1 - 5/10 = 0.5, past its end is 1 - (-1/10) = 1.1, and no span
    // at this tick is 0/0. NaN fails every comparison, so it counts as ripe only if the check asks
    // for "not at most 1" rather than "more than 1".
    const Row rows[] = {
        {"never ran (both 0): +infinity", 0, 0, true},
        {"no span at this very tick: NaN", s(0), s(0), true},
        {"no span, ended earlier: +infinity", s(-5), s(-5), true},
        {"no span, ends later: -infinity", s(5), s(5), false},
        {"half way", s(-5), s(5), false},
        {"exactly at its end: 1", s(-10), s(0), false},
        {"past its end", s(-11), s(-1), true},
    };
    for (const auto& r : rows) {
        GardenManaTree::ManaTreeData d;
        d.state = State::Processing;
        d.startProcessTick = r.start;
        d.endProcessTick = r.end;
        // One call both reports ripeness and moves the state, so the two are checked together.
        EXPECT_EQ(d.UpdateProcess(), r.ripe) << r.what << ": progress " << d.processProgress();
        EXPECT_EQ(d.state, r.ripe ? State::ReadyToClaim : State::Processing) << r.what;
    }
}

TEST_F(GardenManaTreeTest, AnUnknownSavedLevelOrADamagedRecordLoadsSafelyAndSaysSo) {
    auto tree = Tree(Saved(State::ReadyToClaim, 99, kNow, kNow));
    EXPECT_EQ(tree->data.treeLevel, 2) << "held to the last level";
    ASSERT_TRUE(tree->Model());
    EXPECT_EQ(tree->Model()->gameObject()->name().rfind("TreeLevel2", 0), 0u);
    EXPECT_TRUE(tw.log.Contains("saved tree level 99"));

    auto damaged = Tree("{\"state\": \"ripe\"");
    EXPECT_EQ(damaged->data.state, State::ReadyToClaim) << "a new tree, ripe at once";
    EXPECT_EQ(damaged->data.treeLevel, 0);
    EXPECT_TRUE(tw.log.Contains("the saved record does not read"));
    // The state is saved as a number, with 2 for ReadyToClaim; renumbering the enum would change
    // the meaning of existing saves.
    EXPECT_NE(damaged->SaveCellData().data.find("\"state\":2"), std::string::npos);

    // A state that names nothing would hold the tree still for good.
    auto unknown = Tree(Saved(static_cast<State>(7), 1, kNow, kNow + TimeSpan::FromSeconds(5)));
    EXPECT_EQ(unknown->data.state, State::Processing);
    EXPECT_EQ(tw.log.CountContaining("saved state 7 names no state"), 1) << tw.log.Dump();
    // A tenth of a second beyond the saved end, as progress of exactly 1 would not be ripe.
    tw.AdvanceWallClock(TimeSpan::FromSeconds(5.1));
    tw.Step();
    EXPECT_EQ(unknown->data.state, State::ReadyToClaim) << "it ripens again";
}

TEST_F(GardenManaTreeTest, AfterTheClockIsPutBackItWaitsNoLongerThanOneRipening) {
    auto tree = Tree();
    tree->ClaimReward();
    // The end was set to ten seconds after kNow, so by the new clock it lies 3 hours and 10
    // seconds ahead. The next frame has to bring it back to within one ripening.
    tw.SetWallClock(kNow - TimeSpan::FromHours(3));
    tw.Step();
    EXPECT_EQ(tree->data.state, State::Processing);
    EXPECT_LE(tree->data.endProcessTick - engine::DateTime::Now().ticks, TimeSpan::FromSeconds(10).ticks);
    tw.AdvanceWallClock(TimeSpan::FromSeconds(10.1));
    tw.Step();
    EXPECT_EQ(tree->data.state, State::ReadyToClaim);
}

} // namespace
