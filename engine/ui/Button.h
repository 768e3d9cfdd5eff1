#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    // Raised by a click (press and release on the button without a drag).
    Event<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    // Clicks from code, under the same conditions as a touch.
    void Press();
    void VisitFields(FieldVisitor& visitor) override;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;
    // Shown while on (its alpha follows the state).
    Ref<Graphic> graphic;

    bool isOn() const { return on; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    void VisitFields(FieldVisitor& visitor) override;

    void Start() override;
    void OnPointerClick(PointerEventData& eventData) override;

private:
    void ShowState();
    bool on = true;
};

} // namespace engine
