/*
 * Puts the game's rules between its code and the publisher's adverts and analytics, and writes the
 * save at the moments the game may stop. An advert request raises a static flag, hands the
 * publisher a callback and returns; the callback lowers the flag and then runs the caller's
 * function. The flags belong to the class and not to an object, so they outlive a world and are
 * cleared by a listener on its reset. Analytics events take their level number from PlayerData and
 * leave through SendEvent, while mission start and completion go to the publisher directly.
 */
#include "framework/GameManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Publisher.h"
#include "framework/PlayerData.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/SaveCommit.h"
#include "framework/TimeScaleHold.h"
#include "screens/CanvasController.h"
#include "level/Level.h"

namespace {
// The publisher's stand-in drops a showing advert without calling back when
// the world resets; the flags must go with it or the next world could never
// show an advert again.
void HookWorldReset() {
    // A function-local static is initialised once, so the listener is added once however often
    // adverts are requested. The comma expression adds it and then yields true to fill the flag.
    // Both advert methods call this before they raise a flag.
    static const bool hooked =
        (engine::World::Get().onReset.AddListener([] { GameManager::ResetAdvertState(); }), true);
    (void)hooked;
}

int LevelNumber(int levelIdx) {
    return PlayerData::LevelNumber(levelIdx);
}
} // namespace

void GameManager::ResetAdvertState() {
    showingInterstitial = false;
    showingRewardedVideo = false;
    interstitialHold = 0;
}

void GameManager::SaveEverything() {
    // Must precede the sync below, so that the Brewlings written here are part of what reaches the
    // disk.
    PlayerData::SaveBrewlingsToDisk();
    // A pause, a focus loss or quitting may be the last the game hears: what
    // was committed since the last sync reaches the disk now.
    engine::SaveStore::Save();
}

// Only losing the focus saves; getting it back does nothing. OnApplicationPause follows the same
// pattern.
void GameManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) SaveEverything();
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused) SaveEverything();
}

void GameManager::OnApplicationQuit() {
    SaveEverything();
}

void GameManager::OnDisable() {
    SaveEverything();
}

// Everything the close callback undoes is set up before the publisher is called, so the callback
// finds the flag and the hold's id in place even if it runs inside that call. A refused request
// still runs its onClose, so a flow that waits for the advert to end goes on either way.
bool GameManager::ShowInterstitial(const std::string& location, std::function<void()> onClose) {
    HookWorldReset();
    if (showingInterstitial) {
        if (onClose) onClose();
        return false;
    }
    if (auto level = Level::current) level->ToggleRTCameras(false);
    showingInterstitial = true;
    interstitialHold = TimeScaleHold::Begin("Interstitial " + location);
    engine::Log::Error("Interstitial.Open: " + location);
    // The callback owns copies of location and onClose because it can run long after this method
    // has returned.
    return engine::Publisher::Get().ShowInterstitial(location, [location, onClose = std::move(onClose)] {
        engine::Log::Error("Interstitial.Close: " + location);
        // Only this advert's hold ends: a freeze someone else holds (the
        // rating popup) outlives the advert.
        TimeScaleHold::End(interstitialHold);
        interstitialHold = 0;
        showingInterstitial = false;
        // Looks the level up again, because the one in play may have changed since the advert
        // opened; the pointer from the request is not kept.
        if (auto level = Level::current) level->ToggleRTCameras(true);
        // Runs last, with the hold ended and the flag down, so onClose may itself ask for another
        // interstitial without being turned away.
        if (onClose) onClose();
    });
}

// The result function is called on both paths: with false at once when a video is already up,
// otherwise with the publisher's answer. The flag falls before that call, so the result function
// may request the next video.
bool GameManager::ShowRV(const std::string& location, std::function<void(bool)> result) {
    HookWorldReset();
    if (showingRewardedVideo) {
        engine::Log::Info("RV.Busy: " + location);
        if (result) result(false);
        return false;
    }
    showingRewardedVideo = true;
    engine::Log::Error("RV.Open: " + location);
    return engine::Publisher::Get().ShowRewardedVideo(location,
                                                      [location, result = std::move(result)](bool earned) {
                                                          engine::Log::Error("RV.Close: " + location);
                                                          showingRewardedVideo = false;
                                                          // What the video pays commits with what it changed.
                                                          const SaveCommit commit;
                                                          // The commit object above lives until the callback
                                                          // ends, so all changes made in here fall within its
                                                          // lifetime.
                                                          if (result) result(earned);
                                                      });
}

