#pragma once
// Puts the publisher stand-in's adverts on screen: a full-screen panel that
// swallows touches, the placement's name, the countdown and a close button, and
// a strip for the banner. The service keeps the logic; this only shows it.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/AdPresenter.h"

namespace engine {

class Text;

class CanvasAdPresenter : public AdPresenter {
public:
    void ShowAd(AdKind kind, const std::string& placement) override;
    void SetCountdown(const std::string& text) override;
    void HideAd() override;
    void ShowBanner(int heightPixels) override;
    void HideBanner() override;
    void ShowRatingPrompt() override;
    void ShowPrivacySettings(int consentState) override;

    Ref<GameObject> overlay() const { return adRoot; }
    Ref<GameObject> banner() const { return bannerRoot; }

    // Installs a canvas presenter as the publisher's.
    static std::shared_ptr<CanvasAdPresenter> Install();

private:
    Ref<GameObject> adRoot;
    Ref<Text> countdown;
    Ref<GameObject> bannerRoot;
};

} // namespace engine
