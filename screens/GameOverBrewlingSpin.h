#pragma once
// Lets the player turn the brewed Brewling behind the game-over popup by
// dragging across the popup: the stand follows the drags half the way each frame.
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

class GameOverBrewlingSpin : public engine::Behaviour, public engine::IDragHandler {
public:
    float rotationSpeed = 10;
    // Degrees about the vertical axis the drags ask for.
    float wantedRotation = 0;
    // Degrees applied.
    float rotation = 0;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void Update() override;
};
