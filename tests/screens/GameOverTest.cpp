// The game-over popup and the spin of the brewed Brewling behind it, on a
// popup put together in code the way the scene lays it out.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/platform/Publisher.h"
#include "engine/render/Screen.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "framework/GameSettings.h"
#include "framework/GameState.h"
#include "framework/PlayerData.h"
#include "level/Level.h"
#include "screens/GameOverBrewlingSpin.h"
#include "screens/UI_GameOver.h"
#include "screens/UI_ManacrystalCollected.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Makes a child with a RectTransform, as UI objects need, and attaches it without keeping its
// world position.
Ref<GameObject> Child(const std::string& name, const Ref<GameObject>& parent) {
    auto go = GameObject::Create(name, std::make_unique<RectTransform>());
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

// Holds a popup that is built but closed. A test sets the result and the balance through Open,
// which activates the root, then steps past the delay and presses buttons. The level, the
// catalogue, the publisher and the player records are reached through statics, so SetUp fills them
// and TearDown clears them for the next test.
class GameOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerData::ResetCachedRecords();
        GameState::didWinLevel = true;
        catalogue.emplace([](LevelAssets& a) {
            auto& funnel = testing_support::UseFunnel(a, testing_support::FunnelEntries(2));
            // The doubling button is offered only if the funnel allows it, so the flag has to be
            // set before the popup opens.
            funnel.doubleCrystalsOnGameOverRV = true;
            for (const char* n : {"Frog", "Ruby", "Horn"}) {
                auto ingredient = testing_support::AddIngredient(a, n);
                // The icon's name is derived from the ingredient's, for example "icon_Ruby", so a
                // test can tell which sprite an icon received.
                ingredient->icon = Sprite::Create(nullptr, {1, 1}, Rect(0, 0, 1, 1), std::string("icon_") + n);
            }
        });
        PublisherSettings ads;
        ads.rewardedSeconds = 0; // the result comes within the show call
        // The settings go in before Initialize, so the publisher starts with the zero-length
        // rewarded video.
        Publisher::Get().Configure(ads);
        Publisher::Get().Initialize();

        auto levelObject = GameObject::Create("Level");
        Level::current = levelObject->AddComponent<Level>();
        auto stand = GameObject::Create("PrizeAnim");
        stand->transform()->SetParent(levelObject->transform());
        Level::current->prizeAnim = stand->AddComponent<Animator>();

        root = GameObject::Create("GameOver", std::make_unique<RectTransform>());
        // The root stays inactive while the fields are filled in; activating it is what opens the
        // popup.
        root->SetActive(false);
        popup = root->AddComponent<UI_GameOver>();
        popup->bg = Child("Bg", root);
        popup->winPivot = Child("WinPivot", root);
        popup->losePivot = Child("LosePivot", root);
        popup->brewlingName = Child("Name", root)->AddComponent<Text>();
        popup->brewlingTribe = Child("Tribe", root)->AddComponent<Text>();
        auto button = [&](const char* name) {
            auto go = Child(name, popup->winPivot);
            go->AddComponent<Image>();
            return go->AddComponent<Button>();
        };
        popup->nextButton = button("Next");
        popup->crystals2XRVButton = button("Double");
        // As the scene binds them.
        popup->nextButton->onClick.AddListener([p = popup] { p->ClickedNextLevel(); });
        popup->crystals2XRVButton->onClick.AddListener([p = popup] { p->ClickedDoubleCrystals(); });
        popup->manaCrystals = Child("ManaCrystals", root);
        popup->manaCrystals->SetActive(false);
        counterText = popup->manaCrystals->AddComponent<Text>();
        counter = popup->manaCrystals->AddComponent<UI_ManacrystalCollected>();
        counter->text = counterText;
        popup->manaCrystals->SetActive(true);
        popup->gemPfx = Child("GemPfx", root)->AddComponent<ParticleSystem>();
        auto icons = Child("Icons", popup->winPivot);
        popup->ingredientIconTemplate = Child("Icon", icons)->AddComponent<Image>();
    }
    // Drops the references to the scene objects first, then ends the catalogue override and resets
    // the publisher, the cached records and the save store, so nothing from one test reaches the
    // next.
    void TearDown() override {
        root.Reset();
        Level::current.Reset();
        catalogue.reset();
        Publisher::Get().Reset();
        PlayerData::ResetCachedRecords();
        SaveStore::Close();
    }
    // Saves a Brewling with the given ingredients and returns its id, which Open hands to the
    // level as the one just brewed.
    int Brew(std::vector<std::string> ingredients) {
        PlayerData::SavedBrewling b;
        b.firstName = "Pip";
        b.name = "Ruby Toad";
        b.ingredients = std::move(ingredients);
        return PlayerData::SaveBrewling(b);
    }
    // The popup opened after a level that paid its 10 and saved that Brewling.
    void Open(int brewlingId, int balance = 110) {
        // The id and the balance must be set before the root is activated, because the popup takes
        // them up when it opens. The default balance of 110 already includes the level's 10.
        Level::current->savedBrewlingId = brewlingId;
        PlayerData::SetManaCrystals(balance);
        root->SetActive(true);
    }
    // Opened, and past the wait before its layout shows.
    void OpenAndReveal(int brewlingId) {
        Open(brewlingId);
        Seconds(GameSettings::InGame().delayBeforeWinUI + 0.1f);
    }
    // Counts 60 steps to a second and drops any fraction of a frame, so a wait can end slightly
    // short; callers leave 0.1 s of margin.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i)
            tw.Step();
    }
    // A crystal reaching the counter; the first starts its count.
    void CrystalLands() {
        // Calls the collision handler directly with the gem effect's object, so no particle has to
        // fly. The second that follows lets the count run to its end.
        counter->OnParticleCollision(*popup->gemPfx->gameObject());
        Seconds(1);
    }

    // Declared first, so it is built before the references below and destroyed after them.
    testing_support::TestWorld tw;
    // Optional, so that the override can begin in SetUp and end in TearDown instead of lasting as
    // long as the fixture.
    std::optional<testing_support::CatalogueOverride<LevelAssets>> catalogue;
    Ref<GameObject> root;
    Ref<UI_GameOver> popup;
    Ref<Text> counterText;
    Ref<UI_ManacrystalCollected> counter;
};

