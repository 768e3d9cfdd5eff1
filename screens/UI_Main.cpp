#include "screens/UI_Main.h"

#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "garden/GardenController.h"
#include "level/Level.h"
#include "screens/CanvasController.h"
#include "screens/UI_FadeToBlack.h"

BREW_REGISTER_COMPONENT(UI_Main)

void UI_Main::VisitFields(engine::FieldVisitor& v) {
    UI_Panel::VisitFields(v);
    v("gardenButton", gardenButton);
    v("beastiaryButton", beastiaryButton);
    v("beastiaryNewTag", beastiaryNewTag);
}

void UI_Main::Awake() {
    UI_Panel::Awake();
    // Buttons of the scene templates call these by name.
    RegisterMessage("ClickedStartLevel", std::function<void()>([this] { ClickedStartLevel(); }));
    RegisterMessage("ClickedSettings", std::function<void()>([this] { ClickedSettings(); }));
    RegisterMessage("ClickedLevelSelect", std::function<void()>([this] { ClickedLevelSelect(); }));
    RegisterMessage("ClickedGarden", std::function<void()>([this] { ClickedGarden(); }));
    RegisterMessage("ClickedBeastiary", std::function<void()>([this] { ClickedBeastiary(); }));
}

void UI_Main::OnEnable() {
    const int levelIdx = PlayerData::SelectedLevelIdx();
    if (Level::current && Level::current->tempUnlockCauldron && !PlayerData::HasLevelUnlockedCauldron(levelIdx))
        CanvasController::Open(CanvasController::Popups::CauldronReward);

    // The garden and the book mean nothing before a level is won; after that they stay, whichever
    // level is selected (the order wraps to the first after the last).
    const bool wonALevel = HasWonALevel();
    if (gardenButton) gardenButton->SetActive(wonALevel);
    if (beastiaryButton) beastiaryButton->SetActive(wonALevel);
    if (wonALevel) ToggleBeastiaryNewTag();
}

bool UI_Main::HasWonALevel() {
    // Every win brews a species and the brewed list is never shortened; a win that brewed
    // nothing still moved the selection on.
    return PlayerData::SelectedLevelIdx() != 0 || !PlayerData::GetUnlockedBrewlingCombinations().combinations.empty();
}

void UI_Main::ClickedStartLevel() {
    Close([] {
        if (auto game = GameManager::Instance()) game->StartLevel();
    });
}

void UI_Main::ClickedSettings() {
    CanvasController::Open(CanvasController::Popups::Settings);
}

void UI_Main::ClickedLevelSelect() {
    Close([] { CanvasController::Open(CanvasController::Panels::LevelSelect); });
}

void UI_Main::ShowGarden() {
    if (auto garden = GardenController::Find()) {
        garden->Show();
        return;
    }
    // Without a garden in the scene its titled panel still stands in, so the
    // player lands on a screen with a way back rather than on nothing.
    CanvasController::Open(CanvasController::Panels::Garden);
}

void UI_Main::ClickedGarden() {
    // The garden runs on the game's time, which a paused level holds: a level left for the garden is
    // given up, and a fresh copy of it waits for Play.
    if (Level::current && Level::current->isPaused())
        if (auto game = GameManager::Instance()) game->LoadLevel();
    engine::Ref<UI_Main> self(this);
    // The panel goes while the screen is black, so the switch is never seen.
    UI_FadeToBlack::Fade(
        [self] {
            if (self) self->Close(ShowGarden);
        },
        nullptr);
}

void UI_Main::ClickedBeastiary() {
    CanvasController::Open(CanvasController::Popups::Beastiary);
}

void UI_Main::ToggleBeastiaryNewTag() {
    if (beastiaryNewTag) beastiaryNewTag->SetActive(ShouldShowBeastiaryNew());
}

bool UI_Main::ShouldShowBeastiaryNew() {
    for (const auto& brewling : PlayerData::GetSavedBrewlings().brewlings)
        if (PlayerData::ShouldShowAsNewInBeastiary(brewling.ingredients)) return true;
    return false;
}
