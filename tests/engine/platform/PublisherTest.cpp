/*
 * Checks how the publisher runs adverts, the banner and the rating and privacy screens, in a test
 * world that advances 0.1 s per step. A presenter that records its calls shows what the player
 * would see, while callbacks tell how an advert ended, be it by countdown, by a close request or
 * by not showing at all. One advert shows at a time. The publisher and the network state are
 * shared, so the fixture starts the service for each test and restores the network after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/Network.h"
#include "engine/platform/Publisher.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::AdKind;
using engine::Publisher;

// Records what the overlay was asked to show, in order.
struct RecordingPresenter : engine::AdPresenter {
    // All kinds of call go into one list as text, so a test can check their order across kinds
    // with a single comparison.
    std::vector<std::string> calls;
    void ShowAd(AdKind kind, const std::string& placement) override {
        calls.push_back(std::string(kind == AdKind::Interstitial ? "show interstitial " : "show video ") +
                        placement);
    }
    void SetCountdown(const std::string& text) override { calls.push_back(text); }
    void HideAd() override { calls.push_back("hide"); }
    void ShowBanner(int h) override { calls.push_back("banner " + std::to_string(h)); }
    void HideBanner() override { calls.push_back("banner hidden"); }
    void ShowRatingPrompt() override { calls.push_back("rating"); }
    void ShowPrivacySettings(int consent) override { calls.push_back("privacy " + std::to_string(consent)); }
};

struct PublisherTest : ::testing::Test {
    testing_support::TestWorld tw{0.1f};
    Publisher& pub = Publisher::Get();
    // Shared with the publisher; the fixture keeps its own pointer to read the calls afterwards.
    std::shared_ptr<RecordingPresenter> view = std::make_shared<RecordingPresenter>();

    PublisherTest() {
        pub.SetPresenter(view);
        pub.Initialize();
    }
    ~PublisherTest() override { engine::Network::SetInternetReachable(true); }

    // Sets the length of both kinds of advert. It starts from fresh settings, so whatever an
    // earlier Configure call changed goes back to its default.
    void Seconds(double s) {
        engine::PublisherSettings settings;
        settings.interstitialSeconds = settings.rewardedSeconds = s;
        pub.Configure(settings);
    }
};

TEST_F(PublisherTest, InterstitialClosesAfterItsCountdownOnRealTime) {
    int closed = 0;
    // At scale 0 scaled time stands still, so the advert can close only if its countdown uses
    // unscaled time.
    engine::Time::SetTimeScale(0.0f); // the game stops itself while an advert shows
    EXPECT_TRUE(pub.ShowInterstitial("MidLevel_Interstitial", [&] { ++closed; }));
    EXPECT_TRUE(pub.isShowingAd());
    EXPECT_EQ(pub.currentPlacement(), "MidLevel_Interstitial");
    tw.Step(29); // 2.9 s of the 3 s countdown
    EXPECT_EQ(closed, 0);
    // 31 steps make 3.1 s, one step past the end, so rounding in the sum of 0.1 s steps does not
    // matter.
    tw.Step(2);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(pub.isShowingAd());
    // The text is sent when the number changes, not on each step: 31 steps give three texts, and
    // "Closes in 0" is not among them.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"show interstitial MidLevel_Interstitial", "Closes in 3",
                                                     "Closes in 2", "Closes in 1", "hide"}));
    EXPECT_EQ(pub.counts().interstitials, 1);
}

TEST_F(PublisherTest, CloseCallbackRunsExactlyOnce) {
    int closed = 0;
    pub.ShowInterstitial("EndOfLevel_Interstitial", [&] { ++closed; });
    pub.RequestCloseAd();
    // The second request finds no advert and does nothing.
    pub.RequestCloseAd();
    tw.Step(50); // the countdown would have ended by now too
    EXPECT_EQ(closed, 1);

    // Closed by its countdown, then the close button pressed late.
    pub.ShowInterstitial("RateUs", [&] { ++closed; });
    tw.Step(31);
    pub.RequestCloseAd();
    // The countdown took the count from 1 to 2; the late press must not make it 3.
    EXPECT_EQ(closed, 2);
}

TEST_F(PublisherTest, ZeroCountdownClosesWithinTheCall) {
    Seconds(0);
    int closed = 0;
    EXPECT_TRUE(pub.ShowInterstitial("Collected_Chest", [&] { ++closed; }));
    // The callback has run before ShowInterstitial returns, so callers must have their state ready
    // before they make the call.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(pub.isShowingAd());
    EXPECT_EQ(view->calls, (std::vector<std::string>{"show interstitial Collected_Chest", "hide"}));
}

TEST_F(PublisherTest, AdvertsThatCannotShowAnswerAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* logged;
    };
    const Case cases[] = {
        {"not started", [&] { pub.Reset(); }, "has not been started"},
        {"offline", [&] { engine::Network::SetInternetReachable(false); }, "internet is unreachable"},
        {"none available",
         [&] {
             engine::PublisherSettings settings;
             settings.interstitialsAvailable = settings.rewardedVideosAvailable = false;
             pub.Configure(settings);
         },
         "available"},
        {"another showing", [&] { pub.ShowRewardedVideo("first", nullptr); }, "another advert is showing"},
    };
    // Each case starts the service afresh and only then sets up its obstacle. The order matters
    // for "not started", which undoes the Initialize call again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pub.Reset();
        pub.Initialize();
        engine::Network::SetInternetReachable(true);
        c.arrange();
        // Cleared after the obstacle is set up, so the expected line has to come from the refused
        // request.
        tw.log.Clear();
        int closed = 0;
        EXPECT_FALSE(pub.ShowInterstitial("Idle_ClearedBush", [&] { ++closed; }));
        // Even a call that returns false runs the callback. Code that continues the game from the
        // callback must not do so again on false.
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(tw.log.Contains(c.logged)) << tw.log.Dump();
        EXPECT_FALSE(pub.IsRewardedVideoReady("GemRockRV"));
        std::vector<bool> results;
        EXPECT_FALSE(pub.ShowRewardedVideo("GemRockRV", [&](bool r) { results.push_back(r); }));
        // A video that cannot show reports false once, so no reward is given and the caller is not
        // left waiting.
        EXPECT_EQ(results, std::vector<bool>{false});
        // Nothing was asked of the service without a callback, and nothing broke.
        EXPECT_FALSE(pub.ShowInterstitial("NoCallback", nullptr));
    }
}

TEST_F(PublisherTest, RewardedVideoReportsTheScriptedResult) {
    std::vector<bool> results;
    auto record = [&](bool r) { results.push_back(r); };
    // Scripted results are used up in the order they were added. A scripted video ends within the
    // call, which is why the second can be shown without a step in between.
    pub.ScriptRewardedResult(true);
    pub.ScriptRewardedResult(false);
    EXPECT_TRUE(pub.IsRewardedVideoReady("2XCrystals_RV"));
    EXPECT_TRUE(pub.ShowRewardedVideo("2XCrystals_RV", record));
    EXPECT_TRUE(pub.ShowRewardedVideo("UpgradeRV", record));
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_FALSE(pub.isShowingAd());
    EXPECT_EQ(pub.counts().rewardedVideos, 2);
}

TEST_F(PublisherTest, RewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    std::vector<bool> results;
    auto record = [&](bool r) { results.push_back(r); };
    pub.ShowRewardedVideo("Upgrade_Portal", record);
    EXPECT_EQ(pub.currentAdKind(), AdKind::RewardedVideo);
    // 4.9 s is still too short for the reward; two more steps, 5.1 s in all, are enough.
    tw.Step(49);
    EXPECT_TRUE(results.empty());
    tw.Step(2);
    pub.RequestCloseAd(); // late: the reward was already given
    EXPECT_EQ(results, std::vector<bool>{true});

    pub.ShowRewardedVideo("ContructBuilding_RV", record);
    tw.Step(20);
    // Closed after 2 s, before the end, so the result is false. The second request and the 4 s
    // that follow add no further result.
    pub.RequestCloseAd();
    pub.RequestCloseAd();
    tw.Step(40);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST_F(PublisherTest, CallbackMayAskForTheNextAdvert) {
    Seconds(1);
    int closedFirst = 0, closedSecond = 0;
    pub.ShowInterstitial("first", [&] {
        ++closedFirst;
        // The first advert has to be cleared before its callback runs, or the request below would
        // be refused because another advert is showing.
        EXPECT_FALSE(pub.isShowingAd());
        EXPECT_TRUE(pub.ShowInterstitial("second", [&] { ++closedSecond; }));
    });
    tw.Step(11);
    EXPECT_EQ(closedFirst, 1);
    EXPECT_TRUE(pub.isShowingAd());
    EXPECT_EQ(pub.currentPlacement(), "second");
    // The second advert began inside the first one's callback and has its own full countdown of 1
    // s, hence another 11 steps.
    tw.Step(11);
    EXPECT_EQ(closedSecond, 1);
}

TEST_F(PublisherTest, AFailingCallbackIsLoggedAndTheServiceCarriesOn) {
    Seconds(0);
    // With no countdown the callback throws inside ShowInterstitial, so the exception would land
    // in this test if the publisher did not catch it.
    pub.ShowInterstitial("boom", [] { throw std::runtime_error("gone"); });
    EXPECT_TRUE(tw.log.Contains("exception in the close callback of \"boom\": gone"));
    int closed = 0;
    // Accepted, so the failed callback did not leave the first advert marked as showing.
    EXPECT_TRUE(pub.ShowInterstitial("after", [&] { ++closed; }));
    EXPECT_EQ(closed, 1);
}

TEST_F(PublisherTest, WorldResetDropsTheAdvertWithoutCallingBack) {
    int closed = 0;
    pub.ShowInterstitial("MidLevel_Interstitial", [&] { ++closed; });
    tw.world().Reset();
    // The step length is set again after the reset, so that 40 steps make 4 s, well past the 3 s
    // the advert would have taken.
    tw.world().SetFixedFrameDelta(0.1f);
    tw.Step(40);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(pub.isShowingAd());
    // After a reset the service has to be initialized again before it shows adverts.
    EXPECT_FALSE(pub.started());
}

TEST_F(PublisherTest, BannerStatusReachesSubscribersUntilTheyLeave) {
    std::vector<int> a, b;
    int ha = pub.AddBannerStatusHandler([&](int h) { a.push_back(h); });
    // The handler needs an id that exists only once the Add call has returned. It therefore
    // captures hb by reference and reads it when the event comes.
    int hb = 0;
    hb = pub.AddBannerStatusHandler([&](int h) {
        b.push_back(h);
        pub.RemoveBannerStatusHandler(hb); // leaving from inside the event is allowed
    });
    pub.ShowBanner();
    pub.ShowBanner(); // already up: no second event
    EXPECT_TRUE(pub.bannerVisible());
    pub.HideBanner();
    pub.RemoveBannerStatusHandler(ha);
    pub.ShowBanner();
    // The first handler gets the height on showing and 0 on hiding, and has left before the banner
    // returns. The second left during its first event.
    EXPECT_EQ(a, (std::vector<int>{150, 0}));
    EXPECT_EQ(b, std::vector<int>{150});
    EXPECT_EQ(view->calls, (std::vector<std::string>{"banner 150", "banner hidden", "banner 150"}));
}

TEST_F(PublisherTest, RatingPrivacyAndConsent) {
    engine::PublisherSettings settings;
    settings.consentState = Publisher::ConsentGranted;
    pub.Configure(settings);
    // The states reach the presenter as plain numbers, 1 for granted and 2 for denied.
    EXPECT_EQ(pub.consentState(), 1);
    pub.ShowRatingPrompt();
    pub.ShowPrivacySettings();
    pub.SetConsentState(Publisher::ConsentDenied);
    pub.ShowPrivacySettings();
    // The privacy screen gets the state as it is at the time of the call: 1 at first, 2 after the
    // change.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"rating", "privacy 1", "privacy 2"}));
    EXPECT_EQ(pub.counts().ratingPrompts, 1);
    EXPECT_EQ(pub.counts().privacyScreens, 2);
    engine::Network::SetInternetReachable(false);
    EXPECT_FALSE(pub.internetReachable());
}

} // namespace