TEST_F(GameOverTest, TheBalanceBeforeTheRewardCountsUpAfterNextAndTheButtonsStayDead) {
    OpenAndReveal(Brew({"Frog", "Ruby"}));
    // The 10 is already in the balance of 110, yet the counter starts at 110 - 10 = 100 so that
    // the reward can be seen to arrive.
    EXPECT_EQ(counterText->text(), "<sprite=0>100");
    EXPECT_TRUE(popup->crystals2XRVButton->gameObject()->activeSelf()) << "the funnel allows doubling";
    EXPECT_TRUE(popup->crystals2XRVButton->interactable()) << "a video is ready";

    popup->nextButton->Press();
    EXPECT_FALSE(popup->nextButton->interactable());
    EXPECT_FALSE(popup->crystals2XRVButton->interactable());
    EXPECT_TRUE(popup->gemPfx->gameObject()->activeSelf());
    tw.Step();
    EXPECT_FALSE(popup->crystals2XRVButton->interactable()) << "the frame step keeps it off, video or not";
    CrystalLands();
    EXPECT_EQ(counterText->text(), "<sprite=0>110");
    // A press that still arrives pays nothing and starts nothing.
    popup->ClickedDoubleCrystals();
    // The handlers are called directly, going round the buttons' disabled state, so the popup
    // itself has to ignore a late call.
    popup->ClickedNextLevel();
    EXPECT_EQ(PlayerData::ManaCrystals(), 110);
    EXPECT_EQ(Publisher::Get().counts().rewardedVideos, 0);
}

TEST_F(GameOverTest, AWatchedDoublingPaysOnceAndCountsUpFromTheOldBalance) {
    OpenAndReveal(Brew({"Frog"}));
    // The scripted result decides how the next video ends; false stands for one closed before its
    // reward. The popup must then stay usable for another try.
    Publisher::Get().ScriptRewardedResult(false);
    popup->crystals2XRVButton->Press();
    EXPECT_EQ(PlayerData::ManaCrystals(), 110) << "a video closed early pays nothing";
    EXPECT_TRUE(popup->nextButton->interactable());

    Publisher::Get().ScriptRewardedResult(true);
    tw.Step();
    popup->crystals2XRVButton->Press();
    EXPECT_EQ(PlayerData::ManaCrystals(), 120);
    // The reward grows from 10 to 20 along with the balance, so the count still starts from the
    // old balance: 120 - 20 = 100.
    EXPECT_EQ(popup->reward, 20);
    EXPECT_FALSE(popup->nextButton->interactable()) << "the doubling went on to next by itself";
    tw.Step();
    EXPECT_FALSE(popup->crystals2XRVButton->interactable());
    popup->crystals2XRVButton->Press();
    EXPECT_EQ(PlayerData::ManaCrystals(), 120) << "paid once";
    CrystalLands();
    EXPECT_EQ(counterText->text(), "<sprite=0>120");
}

// A doubling that would pass the largest balance stops there, rather than
// wrap round to a debt.
TEST_F(GameOverTest, ADoublingStopsAtTheLargestBalance) {
    constexpr int top = std::numeric_limits<int>::max();
    // The balance is 5 below the largest int and the doubling adds 10, so a plain addition would
    // overflow.
    Open(Brew({"Frog"}), top - 5);
    Seconds(GameSettings::InGame().delayBeforeWinUI + 0.1f);
    Publisher::Get().ScriptRewardedResult(true);
    popup->crystals2XRVButton->Press();
    EXPECT_EQ(PlayerData::ManaCrystals(), top);
}

