/*
 * Plays adverts over a test canvas and checks when their overlay comes and goes, what closes it
 * and what input gets past it. Each test installs the canvas presenter before it initialises the
 * publisher, asks the publisher for an advert or banner, then steps frames and looks at the result
 * through the presenter. Taps are queued with Press and ReleaseAt and handled in the tw.Step that
 * follows. The points tapped are pixels of a 1080 x 1920 screen, with y counted from the bottom.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/input/Input.h"
#include "engine/platform/Publisher.h"
#include "engine/render/Screen.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace ui_test {

struct AdOverlayTest : UiFixture {};

TEST_F(AdOverlayTest, InterstitialShowsCountsDownAndClosesFromItsButton) {
    auto presenter = CanvasAdPresenter::Install();
    PublisherSettings settings;
    settings.interstitialSeconds = 5;
    Publisher::Get().Configure(settings);
    Publisher::Get().Initialize();
    int closed = 0;
    ASSERT_TRUE(Publisher::Get().ShowInterstitial("MidLevel", [&] { ++closed; }));
    // The overlay has to exist as soon as the show call returns, before a frame has run.
    ASSERT_TRUE(presenter->overlay());
    tw.Step(2);
    auto countdown = presenter->overlay()->transform()->Find("Countdown");
    ASSERT_TRUE(countdown);
    EXPECT_FALSE(countdown->owner()->GetComponent<Text>()->text().empty());

    // The Close button is found by its place, not its name: (540, 1324.8), above the middle of the
    // screen. A change to the overlay's layout must keep it under this point.
    const Vector2 close(0.5f * 1080, 0.69f * 1920);
    Press(close);
    tw.Step();
    ReleaseAt(close);
    tw.Step();
    Press(close); // a second tap on the closing overlay changes nothing
    tw.Step();
    ReleaseAt(close);
    tw.Step(2);
    // Two full taps on Close still run the callback once.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(presenter->overlay());
    EXPECT_FALSE(Publisher::Get().isShowingAd());
}

// A finger that came down on the advert and is still down when the advert
// closes itself, or the tap on its Close, is never seen by what lies beneath;
// the next press is.
TEST_F(AdOverlayTest, APressThatBeganOnTheAdvertEndsUnseenByTheGame) {
    auto presenter = CanvasAdPresenter::Install();
    PublisherSettings settings;
    // Short enough to run out within the 60 frames stepped under the finger, yet long enough to be
    // showing still after the first two.
    settings.interstitialSeconds = 0.2;
    Publisher::Get().Configure(settings);
    Publisher::Get().Initialize();
    const Vector2 middle(540, 960);
    int seenDown = 0, seenHeld = 0, seenUp = 0;
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            tw.Step();
            // Frames that end with the advert up are not counted. The frame in which it closes is,
            // so a press leaking out at that very moment would show.
            if (Publisher::Get().isShowingAd()) continue;
            seenDown += Input::GetMouseButtonDown(0);
            // The finger may show as a mouse button or as a touch, so either counts as held.
            seenHeld += Input::GetMouseButton(0) || Input::touchCount() > 0;
            seenUp += Input::GetMouseButtonUp(0);
        }
    };
    ASSERT_TRUE(Publisher::Get().ShowInterstitial("MidLevel", [] {}));
    tw.Step();
    Press(middle);
    step(1);
    ASSERT_TRUE(Publisher::Get().isShowingAd());
    step(60);
    ASSERT_FALSE(Publisher::Get().isShowingAd()) << "it closed itself under the finger";
    ReleaseAt(middle);
    step(2);
    EXPECT_EQ(seenDown + seenHeld + seenUp, 0) << "the held finger and its release stay unseen";

    // Its Close tapped: the release that closed it goes no further either.
    settings.interstitialSeconds = 30;
    // With 30 seconds to run, the advert cannot time out in the few frames below, so only the tap
    // on Close can have ended it.
    Publisher::Get().Configure(settings);
    ASSERT_TRUE(Publisher::Get().ShowInterstitial("MidLevel", [] {}));
    tw.Step();
    const Vector2 close(0.5f * 1080, 0.69f * 1920);
    Press(close);
    step(1);
    ReleaseAt(close);
    step(1);
    ASSERT_FALSE(Publisher::Get().isShowingAd());
    // The counters are not reset between the two halves: they must still be 0 here for the exact
    // counts of 1 at the end to hold.
    EXPECT_EQ(seenDown + seenHeld + seenUp, 0);

    Press(middle);
    step(1);
    ReleaseAt(middle);
    step(1);
    EXPECT_EQ(seenDown, 1) << "a new press reaches the game";
    EXPECT_EQ(seenUp, 1);
}

// Once an advert has gone, however it went, a tap on the game's button beneath takes.
TEST_F(AdOverlayTest, AButtonBeneathTakesATapOnceTheAdvertHasGone) {
    auto presenter = CanvasAdPresenter::Install();
    PublisherSettings settings;
    settings.interstitialSeconds = 30;
    Publisher::Get().Configure(settings);
    Publisher::Get().Initialize();
    // Centred 400 below the middle of the screen, at (540, 560), the button covers x 390..690 and
    // y 460..660. The tap point below is its centre.
    auto img = MakeImage("button", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200}, {0, -400}});
    auto button = img->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    const Vector2 at(540, 560);
    auto tap = [&] {
        Press(at);
        tw.Step();
        ReleaseAt(at);
        tw.Step(2);
    };
    // The first pass closes the advert through the publisher, the second through its Close button.
    for (int way = 0; way < 2; ++way) {
        ASSERT_TRUE(Publisher::Get().ShowInterstitial("Test", [] {}));
        tw.Step();
        tap(); // on the advert: the button beneath takes nothing
        EXPECT_EQ(clicks, 0);
        if (way == 0) {
            Publisher::Get().RequestCloseAd();
        } else {
            const Vector2 close(0.5f * 1080, 0.69f * 1920);
            Press(close);
            tw.Step();
            ReleaseAt(close);
        }
        tw.Step(2);
        ASSERT_FALSE(Publisher::Get().isShowingAd());
        tap();
        EXPECT_EQ(clicks, 1) << (way ? "closed by its Close" : "closed by the service");
        // The next pass again expects 0 after its tap on the advert and 1 after the tap that
        // follows.
        clicks = 0;
    }
}

// On the phone's own small screen the overlay's texts keep to one line each, no word broken.
TEST_F(AdOverlayTest, TheAdvertsTextsFitASmallScreen) {
    // The small size is set before the presenter is installed, so the overlay is built for it from
    // the start.
    Screen::SetResolution(540, 960);
    auto presenter = CanvasAdPresenter::Install();
    Publisher::Get().Initialize();
    for (const bool rewarded : {false, true}) {
        ASSERT_TRUE(rewarded ? Publisher::Get().ShowRewardedVideo("MidLevel_Interstitial", [](bool) {})
                             : Publisher::Get().ShowInterstitial("MidLevel_Interstitial", [] {}));
        tw.Step(2);
        // A name with a slash is a child of a child: "Close/Label" is looked up as "Close", then
        // "Label" inside it.
        for (const char* name : {"Title", "Placement", "Countdown", "Close/Label"}) {
            const std::string path = name;
            const auto slash = path.find('/');
            // Without a slash the position is npos, and substr(0, npos) gives the whole name.
            auto t = presenter->overlay()->transform()->Find(path.substr(0, slash));
            // A missing parent leaves the reference empty, so the assertion below reports the path
            // instead of this line using it.
            if (t && slash != std::string::npos) t = t->Find(path.substr(slash + 1));
            ASSERT_TRUE(t) << name;
            auto text = t->owner()->GetComponent<Text>();
            EXPECT_EQ(text->lineCount(), 1) << name << " \"" << text->text() << "\"";
        }
        Publisher::Get().RequestCloseAd();
        tw.Step();
    }
}

TEST_F(AdOverlayTest, BannerStripFollowsShowAndHide) {
    auto presenter = CanvasAdPresenter::Install();
    Publisher::Get().Initialize();
    Publisher::Get().ShowBanner();
    // The strip is there at once, without a frame; after hiding, the test gives it one frame to
    // go.
    EXPECT_TRUE(presenter->banner());
    Publisher::Get().HideBanner();
    tw.Step();
    EXPECT_FALSE(presenter->banner());
}

} // namespace ui_test
