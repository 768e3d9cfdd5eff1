#pragma once
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A click bound in a template: the method, by message name, on the target
// object's components (the way a designer wires a button to a screen's handler).
struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    void VisitFields(FieldVisitor& visitor);
};

class Button : public Selectable, public IPointerClickHandler {
public:
    // Raised by a click (press and release on the button without a drag).
    Event<> onClick;
    // Added to onClick when the button is created, so code that replaces the
    // click list replaces these too.
    std::vector<PersistentCall> onClickCalls;

    void Awake() override;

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