TEST_F(GameOverTest, TheRevealWaitsItsDelayAndShowsTheLayoutOfTheResult) {
    const int id = Brew({"Frog"});
    for (bool won : {true, false}) {
        GameState::didWinLevel = won;
        const float delay = won ? GameSettings::InGame().delayBeforeWinUI : GameSettings::InGame().delayBeforeUI;
        // Guards the wait of delay - 0.1 below, which would otherwise take no steps and prove
        // nothing.
        ASSERT_GT(delay, 0.1f);
        Open(id);
        tw.Step();
        EXPECT_FALSE(popup->bg->activeSelf()) << won;
        EXPECT_FALSE(popup->winPivot->activeSelf()) << won;
        // With the one frame already stepped this is still short of the delay, as a frame is far
        // less than 0.1 s; the next 0.2 s carries it past.
        Seconds(delay - 0.1f);
        EXPECT_FALSE(popup->bg->activeSelf()) << won << " still waiting";
        Seconds(0.2f);
        EXPECT_TRUE(popup->bg->activeSelf()) << won;
        EXPECT_EQ(popup->winPivot->activeSelf(), won);
        EXPECT_EQ(popup->losePivot->activeSelf(), !won);
        // Closing the popup lets the second pass open it afresh with the other result.
        root->SetActive(false);
    }
}

TEST_F(GameOverTest, NamesAndIconsAreThoseOfTheNewBrewlingAndRebuiltOnEveryOpening) {
    Open(Brew({"Frog", "Ruby", "Horn"}));
    tw.Step();
    EXPECT_EQ(popup->brewlingName->text(), "Pip");
    EXPECT_EQ(popup->brewlingTribe->text(), "Ruby Toad");
    ASSERT_EQ(popup->ingredientIcons.size(), 3u);
    EXPECT_EQ(popup->ingredientIcons[1]->gameObject()->name(), "Ruby");
    EXPECT_EQ(popup->ingredientIcons[1]->sprite->name(), "icon_Ruby");
    EXPECT_FALSE(popup->ingredientIconTemplate->gameObject()->activeSelf());
    // Kept to show later that reopening destroys the old icon objects: a reference to a destroyed
    // object tests as false.
    auto first = popup->ingredientIcons[0];
    root->SetActive(false);

    // A missing ingredient is left out with one line; a level that saved nothing names nobody.
    const int odd = Brew({"Frog", "Gone"});
    // "Gone" is not in the catalogue, so one icon is left, the one for Frog.
    Open(odd);
    tw.Step();
    EXPECT_FALSE(first) << "the earlier icons are gone";
    ASSERT_EQ(popup->ingredientIcons.size(), 1u);
    EXPECT_EQ(tw.log.CountContaining("\"Gone\""), 1) << tw.log.Dump();
    root->SetActive(false);
    // An id of -1 means that no Brewling was saved, so the texts and icons of the previous opening
    // must be cleared and not left standing.
    Open(-1);
    tw.Step();
    EXPECT_EQ(popup->brewlingName->text(), "");
    EXPECT_TRUE(popup->ingredientIcons.empty());
}

TEST_F(GameOverTest, RetryStepsTheLevelBackButNeverBelowTheFirst) {
    // From level 1 a retry goes back to 0; from 0 it stays there, where a plain decrement would
    // give -1.
    for (auto [selected, expected] : {std::pair{1, 0}, std::pair{0, 0}}) {
        PlayerData::SetSelectedLevelIdx(selected);
        popup->ClickedRetry();
        EXPECT_EQ(PlayerData::SelectedLevelIdx(), expected) << selected;
    }
}

TEST(GameOverBrewlingSpinTest, ADragAsksForDegreesAndTheStandCoversHalfTheRestEachFrame) {
    testing_support::TestWorld tw;
    auto levelObject = GameObject::Create("Level");
    // This test does not use the fixture, so it sets the current level itself and has to clear it
    // again at the end.
    Level::current = levelObject->AddComponent<Level>();
    Level::current->prizeAnim = GameObject::Create("PrizeAnim")->AddComponent<Animator>();
    auto spin = GameObject::Create("Spin", std::make_unique<RectTransform>())->AddComponent<GameOverBrewlingSpin>();
    PointerEventData drag;
    // A drag as long as the screen is high asks for 10 degrees, which ties the turn to the share
    // of the screen covered and not to a number of pixels.
    drag.delta = {static_cast<float>(Screen::height()), 0};
    spin->OnDrag(drag);
    EXPECT_FLOAT_EQ(spin->wantedRotation, 10.0f);
    tw.Step();
    // Each frame covers half of what is left: from 0 towards 10 gives 5, then 5 + 2.5 = 7.5.
    EXPECT_FLOAT_EQ(spin->rotation, 5.0f);
    tw.Step();
    EXPECT_FLOAT_EQ(spin->rotation, 7.5f);
    const Vector3 forward = Rotate(Level::current->prizeAnim->transform()->rotation(), Vector3(0, 0, 1));
    // A turn about the vertical axis moves the forward vector sideways by the sine of the angle,
    // about 0.13 at 7.5 degrees, and leaves its height at 0.
    EXPECT_NEAR(forward.x, std::sin(7.5f * kDeg2Rad), 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    Level::current.Reset();
}

} // namespace
