// Buried chests from digging to the reward, and the chest reward popup's queue
// with the way each of its buttons closes it.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/storage/DurableWrites.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/input/Input.h"
#include "tests/garden/GardenTreasureSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "garden/GardenUIScaler.h"

using namespace treasure_test;

namespace {

class GardenTreasureTest : public TreasureFixture {
protected:
    void SetUp() override { Build(); }
    bool LabelOn(const Ref<GardenBuriedTreasure>& chest) { return static_cast<bool>(chest->clickArrow); }
    std::string ChestModel(const Ref<GardenBuriedTreasure>& chest) {
        return chest->chestObj ? chest->chestObj->name() : std::string("none");
    }
};

TEST_F(GardenTreasureTest, ADugChestWithLootLeftUnlocksQueuesAndShowsTheFirstLockedIngredient) {
    garden->AddBuriedTreasurePOI({2, 2}, true);
    auto chest = ChestAt({2, 2});
    ASSERT_TRUE(chest);
    EXPECT_TRUE(chest->baseData().isReadyToExecute);
    EXPECT_EQ(chest->baseData().executeDuration, 2.0f);
    EXPECT_NE(ChestModel(chest).find("ChestBuried"), std::string::npos);
    EXPECT_FALSE(LabelOn(chest));

    chest->ExecuteComplete(nullptr);
    EXPECT_TRUE(chest->data.isReadyForClaiming);
    EXPECT_EQ(ChestModel(chest).rfind("Chest", 0), 0u);
    EXPECT_EQ(ChestModel(chest).find("Buried"), std::string::npos);
    ASSERT_TRUE(LabelOn(chest));
    EXPECT_EQ(chest->clickArrow->GetComponent<ArrowObject>()->title->text(), "TAP TO REVEAL");

    const int crystals = PlayerData::ManaCrystals();
    chest->TapAction();
    tw.Step();
    EXPECT_TRUE(PlayerData::IsIngredientUnlocked("Loot0"));
    EXPECT_FALSE(PlayerData::IsIngredientUnlocked("Loot1"));
    EXPECT_TRUE(tw.log.Contains("Show Unlock: Loot0"));
    EXPECT_EQ(PlayerData::ManaCrystals(), crystals);
    EXPECT_EQ(garden->grid.GetCell(2, 2)->cellType, CellType::Empty);
    EXPECT_FALSE(garden->GetGardenPOI({2, 2}));

    ASSERT_TRUE(popup->gameObject()->activeSelf());
    ASSERT_EQ(popup->unlockPrize.size(), 1u);
    EXPECT_EQ(popup->unlockPrize[0].name, "Loot0");
    EXPECT_FALSE(popup->collectButton->activeSelf()) << "the buttons wait for the prizes";
    Reveal();
    ASSERT_EQ(popup->rewardPivots[0]->childCount(), 1);
    auto prize = popup->rewardPivots[0]->GetChild(0)->gameObject();
    EXPECT_EQ(prize->layer(), 5);
    EXPECT_TRUE(popup->collectButton->activeSelf());
    EXPECT_TRUE(popup->mainMenuButton->activeSelf());
    EXPECT_TRUE(popup->rarity->activeSelf());
    EXPECT_TRUE(popup->rarity->transform()->GetChild(0)->gameObject()->activeSelf()) << "a common prize";
}

TEST_F(GardenTreasureTest, AChestWithNoLootLeftPaysTenCrystalsAndSaysSo) {
    for (auto& i : loot) PlayerData::UnlockIngredient(i->gameObject()->name(), false, -1);
    auto chest = DugChest({3, 3});
    const int crystals = PlayerData::ManaCrystals();
    chest->TapAction();
    EXPECT_EQ(PlayerData::ManaCrystals(), crystals + 10);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    auto texts = garden->GetComponentsInChildren<FloatingText>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text->text(), "<sprite=2>10");
}

TEST_F(GardenTreasureTest, AVideoChestPaysAHundredOnlyWhenTheVideoIsWatched) {
    struct Case {
        bool watched;
        int paid;
        bool stays;
    };
    for (const Case& k : {Case{false, 0, true}, Case{true, 100, false}}) {
        SCOPED_TRACE(k.watched ? "watched" : "skipped");
        auto chest = DugChest({4, 4}, true);
        EXPECT_NE(ChestModel(chest).find("ChestRV"), std::string::npos);
        const int crystals = PlayerData::ManaCrystals();
        engine::Publisher::Get().ScriptRewardedResult(k.watched);
        chest->TapAction();
        tw.Step(3);
        EXPECT_EQ(PlayerData::ManaCrystals(), crystals + k.paid);
        EXPECT_EQ(static_cast<bool>(garden->GetGardenPOI({4, 4})), k.stays);
        EXPECT_FALSE(popup->gameObject()->activeSelf()) << "crystals, not the popup";
        EXPECT_FALSE(PlayerData::IsIngredientUnlocked("Loot0"));
        if (k.stays) garden->RemoveGardenPOI({4, 4});
        tw.Step();
    }
}

