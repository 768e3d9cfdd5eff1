#pragma once
// The game-flow singleton. This part of it wraps the publisher's advertising
// and analytics service with the game's own rules: an interstitial freezes the
// game until it closes, a second advert request while one is up is answered
// at once, every open and close is logged, and analytics events carry the
// parameters the game's reports are built on.
#include <functional>
#include <string>

#include "engine/platform/AnalyticsParams.h"
#include "framework/GameManagerBase.h"

class GameManager : public GameManagerBase<GameManager> {
public:
    // The analytics targets every event of the game goes to.
    static constexpr std::uint64_t analyticsTargets = 4;

    // The parameters of the last mini-level start, sent again unchanged when it completes.
    engine::AnalyticsParams miniLevelData;

    // Mini-level events per ingredient group (true) or per ingredient (false).
    inline static bool miniLevelEventsForGroups = false;
    // Debug cheat: full stocks and instant work in the garden.
    inline static bool EnableSuperCheat = false;

    // Opens the rating popup; the screen controller sets it once it exists.
    inline static std::function<void()> rateUsPopupOpener;

    // True from an interstitial request until its close callback has run.
    static bool isShowingInterstitial() { return showingInterstitial; }
    // True from a rewarded-video request until its result has been reported.
    static bool isShowingRewardedVideo() { return showingRewardedVideo; }

    // Freezes the game (time scale 0, the level's liquid and render-texture
    // cameras hidden) until the advert closes, then runs onClose. A request
    // while one is showing runs its onClose at once and returns false.
    static bool ShowInterstitial(const std::string& location, std::function<void()> onClose = {});
    // Shows a rewarded video and reports whether the reward was earned. A
    // request while one is showing is answered at once with false, so a
    // double tap can never pay twice.
    static bool ShowRV(const std::string& location, std::function<void(bool)> result = {});
    // Opens the rating popup unless the player has rated already.
    static void ShowRateUs();
    // The platform's own rating prompt (the rating popup's rate button).
    static void ShowRatingPrompt();
    static void ShowBanner();

    // {"online": whether the internet is reachable}, made anew on each call.
    static engine::AnalyticsParams missionData();
    // The level-progress events of the selected level.
    static void MissionStarted();
    static void MissionComplete();

    void GenericAnalyticsCall(const std::string& location);
    void IngredientAdded(const std::string& ingredientType, int miniMission);
    // The first use of an ingredient is only recorded; later uses are reported.
    void IngredientRepeated(const std::string& ingredientType, int miniMission);
    void IngredientUnlockedGarden(const std::string& ingredientType);
    void IngredientUnlockedLevel(const std::string& ingredientType, int miniMission);
    void EnterIdleGame();
    void ExitIdleGame();
    void MiniLevelStarted(const std::string& miniMissionName);
    void MiniLevelCompleted();

    // Writes what PlayerData holds in memory: the saved Brewlings (already
    // written as they change) and the Beastiary's shown-new sets.
    void SaveEverything();
    // The save moments: focus lost, paused, quitting, or this manager switched off.
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDisable() override;

    // Forgets advert state of a world that went away (called on world reset).
    static void ResetAdvertState();

private:
    static void SendEvent(const std::string& name, const engine::AnalyticsParams& params);

    inline static bool showingInterstitial = false;
    inline static bool showingRewardedVideo = false;
    inline static int interstitialHold = 0;
};
