// The game flow of GameManager: the start-up sequence of the game scene and
// the moves from level to level. The advertising wrappers are in GameManager.cpp.
#include <array>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/Publisher.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/QualitySettings.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameController.h"
#include "framework/GameManager.h"
#include "framework/GameSettings.h"
#include "framework/GameState.h"
#include "framework/HapticFeedback.h"
#include "framework/LayerManager.h"
#include "level/BrewlingNames.h"
#include "framework/Localization.h"
#include "framework/ObjectPool.h"
#include "framework/PlayerData.h"
#include "framework/Preloader.h"
#include "level/CurveManager.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "garden/GardenController.h"
#include "screens/CanvasController.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(GameManager)
BREW_REGISTER_COMPONENT(GameController)

namespace {
bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (auto p : parts)
        if (Contains(text, p)) return true;
    return false;
}

// Called before the work it names, so the last name an observer saw is the step that was running
// when start-up stopped.
void Step(const char* name) {
    if (GameManager::startupObserver) GameManager::startupObserver(name);
}

// Reached through its accessor (which loads it and runs Init the first time),
// then given its second Init: every catalogue's Init must be safe to repeat.
template <typename T> void InitAsset(const char* name) {
    Step(name);
    if (T* asset = T::Instance()) asset->Init();
}
} // namespace

void GameManager::VisitFields(engine::FieldVisitor& v) {
    v("beastiaryCam", beastiaryCam);
    v("mainLight", mainLight);
}

// Compares the whole model string, so "iPad7,11" matches while "iPad7,1" does not. The first match
// sets level 1 and ends the search; without a match the quality level is left as it was.
void GameManager::SetQualityByDeviceModel() {
    static constexpr std::array<std::string_view, 5> mediumModels{"iPad7,11", "iPad7,12", "iPhone10,3",
                                                                  "iPhone10,6", "iPhone11,8"};
    const std::string& model = engine::SystemInfo::deviceModel();
    for (auto m : mediumModels) {
        if (!model.empty() && model == m) {
            engine::QualitySettings::SetQualityLevel(1);
            engine::Log::Error("Set Medium Quality Level!");
            return;
        }
    }
    engine::Log::Error("Using default Very High Quality Level!");
}

// The branches run in order and the first hit wins: "API-28" gets level 1 even with a shader level
// of 50, because the shader level is only asked after every version test has failed. A system that
// matches nothing keeps the level it already had.
void GameManager::SetQualityByOperatingSystem() {
    const std::string& os = engine::SystemInfo::operatingSystem();
    if (Contains(os, "API-23"))
        engine::QualitySettings::SetQualityLevel(3);
    else if (ContainsAny(os, {"API-24", "API-25"}))
        engine::QualitySettings::SetQualityLevel(2);
    else if (ContainsAny(os, {"API-26", "API-27", "API-28"}))
        engine::QualitySettings::SetQualityLevel(1);
    else if (ContainsAny(os, {"API-29", "API-30", "API-31", "API-32", "API-33"}) ||
             engine::SystemInfo::graphicsShaderLevel() >= 45)
        engine::QualitySettings::SetQualityLevel(0);
}

void GameManager::Awake() {
    Step("Register");
    GameManagerBase<GameManager>::Awake();
    // A second manager stops here; going on would repeat the whole start-up and replace the level
    // in play.
    if (isDuplicate()) return;

    if (!Preloader::didPreload) {
        // Started without the preloader: only the older rule of the model list and one OS version.
        Step("Quality");
        SetQualityByDeviceModel();
        // Runs after the model rule, so it has the last word on API-23. This path gives that
        // version level 1, while SetQualityByOperatingSystem gives it level 3.
        if (Contains(engine::SystemInfo::operatingSystem(), "API-23"))
            engine::QualitySettings::SetQualityLevel(1);
        Step("PublisherStart");
        engine::Publisher::Get().Initialize();
    }

    InitAsset<Localization>("Localization");
    InitAsset<GameSettings>("GameSettings");
    InitAsset<CurveManager>("CurveManager");
    InitAsset<MeshAssets>("MeshAssets");
    // Must come before LoadLevel below, which takes both the controller template and the selected
    // level from this catalogue.
    InitAsset<LevelAssets>("LevelAssets");
    InitAsset<LayerManager>("LayerManager");
    Step("LoadNames");
    BrewlingNames::LoadNames();

    Step("WallClock");
    PlayerData::KeepWallClockOffset();

    Step("GetSavedBrewlings");
    PlayerData::GetSavedBrewlings();

    Step("TargetFrameRate");
    engine::Application::SetTargetFrameRate(60);

    // On and at once off: its enable loads the garden world and catches up
    // offline work, its disable saves it.
    Step("GardenController");
    // A scene without a garden skips this step and the start-up goes on.
    if (auto garden = GardenController::Find()) {
        garden->gameObject()->SetActive(true);
        garden->gameObject()->SetActive(false);
    }

    Step("LoadLevel");
    LoadLevel();

    Step("OpenMain");
    CanvasController::Open(CanvasController::Panels::Main);

    Step("ShowBanner");
    ShowBanner();
}

