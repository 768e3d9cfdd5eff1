#pragma once
// The game-flow singleton. It starts the game scene (catalogues, saved data,
// garden, first level, main screen), carries the flow from level to level, and
// wraps the publisher's advertising and analytics service with the game's own
// rules: an interstitial freezes the game until it closes, a second advert
// request while one is up is answered at once, every open and close is
// logged, and analytics events carry the parameters the game's reports are
// built on.
#include <functional>
#include <string>

#include "engine/platform/AnalyticsParams.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "framework/GameManagerBase.h"

class GameManager : public GameManagerBase<GameManager> {
public:
    // The analytics targets every event of the game goes to.
    static constexpr std::uint64_t analyticsTargets = 4;

    // Switched on and off by the Beastiary screen.
    engine::Ref<engine::Camera> beastiaryCam;
    // Dimmed and restored by other screens.
    engine::Ref<engine::Light> mainLight;
    // The parameters of the last mini-level start, sent again unchanged when it completes.
    engine::AnalyticsParams miniLevelData;

    // Sees each step of the start-up sequence by name, in order (tests).
    inline static std::function<void(const std::string& step)> startupObserver;

    void VisitFields(engine::FieldVisitor& visitor) override;
    // The start-up sequence of the game scene.
    void Awake() override;

    // Replaces the level in play: the given level object, or (with none) a copy of the selected level.
    void LoadLevel(engine::Ref<engine::GameObject> aLevel = {});
    void LoadAndStartLevel(engine::Ref<engine::GameObject> aLevel);
    void StartLevel() override;
    void PlayerWon();
    void PlayerDied() override;
    void RetryLevel() override {}
    void PlayerRevived() override {}
    // After the game-over popup: the next level is made and the garden shown.
    void NextLevel();
    void NextLevelMerge();
    void GoToMainScreen() override;
    void CleanupGameScene() override;

    // The device-model rule both start paths share: listed models get the medium level.
    static void SetQualityByDeviceModel();
    // The preloader's operating-system and shader-level rule; it overrides the model rule.
    static void SetQualityByOperatingSystem();

    // Mini-level events per ingredient group (true) or per ingredient (false).
    inline static bool miniLevelEventsForGroups = false;
    // Debug cheat: full stocks and instant work in the garden.
    inline static bool EnableSuperCheat = false;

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

    static void GenericAnalyticsCall(const std::string& location);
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
    // The selected level is made while every panel and popup closes.
    void LoadNextLevelBehindClosedScreens();
    static void SendEvent(const std::string& name, const engine::AnalyticsParams& params);

    inline static bool showingInterstitial = false;
    inline static bool showingRewardedVideo = false;
    inline static int interstitialHold = 0;
};
