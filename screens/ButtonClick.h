#pragma once
// Plays a click sound when its object is tapped, unless its button is switched off.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"

class ButtonClick : public engine::Behaviour, public engine::IPointerClickHandler {
public:
    // The sound to play; defaultClip when empty.
    std::string clipName;
    std::string defaultClip = "MenuClick";

    // The button component of this object, if any, looked up once.
    engine::Ref<engine::Button> button();

    void VisitFields(engine::FieldVisitor& visitor) override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

private:
    engine::Ref<engine::Button> _button;
};
