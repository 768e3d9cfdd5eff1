/*
 * Simulates an advert and analytics service: it decides what shows and when it closes, and writes
 * events as JSON lines. At most one advert is active; a Show call stores it, Tick runs its time
 * down once per frame, and Finish clears it and reports to the caller. Initialize must come before
 * adverts and banners, whereas events and the rating and privacy screens do not check for it. The
 * presenter is told what to display, and game callbacks run through a wrapper that logs standard
 * exceptions. A world reset returns the service to its unstarted state, so it must be set up again
 * afterwards.
 */
#include "engine/core/Application.h"
#include "engine/platform/Publisher.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/platform/Network.h"
#include "engine/platform/internal/PublisherClock.h"

namespace engine {
namespace {

constexpr std::size_t kRecentLines = 512;

// The ordered JSON type keeps parameters in the order they were set; the default type would sort
// them by key.
nlohmann::ordered_json ToJson(const AnalyticsParams& params) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params) {
        if (value.isBool())
            out[key] = value.asBool();
        else if (value.isInt())
            out[key] = value.asInt();
        else
            out[key] = value.asString();
    }
    return out;
}

// Callbacks belong to game code; one that fails must not take the frame loop
// down with it, and the service must be in a consistent state when it runs.
template <typename Fn> void RunCallback(const char* what, const std::string& placement, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("Publisher: exception in the ") + what + " callback of \"" + placement +
                   "\": " + e.what());
    }
}

// The name is joined to the data folder with a slash, so path parts are turned down:
// "events.jsonl" passes, "../events.jsonl" does not.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Ties the service to the engine loop. Unscaled frame time drives the countdown, so an advert
// still runs out while game time is slowed or stopped.
class PublisherClock : public EngineSystem {
public:
    const char* systemName() const override { return "Publisher"; }
    void BeginFrame() override { Publisher::Get().Tick(Time::unscaledDeltaTime()); }
    void OnWorldReset() override { Publisher::Get().Reset(); }
};

} // namespace

Publisher& Publisher::Get() {
    static Publisher instance;
    return instance;
}

EngineSystem& PublisherFrameClock() {
    static PublisherClock clock;
    return clock;
}

// The view starts as a logging presenter and SetPresenter swaps null for another one, so it can be
// used without a null check.
Publisher::Publisher() : view(std::make_shared<LoggingAdPresenter>()) {}

Publisher::~Publisher() = default;

// Replaces the settings as a whole. A bad file name is swapped for the default and the rest still
// applies. The consent state is overwritten too, undoing an earlier SetConsentState. An advert on
// screen keeps the time it started with.
void Publisher::Configure(PublisherSettings settings) {
    if (!PlainFileName(settings.eventsFileName)) {
        Log::Warning("Publisher: events file name \"" + settings.eventsFileName +
                     "\" is not a plain file name; using analytics.jsonl");
        settings.eventsFileName = "analytics.jsonl";
    }
    config = std::move(settings);
    consent = config.consentState;
}

void Publisher::SetPresenter(std::shared_ptr<AdPresenter> presenter) {
    view = presenter ? std::move(presenter) : std::make_shared<LoggingAdPresenter>();
}

void Publisher::Initialize() {
    if (isStarted) return;
    isStarted = true;
    Log::Info("Publisher: started");
}

bool Publisher::internetReachable() const {
    return Network::internetReachable();
}

// Logs the first reason that applies, in this order: not started, another advert showing, no
// connection. True means the caller must not show.
bool Publisher::AdsBlocked(const char* what, const std::string& placement) const {
    std::string why;
    if (!isStarted)
        why = "the service has not been started";
    else if (ad)
        why = "another advert is showing";
    else if (config.adsNeedConnection && !internetReachable())
        why = "the internet is unreachable";
    if (why.empty()) return false;
    Log::Warning(std::string("Publisher: no ") + what + " for \"" + placement + "\": " + why);
    return true;
}

// The close callback runs whether or not an advert appears, so a game waiting on it can always go
// on; the return value tells the cases apart.
bool Publisher::ShowInterstitial(const std::string& placement, std::function<void()> onClose) {
    bool blocked = AdsBlocked("interstitial", placement);
    if (!blocked && !config.interstitialsAvailable) {
        Log::Info("Publisher: no interstitial available for \"" + placement + "\"");
        blocked = true;
    }
    if (blocked) {
        if (onClose) RunCallback("close", placement, onClose);
        return false;
    }
    ++shown.interstitials;
    // The -1 matches no real countdown value, so the first UpdateCountdown is sure to reach the
    // presenter.
    ad = ActiveAd{AdKind::Interstitial, placement, config.interstitialSeconds, -1,
                  std::move(onClose),   nullptr};
    Log::Info("Publisher: interstitial \"" + placement + "\" shown");
    view->ShowAd(AdKind::Interstitial, placement);
    // With no duration the advert closes within this call, so onClose has run before true is
    // returned.
    if (config.interstitialSeconds <= 0)
        Finish(true);
    else
        UpdateCountdown();
    return true;
}