void GameManager::ShowRateUs() {
    if (PlayerData::DidRate()) return;
    CanvasController::Open(CanvasController::Popups::RateUs);
}

void GameManager::ShowRatingPrompt() {
    engine::Publisher::Get().ShowRatingPrompt();
}

void GameManager::ShowBanner() {
    engine::Publisher::Get().ShowBanner();
}

engine::AnalyticsParams GameManager::missionData() {
    return {{"online", engine::Publisher::Get().internetReachable()}};
}

void GameManager::MissionStarted() {
    engine::Publisher::Get().MissionStarted(LevelNumber(PlayerData::SelectedLevelIdx()), missionData());
}

// Passes no level number, unlike MissionStarted; the parameters hold only the online state of this
// moment.
void GameManager::MissionComplete() {
    engine::Publisher::Get().MissionComplete(missionData());
}

// The one exit for the events below, so they all go to the same targets with the same options.
void GameManager::SendEvent(const std::string& name, const engine::AnalyticsParams& params) {
    engine::Publisher::Get().LogEvent(analyticsTargets, name, params, false, false);
}

// The location itself becomes the event's name, and the level is the last one played, not the one
// selected.
void GameManager::GenericAnalyticsCall(const std::string& location) {
    SendEvent(location, {{"lastMissionID", LevelNumber(PlayerData::LastPlayedLevelIdx())}});
}

void GameManager::IngredientAdded(const std::string& ingredientType, int miniMission) {
    SendEvent("ingredientAdded", {{"missionID", LevelNumber(PlayerData::SelectedLevelIdx())},
                                  {"ingredientType", ingredientType},
                                  {"miniMission", miniMission}});
}

// The list is fetched as a whole, extended and written back. For a type not yet in it, the first
// call adds it and sends nothing, and the second finds it and sends the event. The miniMission of
// that first call is not kept.
void GameManager::IngredientRepeated(const std::string& ingredientType, int miniMission) {
    auto used = PlayerData::UsedIngredients();
    if (std::find(used.begin(), used.end(), ingredientType) == used.end()) {
        used.push_back(ingredientType);
        PlayerData::SetUsedIngredients(used);
        return;
    }
    SendEvent("ingredientRepeated", {{"lastMissionID", LevelNumber(PlayerData::SelectedLevelIdx())},
                                     {"ingredientType", ingredientType},
                                     {"miniMission", miniMission}});
}

// An unlock in the garden belongs to no mini-mission, hence -1, and reports the last played level.
// IngredientUnlockedLevel sends the same event with the selected level and its real mini-mission.
void GameManager::IngredientUnlockedGarden(const std::string& ingredientType) {
    SendEvent("ingredientUnlocked", {{"lastMissionID", LevelNumber(PlayerData::LastPlayedLevelIdx())},
                                     {"ingredientType", ingredientType},
                                     {"miniMission", -1},
                                     {"unlockLocation", "Garden"}});
}

void GameManager::IngredientUnlockedLevel(const std::string& ingredientType, int miniMission) {
    SendEvent("ingredientUnlocked", {{"lastMissionID", LevelNumber(PlayerData::SelectedLevelIdx())},
                                     {"ingredientType", ingredientType},
                                     {"miniMission", miniMission},
                                     {"unlockLocation", "inside_level"}});
}

void GameManager::EnterIdleGame() {
    SendEvent("enterIdleGame", {{"lastMissionID", LevelNumber(PlayerData::LastPlayedLevelIdx())}});
}

void GameManager::ExitIdleGame() {
    SendEvent("exitIdleGame", {{"lastMissionID", LevelNumber(PlayerData::LastPlayedLevelIdx())}});
}

void GameManager::MiniLevelStarted(const std::string& miniMissionName) {
    // Kept in the member so that completion reports the same values even if the selected level or
    // group has changed by then. The group index counts from 0 and is reported from 1: index 2
    // becomes 3, and with no current level the value is 1.
    miniLevelData = {{"missionID", LevelNumber(PlayerData::SelectedLevelIdx())},
                     {"miniMissionID", (Level::current ? Level::current->currentIngredientGroupIdx : 0) + 1},
                     {"miniMissionName", miniMissionName}};
    SendEvent("miniLevelStarted", miniLevelData);
}

// Relies on MiniLevelStarted having filled the data. The data is not cleared afterwards, so a
// second completion would send the same values again.
void GameManager::MiniLevelCompleted() {
    SendEvent("miniLevelCompleted", miniLevelData);
}
