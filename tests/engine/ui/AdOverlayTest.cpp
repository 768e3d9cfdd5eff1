#include "tests/engine/ui/UiFixture.h"

#include "engine/platform/Publisher.h"
#include "engine/ui/AdOverlay.h"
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
    ASSERT_TRUE(presenter->overlay());
    tw.Step(2);
    auto countdown = presenter->overlay()->transform()->Find("Countdown");
    ASSERT_TRUE(countdown);
    EXPECT_FALSE(countdown->owner()->GetComponent<Text>()->text().empty());

    const Vector2 close(0.825f * 1080, 0.92f * 1920);
    Press(close);
    tw.Step();
    ReleaseAt(close);
    tw.Step();
    Press(close); // a second tap on the closing overlay changes nothing
    tw.Step();
    ReleaseAt(close);
    tw.Step(2);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(presenter->overlay());
    EXPECT_FALSE(Publisher::Get().isShowingAd());
}

TEST_F(AdOverlayTest, BannerStripFollowsShowAndHide) {
    auto presenter = CanvasAdPresenter::Install();
    Publisher::Get().Initialize();
    Publisher::Get().ShowBanner();
    EXPECT_TRUE(presenter->banner());
    Publisher::Get().HideBanner();
    tw.Step();
    EXPECT_FALSE(presenter->banner());
}

} // namespace ui_test
