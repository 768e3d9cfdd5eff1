#pragma once
// The popup that gives the player a new cauldron: opening it raises the saved
// cauldron level and shows the new cauldron; collect puts it into the level.
// It opens without animation or sound.
#include "engine/core/Transform.h"
#include "screens/UI_ElementBase.h"

class UI_CauldronReward : public UI_Popup {
public:
    // Parent of the cauldron model shown in the popup.
    engine::Ref<engine::Transform> cauldronPivot;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void SpawnCauldron();
    void ClickedCollect();
};
