/*
 * Drives GameManager's advert, analytics and rating-prompt calls against the publisher service
 * inside a test world. The fixture sets short advert lengths and installs a level; a test then
 * requests an advert and ends it by stepping the world or with RequestCloseAd. Outcomes are read
 * from the callbacks, the time scale, the log and the publisher's recent event lines. The time
 * scale, the publisher and Level::current are global state, so the order of requests, closes and
 * checks matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/platform/Network.h"
#include "engine/platform/Publisher.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/TimeScaleHold.h"
#include "level/Level.h"
#include "screens/CanvasController.h"
#include "tests/support/TestWorld.h"

using engine::Publisher;
using engine::Time;

namespace {

class GameManagerAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PublisherSettings settings;
        // The interstitial has to outlast the 60 steps the first test takes before it checks that
        // the game is still frozen, and then end within 400 more. The rewarded video has to end
        // within 200 steps.
        settings.interstitialSeconds = 3;
        settings.rewardedSeconds = 0.5;
        Publisher::Get().Configure(settings);
        Publisher::Get().Initialize();
        // A level object that never wakes: only its render-texture camera and group index are read.
        auto go = engine::GameObject::Create("Level");
        go->SetActive(false);
        level = go->AddComponent<Level>();
        auto pivot = engine::GameObject::Create("CauldronPivot");
        pivot->transform()->SetParent(go->transform(), false);
        rtCamera = engine::GameObject::Create("CamRT");
        // The level object above the camera is inactive, so the tests look at activeSelf, the
        // camera's own flag, and not at whether it is active in the scene.
        rtCamera->transform()->SetParent(pivot->transform(), false);
        level->cauldronPivot = pivot->transform();
        Level::current = level;
    }
    void TearDown() override {
        Level::current = {};
        engine::SaveStore::Close();
    }

    // The analytics lines written so far, parsed.
    static std::vector<nlohmann::ordered_json> Events() {
        // ordered_json keeps keys in the order they were written, so comparing dump() output also
        // checks parameter order; plain json would sort the keys.
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : Publisher::Get().recentEventLines())
            out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }

    testing_support::TestWorld tw;
    engine::Ref<Level> level;
    engine::Ref<engine::GameObject> rtCamera;
    // The manager's start-up loads a level of its own; the events read ours.
    void SetGroup(int idx) {
        // Call this after GameManager::Instance(), because a start-up that ran later would replace
        // the level set here.
        Level::current = level;
        level->currentIngredientGroupIdx = idx;
    }
};

TEST_F(GameManagerAdsTest, SecondInterstitialIsAnsweredAtOnceAndTheGameStaysFrozen) {
    int firstClosed = 0, secondClosed = 0;
    EXPECT_TRUE(GameManager::ShowInterstitial("MidLevel_Interstitial", [&] { ++firstClosed; }));
    EXPECT_TRUE(GameManager::isShowingInterstitial());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(rtCamera->activeSelf()) << "the level's render-texture cameras rest during the advert";

    // A refusal returns false but still runs the callback before the call returns, so code waiting
    // for the close can go on. The first advert's callback and freeze are left alone.
    EXPECT_FALSE(GameManager::ShowInterstitial("EndOfLevel_Interstitial", [&] { ++secondClosed; }));
    EXPECT_EQ(secondClosed, 1) << "answered before the first advert closes";
    EXPECT_EQ(firstClosed, 0);
    EXPECT_FALSE(tw.log.Contains("Interstitial.Open: EndOfLevel_Interstitial"));
    EXPECT_EQ(Publisher::Get().counts().interstitials, 1) << "the second request never reaches the service";

    tw.Step(60);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(tw.StepUntil([&] { return firstClosed == 1; }, 400)) << "the advert runs on real time";
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(GameManager::isShowingInterstitial());
    EXPECT_TRUE(rtCamera->activeSelf());
    EXPECT_TRUE(tw.log.Contains("Interstitial.Open: MidLevel_Interstitial"));
    EXPECT_TRUE(tw.log.Contains("Interstitial.Close: MidLevel_Interstitial"));
}

TEST_F(GameManagerAdsTest, ClosingAnInterstitialRunsTheGameAtFullSpeed) {
    // Starting from 0.5 tells the two possible outcomes apart: closing sets the scale to 1 and
    // does not restore the value from before the advert.
    Time::SetTimeScale(0.5f);
    bool closed = false;
    GameManager::ShowInterstitial("Collected_Chest", [&] { closed = true; });
    Publisher::Get().RequestCloseAd();
    EXPECT_TRUE(closed);
    EXPECT_EQ(Time::timeScale(), 1.0f);

    // An advert the service cannot show still closes once and frees the game.
    engine::Network::SetInternetReachable(false);
    closed = false;
    EXPECT_FALSE(GameManager::ShowInterstitial("Collected_Chest", [&] { closed = true; }));
    engine::Network::SetInternetReachable(true);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(GameManager::isShowingInterstitial());
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// The rating popup freezes the game too; whichever freeze ends first, the game
// only runs again once both have ended.
TEST_F(GameManagerAdsTest, RatingPopupHoldOutlivesTheAdvertAndTheOtherWayRound) {
    for (bool popupEndsFirst : {false, true}) {
        // Begin returns the handle that ends this hold. While the popup's and the advert's holds
        // overlap the scale is 0, and it goes back to 1 only when the later of the two ends.
        const int popup = TimeScaleHold::Begin("RateUs");
        bool closed = false;
        GameManager::ShowInterstitial("RateUs", [&] { closed = true; });
        if (popupEndsFirst) {
            TimeScaleHold::End(popup);
            EXPECT_EQ(Time::timeScale(), 0.0f) << "the advert still holds";
            Publisher::Get().RequestCloseAd();
        } else {
            Publisher::Get().RequestCloseAd();
            EXPECT_TRUE(closed);
            EXPECT_EQ(Time::timeScale(), 0.0f) << "the popup still holds";
            tw.Step(3);
            EXPECT_EQ(Time::timeScale(), 0.0f);
            TimeScaleHold::End(popup);
        }
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(TimeScaleHold::isHeld());
        TimeScaleHold::End(popup); // ending twice changes nothing
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

TEST_F(GameManagerAdsTest, WorldResetForgetsAnAdvertThatNeverClosed) {
    // The callback is optional. Nothing steps the world or closes an advert before Reset, so the
    // cleared interstitial flag and time-scale hold come from the reset itself.
    GameManager::ShowInterstitial("MidLevel_Interstitial");
    GameManager::ShowRV("2XCrystals_RV");
    engine::World::Get().Reset();
    EXPECT_FALSE(GameManager::isShowingInterstitial());
    EXPECT_FALSE(GameManager::isShowingRewardedVideo());
    EXPECT_FALSE(TimeScaleHold::isHeld());
}

// Two quick taps on a reward button must not pay twice.
TEST_F(GameManagerAdsTest, RewardedVideoDoubleTapPaysOnce) {
    std::vector<bool> results;
    auto pay = [&](bool earned) { results.push_back(earned); };
    EXPECT_TRUE(GameManager::ShowRV("2XCrystals_RV", pay));
    // The refused tap gets its false before the accepted video finishes, so results is {false}
    // here and grows to {false, true} once the first request pays.
    EXPECT_FALSE(GameManager::ShowRV("2XCrystals_RV", pay));
    EXPECT_EQ(results, std::vector<bool>{false}) << "the second tap is refused at once";
    EXPECT_FALSE(tw.log.Contains("another advert is showing")) << "and never reaches the service";
    EXPECT_EQ(Time::timeScale(), 1.0f) << "rewarded videos leave the time scale alone";

    ASSERT_TRUE(tw.StepUntil([&] { return results.size() == 2; }, 200));
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(tw.log.CountContaining("RV.Open: 2XCrystals_RV"), 1);
    EXPECT_EQ(tw.log.CountContaining("RV.Close: 2XCrystals_RV"), 1);

    // ShowRV's return value says the request was accepted, not that a reward was earned: here it
    // is true while the callback gets false. The last result was true before this, so the false
    // must have arrived within the call, without a world step.
    Publisher::Get().ScriptRewardedResult(false);
    EXPECT_TRUE(GameManager::ShowRV("UpgradeRV", pay)) << "a later request is served again";
    EXPECT_EQ(results.back(), false);
    EXPECT_FALSE(GameManager::isShowingRewardedVideo());
}

TEST_F(GameManagerAdsTest, AnalyticsEventsCarryTheirParametersInOrder) {
    // Indices count from 0 and reported mission numbers from 1: selected level 4 gives 5, last
    // played level 2 gives 3, and group 1 gives miniMissionID 2. A miniMission passed as an
    // argument is reported unchanged.
    PlayerData::SetSelectedLevelIdx(4);
    PlayerData::SetLastPlayedLevelIdx(2);
    auto gm = GameManager::Instance();
    SetGroup(1);
    struct Case {
        std::function<void()> call;
        const char* name;
        const char* params;
    };
    // The garden unlock takes no mini mission and sends -1. The two unlock calls share an event
    // name but fill lastMissionID differently: the garden one from the last played level, the
    // in-level one from the selected level.
    const std::vector<Case> cases = {
        {[&] { gm->IngredientAdded("Frog", 2); }, "ingredientAdded",
         R"({"missionID":5,"ingredientType":"Frog","miniMission":2})"},
        {[&] { gm->IngredientUnlockedGarden("Ruby"); }, "ingredientUnlocked",
         R"({"lastMissionID":3,"ingredientType":"Ruby","miniMission":-1,"unlockLocation":"Garden"})"},
        {[&] { gm->IngredientUnlockedLevel("Ruby", 3); }, "ingredientUnlocked",
         R"({"lastMissionID":5,"ingredientType":"Ruby","miniMission":3,"unlockLocation":"inside_level"})"},
        {[&] { gm->EnterIdleGame(); }, "enterIdleGame", R"({"lastMissionID":3})"},
        {[&] { gm->ExitIdleGame(); }, "exitIdleGame", R"({"lastMissionID":3})"},
        {[&] { gm->GenericAnalyticsCall("Built_Portal"); }, "Built_Portal", R"({"lastMissionID":3})"},
        {[&] { gm->MiniLevelStarted("pour liquid"); }, "miniLevelStarted",
         R"({"missionID":5,"miniMissionID":2,"miniMissionName":"pour liquid"})"},
    };
    for (const auto& c : cases) {
        c.call();
        auto last = Events().back();
        EXPECT_EQ(last["name"], c.name);
        EXPECT_EQ(last["params"].dump(), c.params) << c.name;
        EXPECT_EQ(last["targets"], 4);
        EXPECT_EQ(last["timed"], false);
        EXPECT_EQ(last["internal"], false);
    }

    // The completion repeats the start's parameters even after the level moved on.
    PlayerData::SetSelectedLevelIdx(7);
    SetGroup(2);
    gm->MiniLevelCompleted();
    EXPECT_EQ(Events().back()["name"], "miniLevelCompleted");
    EXPECT_EQ(Events().back()["params"].dump(),
              R"({"missionID":5,"miniMissionID":2,"miniMissionName":"pour liquid"})");
}

TEST_F(GameManagerAdsTest, RepeatedIngredientIsReportedFromItsSecondUse) {
    auto gm = GameManager::Instance();
    const size_t before = Events().size();
    gm->IngredientRepeated("Frog", 1);
    EXPECT_EQ(Events().size(), before) << "a first use is only recorded";
    EXPECT_EQ(PlayerData::UsedIngredients(), std::vector<std::string>{"Frog"});
    gm->IngredientRepeated("Frog", 1);
    ASSERT_EQ(Events().size(), before + 1);
    EXPECT_EQ(Events().back()["name"], "ingredientRepeated");
    EXPECT_EQ(Events().back()["params"].dump(),
              R"({"lastMissionID":1,"ingredientType":"Frog","miniMission":1})");
}

TEST_F(GameManagerAdsTest, MissionEventsAndRatingPrompt) {
    PlayerData::SetSelectedLevelIdx(2);
    GameManager::MissionStarted();
    GameManager::MissionComplete();
    auto events = Events();
    // Guards the index below: with fewer than two events, the unsigned size() - 2 would wrap round
    // to a huge number.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2]["type"], "missionStarted");
    EXPECT_EQ(events[events.size() - 2]["mission"], 3);
    EXPECT_EQ(events[events.size() - 2]["params"].dump(), R"({"online":true})");
    EXPECT_EQ(events.back()["type"], "missionComplete");

    auto screens = engine::GameObject::Create("Canvas")->AddComponent<CanvasController>();
    auto rateUs = engine::GameObject::Create("RateUs");
    rateUs->AddComponent<UI_Popup>();
    rateUs->SetActive(false);
    screens->popups.push_back(rateUs);
    GameManager::ShowRateUs();
    EXPECT_TRUE(rateUs->activeSelf());
    // Hidden by hand, as the popup would otherwise still be open from the first call and the last
    // check would fail.
    rateUs->SetActive(false);
    PlayerData::SetDidRate(true);
    GameManager::ShowRateUs();
    EXPECT_FALSE(rateUs->activeSelf()) << "not offered again once rated";
}

} // namespace
