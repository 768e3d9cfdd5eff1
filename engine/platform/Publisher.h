#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/AdPresenter.h"
#include "engine/platform/AnalyticsParams.h"

namespace engine {

// How the stand-in behaves. A real advertising service would need keys and
// account details; none are built in: they would be settings here.
struct PublisherSettings {
    std::string appKey;               // the service's application key; unused by the stand-in
    double interstitialSeconds = 3.0; // overlay countdown; 0 or less closes within the show call
    double rewardedSeconds = 5.0;     // watch time for a reward; 0 or less rewards within the show call
    bool interstitialsAvailable = true;
    bool rewardedVideosAvailable = true;
    bool adsNeedConnection = true;                  // no adverts or banner while the internet is unreachable
    int bannerHeight = 150;                         // pixels
    int consentState = 0;                           // see Publisher::Consent
    std::string eventsFileName = "analytics.jsonl"; // in the data folder
};

// Our own stand-in for the publisher's advertising and analytics service: it
// serves exactly the calls the game makes. Adverts are a full-screen overlay
// (drawn by an AdPresenter) that closes itself after a countdown in real time;
// the close callback and the rewarded-video result are each invoked exactly
// once, also when no advert could be shown. Analytics events and mission events
// are appended, one JSON object per line, to a file in the data folder.
// Everything runs on the main thread.
class Publisher {
public:
    // The consent states a privacy framework reports. The settings screen
    // offers the privacy button while consent applies (granted or denied).
    enum Consent { ConsentUnknown = 0, ConsentGranted = 1, ConsentDenied = 2, ConsentNotApplicable = 3 };

    // The game's service. The frame loop advances its countdowns on unscaled
    // time (adverts run while the game's time scale is 0), and a world reset
    // puts it back to a fresh start.
    static Publisher& Get();

    Publisher();
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    void Configure(PublisherSettings settings);
    const PublisherSettings& settings() const { return config; }
    // nullptr restores the presenter that only logs.
    void SetPresenter(std::shared_ptr<AdPresenter> presenter);

    // Start-up. Adverts and the banner are refused until it ran; calling it again does nothing.
    void Initialize();
    bool started() const { return isStarted; }

    // Shows a full-screen advert. onClose runs once: when the overlay closes, or
    // at once when no advert is shown (not started, none available, offline, or
    // another advert is on screen). True when an advert was shown.
    bool ShowInterstitial(const std::string& placement, std::function<void()> onClose);

    bool IsRewardedVideoReady(const std::string& placement = {}) const;
    // Shows a rewarded video. onResult runs once: true when it was watched to
    // the end, false when it was closed early or could not be shown.
    bool ShowRewardedVideo(const std::string& placement, std::function<void(bool)> onResult);
    // Tests decide how the next rewarded videos end: each queued result is
    // reported as soon as its video is shown.
    void ScriptRewardedResult(bool watchedToEnd);

    bool isShowingAd() const { return ad.has_value(); }
    std::optional<AdKind> currentAdKind() const;
    std::string currentPlacement() const;
    // The overlay's close button. A second request for the same advert does nothing.
    void RequestCloseAd();
    // Advances the overlay's countdown by real seconds.
    void Tick(double realSeconds);

    void ShowBanner();
    void HideBanner();
    bool bannerVisible() const { return bannerShown; }
    // Banner status: handlers hear the banner's height when it shows and 0 when it hides.
    int AddBannerStatusHandler(std::function<void(int)> handler);
    void RemoveBannerStatusHandler(int handle);

    // Analytics: one line each in the events file, parameters in the given order.
    void LogEvent(std::uint64_t targets, const std::string& name, const AnalyticsParams& params,
                  bool timed = false, bool internal = false);
    void MissionStarted(int mission, const AnalyticsParams& params);
    void MissionComplete(const AnalyticsParams& params);
    // Where the lines go; empty when there is no data folder (lines are then only kept in memory).
    std::string eventsFilePath() const;
    // The most recent lines written, oldest first.
    const std::deque<std::string>& recentEventLines() const { return recentLines; }

    void ShowRatingPrompt();
    void ShowPrivacySettings();
    int consentState() const { return consent; }
    void SetConsentState(int state);

    bool internetReachable() const;

    struct Counts {
        int interstitials = 0, rewardedVideos = 0, ratingPrompts = 0, privacyScreens = 0;
    };
    const Counts& counts() const { return shown; }

    // Back to a fresh process: no advert, banner or handlers, default settings.
    void Reset();

private:
    struct ActiveAd {
        AdKind kind;
        std::string placement;
        double remaining;
        int shownSeconds;
        std::function<void()> onClose;
        std::function<void(bool)> onResult;
    };
    bool AdsBlocked(const char* what, const std::string& placement) const;
    void Finish(bool watchedToEnd);
    void UpdateCountdown();
    void WriteLine(const std::string& line);
    void RaiseBannerStatus(int height);

    PublisherSettings config;
    std::shared_ptr<AdPresenter> view;
    bool isStarted = false;
    std::optional<ActiveAd> ad;
    std::deque<bool> scripted;
    bool bannerShown = false;
    struct Handler {
        int handle;
        std::function<void(int)> fn;
    };
    std::vector<Handler> bannerHandlers;
    int nextHandle = 1;
    int consent = 0;
    Counts shown;
    std::deque<std::string> recentLines;
    bool warnedNoFolder = false;
    bool failingWrites = false; // the last write to the events file failed
};

} // namespace engine
