#pragma once
// The main panel: start the level, settings, level select, and once the first
// level is behind the player the garden and the collection book.
#include "engine/core/GameObject.h"
#include "screens/UI_ElementBase.h"

class UI_Main : public UI_Panel {
public:
    engine::Ref<engine::GameObject> gardenButton;
    engine::Ref<engine::GameObject> beastiaryButton;
    engine::Ref<engine::GameObject> beastiaryNewTag;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    // Shown straight away: no open animation or sound.
    void OnEnable() override;

    void ClickedStartLevel();
    void ClickedSettings();
    void ClickedLevelSelect();
    void ClickedGarden();
    void ClickedBeastiary();

    // Also called by the collection popup when it hides.
    void ToggleBeastiaryNewTag();
    // Whether some saved Brewling's ingredient set has not been shown as new yet.
    static bool ShouldShowBeastiaryNew();
    // Whether the player has won any level: the garden and Beastiary buttons show from then on.
    static bool HasWonALevel();

private:
    static void ShowGarden();
};
