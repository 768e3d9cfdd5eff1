/*
 * Tests the main panel, the level list, the settings popup and the rating popup on a screen
 * controller filled by hand. A test adds the panels or popups it needs, sets the player data,
 * level or publisher state they depend on, and only then opens them through CanvasController,
 * because the screens read that state when they open. Tables of cases start a fresh world for a
 * case where old state would disturb the next one. The rating tests also follow the time scale,
 * which the popup and an advert can each hold at zero.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"
#include "engine/platform/Network.h"
#include "engine/platform/Publisher.h"
#include "engine/serial/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/SoundManager.h"
#include "framework/TimeScaleHold.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/LevelTypes.h"
#include "screens/CanvasController.h"
#include "screens/ScreensTypes.h"
#include "screens/UI_LevelElement.h"
#include "screens/UI_LevelSelect.h"
#include "screens/UI_Main.h"
#include "screens/UI_RateUs.h"
#include "screens/UI_Settings.h"
#include "tests/screens/ScreenAnimatorFixture.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
// At 0.02 s per frame the 0.1 s clip takes about 5 frames, so the limits of 30 frames used below
// leave ample room for an animation to end.
constexpr float kStep = 0.02f;
constexpr float kClip = 0.1f;

std::shared_ptr<AnimatorController> ScreenAnimator() {
    return TestScreenAnimator(kClip);
}

class MenuScreensTest : public ::testing::Test {
protected:
    // Fresh is virtual, so a derived fixture gets its own preparation both here and when a test
    // calls Fresh again for the next case.
    void SetUp() override { Fresh(); }
    void TearDown() override { Forget(); }

    // A new world with an empty screen controller (one per case of a table).
    virtual void Fresh() {
        Forget();
        // The world has to exist before the first GameObject is created, and the old one must be
        // gone by then, which is why Forget runs first.
        tw.emplace(kStep);
        RegisterScreensTypes();
        auto root = GameObject::Create("Canvas");
        controller = root->AddComponent<CanvasController>();
    }
    // Level::current and the cached records are static and would outlive the world. They are let
    // go before the world is destroyed, so that no reference into it remains for the next case.
    void Forget() {
        Level::current = {};
        PlayerData::ResetCachedRecords();
        SaveStore::Close();
        tw.reset();
    }

    // The name has to match the enum value passed to CanvasController::Open. The position in the
    // list doesn't count: Main is the first panel in some tests and the second in another.
    template <typename T> Ref<T> AddPanel(const std::string& name, bool animated = false) {
        return Add<T>(controller->panels, name, animated);
    }
    template <typename T> Ref<T> AddPopup(const std::string& name) {
        return Add<T>(controller->popups, name, false);
    }

    // Despite its name the new object has no parent. Its active flag is therefore independent of
    // the panel that refers to it.
    static Ref<GameObject> Child(const std::string& name, bool active = true) {
        auto go = GameObject::Create(name);
        go->SetActive(active);
        return go;
    }

    // Optional so that Fresh can destroy the world and build a new one in the middle of a test.
    std::optional<testing_support::TestWorld> tw;
    Ref<CanvasController> controller;

private:
    template <typename T>
    Ref<T> Add(std::vector<Ref<GameObject>>& list, const std::string& name, bool animated) {
        // The element starts hidden, as the controller is the one to show it. With an Animator it
        // needs some frames to open and close; without one it does so at once, which the rating
        // tests rely on when they check right after a call without stepping.
        auto go = GameObject::Create(name);
        go->SetActive(false);
        if (animated) go->AddComponent<Animator>(ScreenAnimator());
        auto element = go->AddComponent<T>();
        list.push_back(go);
        return element;
    }
};

// Two rules are tested together. The buttons appear when the selected level is past the first or a
// brewed species is on record; the tag appears when at least one saved set has not been shown yet.
TEST_F(MenuScreensTest, MainPanelShowsGardenAndBookOnceALevelIsWonWithTheNewTagForAnUnseenSet) {
    struct Case {
        const char* what;
        int levelIdx;
        std::vector<std::vector<std::string>> brewlings;
        std::vector<std::vector<std::string>> shown;
        bool buttons, newTag;
        // A level was won: its species is among the brewed ones.
        bool won = false;
    };
    // Sets are compared in their order, so {"Ember", "Moss"} is new even after {"Moss", "Ember"}
    // was shown. The first case has a saved Brewling but still no buttons, because only a recorded
    // brewed combination counts as a win.
    const std::vector<Case> cases = {
        {"first level", 0, {{"Moss", "Ember"}}, {}, false, false},
        {"no Brewlings", 3, {}, {}, true, false},
        {"all seen", 3, {{"Moss", "Ember"}}, {{"Moss", "Ember"}}, true, false},
        {"second unseen", 3, {{"Moss", "Ember"}, {"Moss", "Frost"}}, {{"Moss", "Ember"}}, true, true},
        {"same set other order", 3, {{"Ember", "Moss"}}, {{"Moss", "Ember"}}, true, true},
        // The order wraps after the last level, and the level list can pick the first again.
        {"first level again after a win", 0, {{"Moss", "Ember"}}, {}, true, true, true},
    };
    for (const Case& c : cases) {
        Fresh();
        auto main = AddPanel<UI_Main>("Main");
        main->gardenButton = Child("Garden");
        // Starts in the opposite state of the expected one, as does the tag below, so the check
        // can pass only if the panel really sets it.
        main->beastiaryButton = Child("Beastiary", !c.buttons);
        main->beastiaryNewTag = Child("NewTag", !c.newTag);
        PlayerData::SetSelectedLevelIdx(c.levelIdx);
        for (const auto& set : c.brewlings) {
            PlayerData::SavedBrewling b;
            b.ingredients = set;
            PlayerData::GetSavedBrewlings().brewlings.push_back(b);
        }
        for (const auto& set : c.shown)
            PlayerData::ShowAsNewInBeastiary(set);
        if (c.won) PlayerData::CreatedBrewlingCombination(c.brewlings.front(), 0);

        CanvasController::Open(CanvasController::Panels::Main);
        EXPECT_EQ(main->gardenButton->activeSelf(), c.buttons) << c.what;
        EXPECT_EQ(main->beastiaryButton->activeSelf(), c.buttons) << c.what;
        // The tag is not compared while the buttons are hidden, so the false in the first case
        // only fills the table.
        if (c.buttons) {
            EXPECT_EQ(main->beastiaryNewTag->activeSelf(), c.newTag) << c.what;
        }
    }
}

// The reward needs both conditions: the current level lends the cauldron for a time, and the
// unlock for the selected level 5 has not been stored yet.
TEST_F(MenuScreensTest, MainPanelOpensTheCauldronRewardOnlyForATemporaryUnlockNotYetGiven) {
    struct Case {
        bool tempUnlock, alreadyGiven, opens;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
        Fresh();
        AddPanel<UI_Main>("Main");
        auto reward = AddPopup<UI_Popup>("CauldronReward");
        PlayerData::SetSelectedLevelIdx(5);
        if (c.alreadyGiven) PlayerData::UnlockCauldronLevel(5);
        PlayerData::UnlockCauldronLevel(2); // another level's reward says nothing about this one
        auto levelObject = GameObject::Create("Level");
        // Kept inactive so that the level serves only as data for the panel and doesn't start to
        // play.
        levelObject->SetActive(false);
        // Has to be set before the panel opens, since that is when the panel looks at the current
        // level. Forget clears it before the next case.
        Level::current = levelObject->AddComponent<Level>();
        Level::current->tempUnlockCauldron = c.tempUnlock;

        CanvasController::Open(CanvasController::Panels::Main);
        EXPECT_EQ(reward->gameObject()->activeSelf(), c.opens) << c.tempUnlock << c.alreadyGiven;
    }
}

// Holds what the level list tests share: the panel, its list object with the entry template, and
// the level catalogue in force. The catalogue can be replaced while the panel lives on, which is
// how the tests let the number of levels change.
struct LevelList {
    Ref<UI_LevelSelect> select;
    Ref<GameObject> list;
    Ref<GameObject> entry;
    std::optional<testing_support::CatalogueOverride<LevelAssets>> catalogue;

    // A catalogue whose funnel holds that many entries: the given level
    // templates, else objects that take a position without being a level.
    void SetAmount(int amount, std::vector<Ref<GameObject>> levels = {}) {
        // The amount only matters when no templates are given. With templates their own number
        // decides, so the two should agree.
        if (levels.empty()) levels = testing_support::FunnelEntries(amount);
        catalogue.reset();
        catalogue.emplace([levels](LevelAssets& a) { testing_support::UseFunnel(a, levels); });
    }

    // The panel's inactive entry template under a list object.
    void Wire(Ref<UI_LevelSelect> panel) {
        select = panel;
        list = GameObject::Create("List");
        entry = GameObject::Create("Entry");
        entry->SetActive(false);
        // The template sits under the same list object as the entries made from it, so it counts
        // among the list's children.
        entry->transform()->SetParent(list->transform());
        auto element = entry->AddComponent<UI_LevelElement>();
        element->btn = entry->AddComponent<Button>();
        select->lvlElementTemplate = element;
    }

    int ActiveEntries() const {
        int n = 0;
        // A missing entry counts as 0, because the && stops before it is used; an active one adds
        // 1.
        for (const auto& e : select->levels)
            n += e && e->gameObject()->activeSelf();
        return n;
    }
};

// Opens the same panel again and again with a changing number of levels. The number of entries
// made is the largest amount so far, while the active ones follow the current amount: after 10
// levels, 8 leave 10 entries with 8 active.
TEST_F(MenuScreensTest, LevelSelectGrowsToTheCatalogueAndSwitchesOffEntriesBeyondIt) {
    LevelList l;
    l.Wire(AddPanel<UI_LevelSelect>("LevelSelect"));

    struct Step {
        int amount, made, active;
    };
    // Entries are kept when the count drops, and come back when it grows again.
    for (const Step& s : {Step{0, 0, 0}, Step{10, 10, 10}, Step{8, 10, 8}, Step{10, 10, 10}, Step{12, 12, 12},
                          Step{0, 12, 0}}) {
        l.SetAmount(s.amount);
        // The panel has to be closed first so that the next Open shows it anew and it reads the
        // changed catalogue.
        controller->CloseAllPanels();
        CanvasController::Open(CanvasController::Panels::LevelSelect);
        EXPECT_EQ(static_cast<int>(l.select->levels.size()), s.made) << s.amount;
        EXPECT_EQ(l.ActiveEntries(), s.active) << s.amount;
        EXPECT_FALSE(l.entry->activeSelf()) << "the template stays hidden";
        // One more than the entries made, for the hidden template under the same parent.
        EXPECT_EQ(static_cast<int>(l.list->transform()->childCount()), s.made + 1) << s.amount;
        // Entries are reused when the panel opens again. A listener left over from the last time
        // would make one tap select the level twice.
        for (const auto& e : l.select->levels)
            EXPECT_EQ(e->btn->onClick.listenerCount(), 1u) << "set up again, not piled up";
    }
}

// Uses an animated list, so that there is time between the tap and the end of the closing. The
// selection and the level in play must stay as they were during that time and change together with
// the switch to the main panel.
TEST_F(MenuScreensTest, TappingAnEntrySelectsItsLevelOnlyOnceTheListHasClosedThenShowsMain) {
    LevelList l;
    l.Wire(AddPanel<UI_LevelSelect>("LevelSelect", true));
    auto main = AddPanel<UI_Main>("Main");
    Resources::Install();
    RegisterLevelTypes();
    std::vector<Ref<GameObject>> levels;
    // The names count from 1 and the selected index from 0, so index 4 stands for Level_05.
    for (int i = 1; i <= 6; ++i)
        levels.push_back(Resources::LoadTemplate("Levels/Level_0" + std::to_string(i)));
    l.SetAmount(6, levels);

    // The game flow exists before the tap, as in the game; its start-up is not what is tested.
    ASSERT_TRUE(GameManager::Instance());
    // Returns an empty string as long as there is no game controller or no level, so the name
    // checks fail cleanly instead of reading through an empty reference.
    auto levelInPlay = [] {
        auto gc = GameManager::Instance()->gameController;
        return gc && gc->currentLevel ? gc->currentLevel->name() : std::string();
    };
    PlayerData::SetSelectedLevelIdx(0);
    CanvasController::Open(CanvasController::Panels::LevelSelect);
    // Waits until the opening animation is over, so that the frames after the tap belong to the
    // closing alone.
    ASSERT_TRUE(tw->StepUntil([] { return CanvasController::AnimationCount() == 0; }, 30));

    // The press only starts the closing. Index and level are checked once right away and the index
    // again after one frame, to show that the change is really put off.
    l.select->levels[4]->btn->Press();
    EXPECT_EQ(PlayerData::SelectedLevelIdx(), 0);
    EXPECT_TRUE(levelInPlay().starts_with("Level_01")) << "still the start-up's level";
    tw->Step();
    EXPECT_EQ(PlayerData::SelectedLevelIdx(), 0) << "still closing";
    ASSERT_TRUE(tw->StepUntil([&] { return main->gameObject()->activeSelf(); }, 30));
    EXPECT_EQ(PlayerData::SelectedLevelIdx(), 4);
    EXPECT_TRUE(levelInPlay().starts_with("Level_05")) << levelInPlay();
    EXPECT_FALSE(l.select->gameObject()->activeSelf());
}

// Switches the music off by the method's registered name and on again by a direct call. Stored
// setting, audio source and icon have to agree after both.
TEST_F(MenuScreensTest, MusicSwitchStopsAndRestartsTheMainTrackAndGreysItsIcon) {
    Resources::Install();
    auto sound = SoundManager::Instance();
    ASSERT_TRUE(sound) << tw->log.Dump();
    auto settings = AddPopup<UI_Settings>("Settings");
    settings->musicToggleAnim = Child("MusicIcon")->AddComponent<Image>();
    // The tick is a child of the icon, and the switch turns it on and off as an object, while the
    // box itself only changes its alpha between 1 and 0.2.
    auto tick = GameObject::Create("Tick");
    tick->transform()->SetParent(settings->musicToggleAnim->transform(), false);
    PlayerData::SetMusicEnabled(true);
    SoundManager::PlayMusic(MusicNames::MainTrack);
    ASSERT_TRUE(sound->musicSource->isPlaying());

    CanvasController::Open(CanvasController::Popups::Settings);
    EXPECT_FLOAT_EQ(settings->musicToggleAnim->color.a, 1.0f);

    // Through its registered name, as a button of a scene template calls it.
    settings->gameObject()->SendMessage("ToggleMusic");
    EXPECT_FALSE(PlayerData::MusicEnabled());
    EXPECT_FALSE(sound->musicSource->isPlaying());
    EXPECT_FLOAT_EQ(settings->musicToggleAnim->color.a, 0.2f);
    EXPECT_FALSE(tick->activeSelf()) << "off shows an empty box, not a dimmed tick";

    // Takes the clip away so that simply resuming the source would not be enough. Switching on
    // again has to fetch the main track's clip anew.
    sound->musicSource->SetClip(nullptr);
    settings->ToggleMusic();
    EXPECT_TRUE(PlayerData::MusicEnabled());
    EXPECT_TRUE(sound->musicSource->isPlaying());
    EXPECT_EQ(sound->musicSource->clip(), sound->GetMusicData(MusicNames::MainTrack).clip);
    EXPECT_FLOAT_EQ(settings->musicToggleAnim->color.a, 1.0f);
    EXPECT_TRUE(tick->activeSelf());
}

// Exactly one of the two buttons is shown: privacy when consent was granted or denied, terms of
// use when it is unknown or doesn't apply. The popup isn't closed between the states, so opening
// it again must refresh the buttons too.
TEST_F(MenuScreensTest, SettingsOffersThePrivacyButtonOnlyWhileConsentApplies) {
    auto settings = AddPopup<UI_Settings>("Settings");
    settings->privacy = Child("Privacy");
    settings->termsOfUse = Child("Terms");
    for (int state : {Publisher::ConsentUnknown, Publisher::ConsentGranted, Publisher::ConsentDenied,
                      Publisher::ConsentNotApplicable}) {
        Publisher::Get().SetConsentState(state);
        CanvasController::Open(CanvasController::Popups::Settings);
        const bool applies = state == Publisher::ConsentGranted || state == Publisher::ConsentDenied;
        EXPECT_EQ(settings->privacy->activeSelf(), applies) << state;
        EXPECT_EQ(settings->termsOfUse->activeSelf(), !applies) << state;
    }
}

// Starts a test with the rating popup already open and the game frozen, next to a second popup
// that can take its place.
class RateUsTest : public MenuScreensTest {
protected:
    void Fresh() override {
        MenuScreensTest::Fresh();
        PublisherSettings ads;
        // Lets adverts show without a network connection. The settings are handed over before
        // Initialize.
        ads.adsNeedConnection = false;
        Publisher::Get().Configure(ads);
        Publisher::Get().Initialize();
        rateUs = AddPopup<UI_RateUs>("RateUs");
        // Both parts start the wrong way round, so a test that sees the question shown and the
        // thanks hidden knows that the opening has set them.
        rateUs->havingFunUI = Child("HavingFun", false);
        rateUs->thankYouUI = Child("ThankYou");
        other = AddPopup<UI_Popup>("Settings");
        CanvasController::Open(CanvasController::Popups::RateUs);
    }

    bool Shown() const { return rateUs->gameObject()->activeSelf(); }

    Ref<UI_RateUs> rateUs;
    Ref<UI_Popup> other;
};

// Goes through four ways to leave the popup and expects the same end each time: popup hidden, time
// scale 1 and no hold left. Fresh at the top of the loop opens the popup anew for each way.
TEST_F(RateUsTest, FreezesTheGameWhileShownAndEachWayOutRestartsIt) {
    enum class Way {
        Continue,
        NoThanksAdvertClosed,
        OtherPopupOpened,
        NoThanksThenOtherPopupThenAdvertClosed
    };
    for (Way way : {Way::Continue, Way::NoThanksAdvertClosed, Way::OtherPopupOpened,
                    Way::NoThanksThenOtherPopupThenAdvertClosed}) {
        Fresh();
        const int w = static_cast<int>(way);
        ASSERT_TRUE(Shown());
        EXPECT_EQ(Time::timeScale(), 0.0f) << w;
        EXPECT_TRUE(rateUs->havingFunUI->activeSelf());
        EXPECT_FALSE(rateUs->thankYouUI->activeSelf());
        // The time scale has to stay at zero while frames go by, not just in the moment of
        // opening.
        tw->Step(5);
        EXPECT_EQ(Time::timeScale(), 0.0f) << w;

        switch (way) {
        case Way::Continue:
            rateUs->gameObject()->SendMessage("ClickedContinue");
            break;
        case Way::NoThanksAdvertClosed:
            rateUs->gameObject()->SendMessage("NoThanks");
            ASSERT_TRUE(Publisher::Get().isShowingAd());
            EXPECT_EQ(Publisher::Get().currentPlacement(), "RateUs");
            EXPECT_TRUE(Shown()) << "stays until the advert closes";
            // The popup closes only as a result of this: the advert's end is what completes the
            // "no thanks" way out.
            Publisher::Get().RequestCloseAd();
            break;
        case Way::OtherPopupOpened:
            CanvasController::Open(CanvasController::Popups::Settings);
            break;
        // The other popup hides the rating popup while the advert is still up, so the popup's hold
        // is gone and only the advert's remains. When the advert closes later, its callback must
        // neither close the new popup nor release a hold twice.
        case Way::NoThanksThenOtherPopupThenAdvertClosed:
            rateUs->NoThanks();
            CanvasController::Open(CanvasController::Popups::Settings);
            EXPECT_EQ(Time::timeScale(), 0.0f) << "the advert's own freeze";
            Publisher::Get().RequestCloseAd();
            EXPECT_TRUE(other->gameObject()->activeSelf())
                << "the late advert close leaves the new popup alone";
            break;
        }
        EXPECT_FALSE(Shown()) << w;
        EXPECT_EQ(Time::timeScale(), 1.0f) << w;
        // The time scale alone could look right with a hold left over or given back twice, so the
        // count is checked as well.
        EXPECT_EQ(TimeScaleHold::count(), 0) << w;
    }
}

// Popup and advert each keep a hold of their own, and time runs again only when both are gone. The
// two halves release them in opposite order.
TEST_F(RateUsTest, AnAdvertsFreezeAndThePopupsFreezeEachOutliveTheOther) {
    // The advert goes first: the popup still holds the game.
    GameManager::ShowInterstitial("MidLevel");
    Publisher::Get().RequestCloseAd();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    rateUs->ClickedContinue();
    EXPECT_EQ(Time::timeScale(), 1.0f);

    // The popup goes first: the advert still holds the game.
    CanvasController::Open(CanvasController::Popups::RateUs);
    GameManager::ShowInterstitial("MidLevel");
    rateUs->ClickedContinue();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    controller->CloseAllPopups(); // a second release on the way out changes nothing
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Publisher::Get().RequestCloseAd();
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(RateUsTest, RatingShowsThePromptAndThanksAndRemembersIt) {
    // The publisher counts across calls, so the test compares with the number before the click and
    // not with a fixed value.
    const int prompts = Publisher::Get().counts().ratingPrompts;
    // Sent by name, so the string has to match the registered method name letter for letter.
    rateUs->gameObject()->SendMessage("ClickedRateUd");
    EXPECT_EQ(Publisher::Get().counts().ratingPrompts, prompts + 1);
    EXPECT_FALSE(rateUs->havingFunUI->activeSelf());
    EXPECT_TRUE(rateUs->thankYouUI->activeSelf());
    EXPECT_TRUE(PlayerData::DidRate());
    // Rating doesn't close the popup. It stays open with the thanks, and the game stays frozen
    // until the player leaves it.
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Time::timeScale(), 0.0f);
}
} // namespace