// A watched video chest's crystals rise two and a half times the size of a
// plain reward, and stay so while the player zooms out and back in during
// their rise: the zoom resizes them as it does every garden label.
TEST_F(GardenTreasureTest, AVideoChestsEnlargedRewardKeepsItsSizeThroughAZoom) {
    floatText->AddComponent<GardenUIScaler>(); // as on the game's own reward text
    // The garden reads the zoom only with a camera to look through.
    auto camObject = engine::GameObject::Create("GardenCamera");
    garden->cam = camObject->AddComponent<engine::Camera>();
    garden->currentZoom = 18.0f;
    garden->wantedCamOffset = garden->camOffset = glm::normalize(engine::Vector3(0, 1, -1)) * 18.0f;
    tw.Step(2);
    const engine::Vector3 own = floatText->transform()->localScale();
    // The size of a reward label at the zoom shown now.
    const auto atZoom = [&] { return own.x * (2.0f * garden->currentZoomNormalized() + 0.5f); };

    auto chest = DugChest({4, 4}, true);
    engine::Publisher::Get().ScriptRewardedResult(true);
    chest->TapAction();
    tw.Step(3);
    auto texts = garden->GetComponentsInChildren<FloatingText>();
    ASSERT_EQ(texts.size(), 1u);
    Ref<FloatingText> reward = texts[0];
    EXPECT_NEAR(reward->transform()->localScale().x, 2.5f * atZoom(), 1e-3f) << "before the zoom";
    for (float zoom : {GardenController::kMaxZoom, GardenController::kMinZoom}) {
        const float before = atZoom();
        garden->currentZoom = zoom;
        tw.Step(20);
        ASSERT_TRUE(reward) << "zoom " << zoom << ": still rising";
        ASSERT_GT(std::abs(atZoom() - before), 0.1f) << "zoom " << zoom << ": the labels were resized";
        EXPECT_NEAR(reward->transform()->localScale().x, 2.5f * atZoom(), 1e-3f) << "zoom " << zoom;
    }
}

// A watched video chest's crystals and the chest gone reach the file in the
// claim's one write. Were they written apart, a game killed between the two
// would find the chest still there after the crystals, and pay it again: the
// claim is killed before each of its writes, and then played to its end.
TEST_F(GardenTreasureTest, AWatchedVideoChestCommitsItsCrystalsWithTheChestGoneInOneWrite) {
    auto chest = DugChest({4, 4}, true);
    PlayerData::SetManaCrystals(30);
    GardenController::SaveWorldOnShow();
    struct OnDisk {
        int crystals;
        bool chest;
    };
    // The file as a game killed now would leave it: nothing waits in memory, and the game's own
    // store lets go of the file while it is read.
    const auto onDisk = [&] {
        EXPECT_EQ(engine::SaveStore::Instance().pendingCount(), 0u) << "nothing waits to be written";
        engine::SaveStore::Close();
        engine::KeyValueStore file;
        EXPECT_TRUE(file.Open(tw.dataPath() + "/" + engine::SaveStore::fileName));
        auto world = GardenGrid::FromJson(file.GetString("PlayerData:gardenGrid"));
        EXPECT_TRUE(world) << "a saved world";
        return OnDisk{file.GetInt("PlayerData:manaCrystals", -1),
                      world && world->GetCell(4, 4)->cellType == CellType::BuriedTreasure};
    };
    ASSERT_EQ(onDisk().crystals, 30);
    ASSERT_TRUE(onDisk().chest) << "the dug chest saved before the claim";

    // The claim played in a child killed just before its first and its second write: the file it
    // leaves pays the chest exactly when the chest is gone from it.
    namespace fs = std::filesystem;
    const fs::path data(tw.dataPath()), prepared = data / "prepared";
    fs::create_directories(prepared);
    const auto storeFiles = [](const fs::path& folder) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind(engine::SaveStore::fileName, 0) == 0) files.push_back(e.path());
        return files;
    };
    for (const auto& f : storeFiles(data)) fs::copy_file(f, prepared / f.filename());
    const auto restore = [&] {
        engine::SaveStore::Close();
        for (const auto& f : storeFiles(data)) fs::remove(f);
        for (const auto& f : storeFiles(prepared)) fs::copy_file(f, data / f.filename());
    };
    for (long n : {1L, 2L}) {
        SCOPED_TRACE("killed before write " + std::to_string(n));
        restore();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            engine::DurableWrites::KillBefore(n);
            engine::Publisher::Get().ScriptRewardedResult(true);
            chest->TapAction();
            tw.Step(3);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const OnDisk left = onDisk();
        EXPECT_EQ(left.crystals, left.chest ? 30 : 130) << (left.chest ? "the chest still there" : "the chest gone");
    }
    restore();

    engine::Publisher::Get().ScriptRewardedResult(true);
    const long before = engine::DurableWrites::count();
    chest->TapAction();
    tw.Step(3);
    ASSERT_EQ(PlayerData::ManaCrystals(), 130) << "the video paid";
    EXPECT_EQ(engine::DurableWrites::count() - before, 1) << "one commit for the claim";
    EXPECT_EQ(onDisk().crystals, 130);
    EXPECT_FALSE(onDisk().chest) << "the paid chest is gone from the file with its crystals";
}