// Mirrors the conditions ShowRewardedVideo checks, but without logging, so it can be polled. The
// placement makes no difference.
bool Publisher::IsRewardedVideoReady(const std::string&) const {
    return isStarted && !ad && config.rewardedVideosAvailable &&
           (!config.adsNeedConnection || internetReachable());
}

// The result callback gets false when nothing could be shown, so the caller needs no separate
// failure path.
bool Publisher::ShowRewardedVideo(const std::string& placement, std::function<void(bool)> onResult) {
    bool blocked = AdsBlocked("rewarded video", placement);
    if (!blocked && !config.rewardedVideosAvailable) {
        Log::Info("Publisher: no rewarded video available for \"" + placement + "\"");
        blocked = true;
    }
    if (blocked) {
        if (onResult) RunCallback("result", placement, [&] { onResult(false); });
        return false;
    }
    ++shown.rewardedVideos;
    ad = ActiveAd{AdKind::RewardedVideo, placement, config.rewardedSeconds, -1, nullptr, std::move(onResult)};
    Log::Info("Publisher: rewarded video \"" + placement + "\" shown");
    view->ShowAd(AdKind::RewardedVideo, placement);
    // A scripted result goes before the duration and ends the video at once. It is used up only by
    // a video that was really shown; a blocked request leaves the queue alone.
    if (!scripted.empty()) {
        bool result = scripted.front();
        scripted.pop_front();
        Finish(result);
    } else if (config.rewardedSeconds <= 0) {
        Finish(true);
    } else {
        UpdateCountdown();
    }
    return true;
}

void Publisher::ScriptRewardedResult(bool watchedToEnd) {
    scripted.push_back(watchedToEnd);
}

std::optional<AdKind> Publisher::currentAdKind() const {
    return ad ? std::optional<AdKind>(ad->kind) : std::nullopt;
}

std::string Publisher::currentPlacement() const {
    return ad ? ad->placement : std::string();
}

// Does nothing without an advert, so a late press of a close button is harmless.
void Publisher::RequestCloseAd() {
    if (!ad) return;
    // Closing a rewarded video before its end forfeits the reward.
    Finish(ad->kind == AdKind::Interstitial || ad->remaining <= 0);
}

void Publisher::Tick(double realSeconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // times.
    if (!ad || !(realSeconds > 0)) return;
    ad->remaining -= realSeconds;
    if (ad->remaining <= 0)
        Finish(true);
    else
        UpdateCountdown();
}

void Publisher::UpdateCountdown() {
    // Rounding up keeps a number on screen for its full second: 2.4 left reads 3, and 2 appears
    // once 2.0 is reached. Frames in between return early without calling the presenter.
    int seconds = static_cast<int>(std::ceil(ad->remaining));
    if (seconds == ad->shownSeconds) return;
    ad->shownSeconds = seconds;
    view->SetCountdown((ad->kind == AdKind::Interstitial ? "Closes in " : "Reward in ") +
                       std::to_string(seconds));
}

// Needs an active advert; the callers make sure of one.
void Publisher::Finish(bool watchedToEnd) {
    // Taken out first: the callback may well ask for the next advert.
    ActiveAd done = std::move(*ad);
    // Moving from an optional leaves it engaged, so without this reset the advert would still
    // count as showing and block the next one.
    ad.reset();
    view->HideAd();
    if (done.kind == AdKind::Interstitial) {
        Log::Info("Publisher: interstitial \"" + done.placement + "\" closed");
        if (done.onClose) RunCallback("close", done.placement, done.onClose);
    } else {
        Log::Info("Publisher: rewarded video \"" + done.placement + "\" " +
                  (watchedToEnd ? "watched to the end" : "closed early"));
        if (done.onResult) RunCallback("result", done.placement, [&] { done.onResult(watchedToEnd); });
    }
}

// Repeated calls while the banner is up do nothing, so handlers are not told twice. A refused
// request is not remembered; the game has to ask again.
void Publisher::ShowBanner() {
    if (bannerShown) return;
    if (!isStarted) {
        Log::Warning("Publisher: banner requested before the service was started");
        return;
    }
    if (config.adsNeedConnection && !internetReachable()) {
        Log::Warning("Publisher: banner not loaded: the internet is unreachable");
        return;
    }
    bannerShown = true;
    view->ShowBanner(config.bannerHeight);
    RaiseBannerStatus(config.bannerHeight);
}

void Publisher::HideBanner() {
    if (!bannerShown) return;
    bannerShown = false;
    view->HideBanner();
    // Handlers receive the height the banner takes up, so zero means the space is free again.
    RaiseBannerStatus(0);
}