// CreateGameController first runs CleanupGameScene, which destroys the old controller and the
// level under it, so there is never a moment with two controllers held here. An empty aLevel
// passes through and makes the new controller copy the selected level.
void GameManager::LoadLevel(engine::Ref<engine::GameObject> aLevel) {
    CreateGameController();
    if (gameController) gameController->LoadLevel(std::move(aLevel));
}

void GameManager::LoadAndStartLevel(engine::Ref<engine::GameObject> aLevel) {
    LoadLevel(std::move(aLevel));
    StartLevel();
}

void GameManager::StartLevel() {
    engine::Ref<Level> level;
    // Level stays empty when there is no controller, no level object or no Level component on it.
    // The mission is then still reported and the in-game panel still opens.
    if (gameController && gameController->currentLevel) level = gameController->currentLevel->GetComponent<Level>();
    // Play on a paused level resumes the mission already reported.
    if (!level || !level->isPaused()) MissionStarted();
    // Comes after the pause check above, which has to see the state the level was in before this
    // call starts it.
    if (level) level->StartLevel();
    CanvasController::Open(CanvasController::Panels::Ingame);
}

void GameManager::PlayerWon() {
    HapticFeedback::Success();
    MissionComplete();
    // Set before the popup opens, so whatever reads the flag while the popup is opening sees this
    // result and not that of the level before.
    GameState::didWinLevel = true;
    CanvasController::Open(CanvasController::Popups::GameOver);
    if (auto tutorial = CanvasController::GetOverlay<UI_Tutorial>())
        tutorial->ShowTutorial(UI_Tutorial::TutorialID::RotateBrewling);
}

void GameManager::PlayerDied() {
    GameState::didWinLevel = false;
    CanvasController::Open(CanvasController::Popups::GameOver);
}

void GameManager::NextLevel() {
    LoadNextLevelBehindClosedScreens();
    if (auto garden = GardenController::Find()) garden->Show();
}

// Main opens last because the helper closes every panel; opened earlier, it would be closed again
// at once.
void GameManager::NextLevelMerge() {
    LoadNextLevelBehindClosedScreens();
    CanvasController::Open(CanvasController::Panels::Main);
}

// Nothing here moves the selected index on: LoadLevel copies whichever level PlayerData names at
// this moment, so the caller must have chosen the next one already.
void GameManager::LoadNextLevelBehindClosedScreens() {
    LoadLevel();
    if (auto screens = CanvasController::Instance()) {
        screens->CloseAllPanels();
        screens->CloseAllPopups();
    }
}

// Leaves no controller and no level behind, so a later StartLevel finds nothing to start until
// LoadLevel has run again.
void GameManager::GoToMainScreen() {
    CleanupGameScene();
    CanvasController::Open(CanvasController::Panels::Main);
}

// Pooled objects go back first, since the base then destroys the controller with everything below
// it, and a pooled object still parented there would be lost to the pool. CreateGameController
// calls this override too, so each level change passes through here.
void GameManager::CleanupGameScene() {
    if (auto pool = ObjectPool::Instance()) pool->ForceReturnAllIngameObjects();
    GameManagerBase<GameManager>::CleanupGameScene();
}

// Both ways end with the level under this controller, and only then does Load run. When no level
// is given and the catalogue has none for the selected index, currentLevel stays empty and nothing
// is loaded.
void GameController::LoadLevel(engine::Ref<engine::GameObject> aLevel) {
    currentLevel = aLevel;
    if (!aLevel) {
        // The copy is created directly below the controller, and the catalogue's original stays
        // unchanged for the next load.
        if (Level* original = LevelAssets::GetLevel(PlayerData::SelectedLevelIdx()))
            currentLevel = engine::Instantiate(*original->gameObject(), transform());
    } else {
        aLevel->transform()->SetParent(transform());
    }
    if (currentLevel)
        if (auto level = currentLevel->GetComponent<Level>()) level->Load();
}