// A chest's crystals stop at the largest balance there is rather than wrap
// round to a debt.
TEST_F(GardenTreasureTest, AChestsCrystalsStopAtTheLargestBalance) {
    for (auto& i : loot) PlayerData::UnlockIngredient(i->gameObject()->name(), false, -1);
    for (bool rv : {false, true}) {
        SCOPED_TRACE(rv ? "a video chest" : "a chest with no loot left");
        auto chest = DugChest({5, 5}, rv);
        PlayerData::SetManaCrystals(std::numeric_limits<int>::max() - 5);
        engine::Publisher::Get().ScriptRewardedResult(true);
        chest->TapAction();
        tw.Step(3);
        EXPECT_EQ(PlayerData::ManaCrystals(), std::numeric_limits<int>::max());
        EXPECT_FALSE(garden->GetGardenPOI({5, 5})) << "paid and gone";
        tw.Step();
    }
}

TEST_F(GardenTreasureTest, ADamagedOrReloadedChestShowsWhatItsRecordSays) {
    DugChest({1, 1});
    // Reloaded: the open model, the pointer and the label again.
    garden->SaveEverything(GardenSaveMode::WithCaller);
    garden->SetupGridObjs();
    auto chest = ChestAt({1, 1});
    ASSERT_TRUE(chest);
    EXPECT_TRUE(chest->data.isReadyForClaiming);
    EXPECT_EQ(ChestModel(chest).find("Buried"), std::string::npos);
    EXPECT_TRUE(LabelOn(chest));
    EXPECT_TRUE(chest->hasArrow);
    tw.Step();

    garden->grid.GetCell(1, 1)->data = "{not json";
    garden->SetupGridObjs();
    chest = ChestAt({1, 1});
    ASSERT_TRUE(chest);
    EXPECT_TRUE(tw.log.Contains("GardenBuriedTreasure at (1, 1)"));
    EXPECT_FALSE(chest->data.isReadyForClaiming);
    EXPECT_NE(ChestModel(chest).find("ChestBuried"), std::string::npos);
    EXPECT_FALSE(LabelOn(chest));
}

class GardenTreasureWithoutOpenModelTest : public GardenTreasureTest {
protected:
    void SetUp() override {
        withOpenChestModel = false;
        Build();
    }
};

TEST_F(GardenTreasureWithoutOpenModelTest, ADugChestKeepsItsBuriedModelAndNoLabelButStillOpens) {
    auto chest = DugChest({2, 5});
    EXPECT_TRUE(chest->data.isReadyForClaiming);
    EXPECT_NE(ChestModel(chest).find("ChestBuried"), std::string::npos);
    EXPECT_FALSE(LabelOn(chest));
    // A reload takes the same guard, not a copy of the missing model.
    garden->SaveEverything(GardenSaveMode::WithCaller);
    garden->SetupGridObjs();
    chest = ChestAt({2, 5});
    ASSERT_TRUE(chest);
    EXPECT_NE(ChestModel(chest).find("ChestBuried"), std::string::npos);
    EXPECT_FALSE(LabelOn(chest));
    chest->TapAction();
    EXPECT_TRUE(popup->gameObject()->activeSelf());
}

// ---------------------------------------------------------------- the popup's queue