int Publisher::AddBannerStatusHandler(std::function<void(int)> handler) {
    // The counter is not rewound by Reset, so a handle kept from before it cannot remove a newer
    // handler.
    int handle = nextHandle++;
    bannerHandlers.push_back({handle, std::move(handler)});
    return handle;
}

void Publisher::RemoveBannerStatusHandler(int handle) {
    std::erase_if(bannerHandlers, [&](const Handler& h) { return h.handle == handle; });
}

// Working from the copy, a handler removed during the round is still called in it, and one added
// meanwhile first hears the next change.
void Publisher::RaiseBannerStatus(int height) {
    // A copy: handlers may unsubscribe while they are being called.
    auto handlers = bannerHandlers;
    for (auto& h : handlers)
        if (h.fn) RunCallback("banner status", "banner", [&] { h.fn(height); });
}

// An empty path means there is no data folder, which WriteLine takes as memory only.
std::string Publisher::eventsFilePath() const {
    const std::string& folder = Application::persistentDataPath();
    if (folder.empty()) return {};
    return folder + "/" + config.eventsFileName;
}

// The line enters the recent list before the file is tried, so it can be looked up there even when
// writing fails. The list holds 512 lines; the 513th pushes out the first.
void Publisher::WriteLine(const std::string& line) {
    recentLines.push_back(line);
    if (recentLines.size() > kRecentLines) recentLines.pop_front();
    std::string path = eventsFilePath();
    if (path.empty()) {
        if (!warnedNoFolder)
            Log::Warning("Publisher: no data folder; analytics events are kept in memory only");
        warnedNoFolder = true;
        return;
    }
    // The file is opened afresh for each line, so a changed folder or file name, or a disk with
    // room again, takes effect at the next event.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line << '\n';
    // A full disk only shows when the line leaves the buffer.
    out.flush();
    if (out) {
        if (failingWrites) Log::Info("Publisher: analytics events reach " + path + " again");
        failingWrites = false;
        return;
    }
    // One warning per failing stretch: a full disk would otherwise log every event.
    if (!failingWrites)
        Log::Warning("Publisher: cannot write analytics events to " + path +
                     "; events are lost until it works again");
    failingWrites = true;
}

void Publisher::LogEvent(std::uint64_t targets, const std::string& name, const AnalyticsParams& params,
                         bool timed, bool internal) {
    if (name.empty()) {
        Log::Warning("Publisher: analytics event without a name dropped");
        return;
    }
    nlohmann::ordered_json j;
    j["time"] = DateTime::Now().ToString();
    j["type"] = "event";
    j["name"] = name;
    j["targets"] = targets;
    j["timed"] = timed;
    j["internal"] = internal;
    j["params"] = ToJson(params);
    // Compact output puts one object on one line, as newlines inside texts are escaped. Invalid
    // UTF-8 is replaced, where the default handler would throw and lose the event.
    WriteLine(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void Publisher::MissionStarted(int mission, const AnalyticsParams& params) {
    nlohmann::ordered_json j;
    j["time"] = DateTime::Now().ToString();
    j["type"] = "missionStarted";
    j["mission"] = mission;
    j["params"] = ToJson(params);
    WriteLine(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void Publisher::MissionComplete(const AnalyticsParams& params) {
    nlohmann::ordered_json j;
    j["time"] = DateTime::Now().ToString();
    j["type"] = "missionComplete";
    j["params"] = ToJson(params);
    WriteLine(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void Publisher::ShowRatingPrompt() {
    ++shown.ratingPrompts;
    Log::Info("Publisher: rating prompt");
    view->ShowRatingPrompt();
}

// Shows the current consent state, which may differ from the configured one after SetConsentState.
void Publisher::ShowPrivacySettings() {
    ++shown.privacyScreens;
    Log::Info("Publisher: privacy settings");
    view->ShowPrivacySettings(consent);
}

// Changes the working value and not the settings, so the next Configure or Reset overwrites it.
void Publisher::SetConsentState(int state) {
    consent = state;
}

// Anything on screen is hidden through the old presenter before the view is replaced at the end;
// the other way round, its overlay would stay up. Banner handlers are dropped before they could
// hear of the hiding, and a custom presenter has to be set again.
void Publisher::Reset() {
    if (ad) {
        ad.reset(); // no callbacks: whoever asked is gone with the world
        view->HideAd();
    }
    if (bannerShown) view->HideBanner();
    bannerShown = false;
    bannerHandlers.clear();
    scripted.clear();
    isStarted = false;
    config = PublisherSettings{};
    consent = config.consentState;
    shown = Counts{};
    recentLines.clear();
    warnedNoFolder = false;
    failingWrites = false;
    view = std::make_shared<LoggingAdPresenter>();
}

} // namespace engine
