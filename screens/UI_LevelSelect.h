#pragma once
// The level-select panel: one entry per level of the catalogue; tapping one
// makes it the selected level and goes back to the main panel.
#include <vector>

#include "screens/UI_ElementBase.h"
#include "screens/UI_LevelElement.h"

class UI_LevelSelect : public UI_Panel {
public:
    // The inactive entry every other entry is copied from.
    engine::Ref<UI_LevelElement> lvlElementTemplate;
    // The entries made so far; never destroyed, only switched off when the catalogue shrinks.
    std::vector<engine::Ref<UI_LevelElement>> levels;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override;

    // The back button: to the main panel without choosing, so the panel is
    // never a dead end (it has no entries at all while the catalogue is empty).
    void ClickedBack();
};
