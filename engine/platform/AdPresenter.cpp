/*
 * Turns presenter calls into log lines, so the advert flow can be followed without a canvas. No
 * state is kept: showing twice or hiding nothing simply logs again, and no call here closes an
 * advert or answers back to the service.
 */
#include "engine/platform/AdPresenter.h"

#include "engine/core/Log.h"

namespace engine {

void LoggingAdPresenter::ShowAd(AdKind kind, const std::string& placement) {
    // A kind other than Interstitial is logged as a rewarded video.
    Log::Info(std::string("Advert overlay: ") +
              (kind == AdKind::Interstitial ? "interstitial" : "rewarded video") + " \"" + placement + "\"");
}

void LoggingAdPresenter::SetCountdown(const std::string& text) {
    Log::Info("Advert overlay: " + text);
}
void LoggingAdPresenter::HideAd() {
    Log::Info("Advert overlay: hidden");
}
void LoggingAdPresenter::ShowBanner(int heightPixels) {
    Log::Info("Advert banner: shown, " + std::to_string(heightPixels) + " px");
}
void LoggingAdPresenter::HideBanner() {
    Log::Info("Advert banner: hidden");
}
void LoggingAdPresenter::ShowRatingPrompt() {
    Log::Info("Rating prompt: shown");
}
void LoggingAdPresenter::ShowPrivacySettings(int consentState) {
    Log::Info("Privacy settings: shown (consent state " + std::to_string(consentState) + ")");
}

} // namespace engine