class ChestPopupTest : public TreasureFixture {
protected:
    int mainSteps = 0;
    void SetUp() override {}
    void Queue(const std::string& name) { popup->QueueReward({{name}}, {}, 0); }
    bool RateUsShown() const { return rateUs->activeSelf(); }
};

TEST_F(ChestPopupTest, RewardsWaitTheirTurnAndTheCloseFollowUpRunsAfterTheLast) {
    struct Case {
        const char* name;
        bool interstitial;
        bool ramHorns;
        bool mainMenu;
    };
    const Case cases[] = {
        {"collect", false, false, false},
        {"collect after the interstitial", true, false, false},
        {"main menu", false, false, true},
        {"main menu after the interstitial", true, false, true},
        {"ram horns collect", true, true, false},
        {"ram horns main menu", true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        chestInterstitial = k.interstitial;
        Build();
        if (k.ramHorns) loot[1]->prizeContribution.featureId.theme = PrizeFeatureTheme::RamHorns;
        auto gardenObject = garden->gameObject();
        Queue("Loot0");
        ASSERT_TRUE(popup->gameObject()->activeSelf());
        Queue("Loot1");
        EXPECT_EQ(popup->queuedRewards.size(), 1u) << "the second waits while the first is on show";
        EXPECT_EQ(popup->showRateUs, k.ramHorns) << "the newer reward's rule decides";
        ASSERT_EQ(popup->unlockPrize[0].name, "Loot0");
        Reveal();

        const int interstitials = engine::Publisher::Get().counts().interstitials;
        if (k.mainMenu)
            popup->MainMenu();
        else
            popup->ClickedCollect();
        tw.StepUntil([&] { return !engine::Publisher::Get().isShowingAd(); }, 200);
        tw.Step(2);
        EXPECT_EQ(engine::Publisher::Get().counts().interstitials,
                  interstitials + (k.interstitial && !k.ramHorns ? 1 : 0));
        ASSERT_TRUE(popup->gameObject()->activeSelf()) << "the queued reward opens when the close completes";
        EXPECT_EQ(popup->unlockPrize[0].name, "Loot1");
        EXPECT_TRUE(popup->queuedRewards.empty());
        EXPECT_FALSE(RateUsShown()) << "nothing follows before the last reward";
        EXPECT_TRUE(gardenObject->activeSelf() || !k.mainMenu) << "the main screen waits too";
        Reveal();

        popup->ClickedCollect();
        tw.StepUntil([&] { return !engine::Publisher::Get().isShowingAd(); }, 200);
        tw.Step(2);
        EXPECT_FALSE(popup->gameObject()->activeSelf());
        EXPECT_EQ(RateUsShown(), k.ramHorns);
        if (k.mainMenu) {
            EXPECT_FALSE(gardenObject->activeSelf()) << "the main-menu step ran at the end";
        }
        TearDown();
        engine::Destroy(garden->gameObject());
        popup->gameObject()->SetActive(false);
        rateUs->SetActive(false);
        chestModels.clear();
        gemModels.clear();
        loot.clear();
        PlayerData::SetDidRate(false);
    }
}

TEST_F(ChestPopupTest, AnEmptyPrizeIsNeverQueued) {
    Build();
    popup->QueueReward({}, {}, 0);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_TRUE(popup->queuedRewards.empty());
}

} // namespace

TEST_F(ChestPopupTest, MainMenuLeavesTheGardenHoldingNothingOfTheFinger) {
    // A finger on the ground when the popup's Main menu takes the garden away:
    // the garden is left as its Back leaves it, so its next visit does not
    // start inside that old gesture.
    Build();
    // The garden reads the finger only with a camera to look through.
    auto camObject = engine::GameObject::Create("GardenCamera");
    garden->cam = camObject->AddComponent<engine::Camera>();
    tw.Step(40); // past the quiet time after the garden's first focus
    const engine::Vector2 at(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f);
    engine::Input::QueueMouseButton(0, false, at);
    tw.Step();
    engine::Input::QueueMouseButton(0, true, at);
    tw.Step();
    engine::Input::QueueMouseMove(at + engine::Vector2(0, 80));
    tw.Step(2);
    ASSERT_EQ(garden->inputState, GardenController::InputState::Drag) << "the finger pans the garden";
    Queue("Loot0");
    Reveal();
    popup->MainMenu();
    tw.StepUntil([&] { return !engine::Publisher::Get().isShowingAd(); }, 200);
    tw.Step(2);
    EXPECT_FALSE(garden->gameObject()->activeSelf());
    EXPECT_EQ(garden->inputState, GardenController::InputState::None);
    engine::Input::QueueMouseButton(0, false, at);
    tw.Step();
}
