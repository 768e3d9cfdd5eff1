#pragma once
#include <string>

namespace engine {

enum class AdKind { Interstitial, RewardedVideo };

// Draws what the publisher's stand-in service shows: the full-screen advert
// overlay with its countdown, the banner, the rating prompt and the privacy
// screen. The service keeps all the logic (what shows, when it closes, what it
// reports); a presenter only shows it. A canvas module implements this to put
// the overlay on screen and calls Publisher::RequestCloseAd from its close button.
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    virtual void ShowAd(AdKind kind, const std::string& placement) = 0;
    // Called whenever the whole seconds left change, e.g. "Closes in 3".
    virtual void SetCountdown(const std::string& text) = 0;
    virtual void HideAd() = 0;
    virtual void ShowBanner(int heightPixels) = 0;
    virtual void HideBanner() = 0;
    virtual void ShowRatingPrompt() = 0;
    virtual void ShowPrivacySettings(int consentState) = 0;
};

// The presenter of a build without a canvas: it writes what would be shown to the log.
class LoggingAdPresenter : public AdPresenter {
public:
    void ShowAd(AdKind kind, const std::string& placement) override;
    void SetCountdown(const std::string& text) override;
    void HideAd() override;
    void ShowBanner(int heightPixels) override;
    void HideBanner() override;
    void ShowRatingPrompt() override;
    void ShowPrivacySettings(int consentState) override;
};

} // namespace engine
