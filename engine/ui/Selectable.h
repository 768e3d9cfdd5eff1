#pragma once
// The common part of buttons, toggles and text fields: whether they take
// input, and the colour tint of their target graphic for each state.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class FieldVisitor;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    void VisitFields(FieldVisitor& v);
};

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition { None, ColorTint };
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    bool interactable() const { return isInteractable; }
    void SetInteractable(bool value) { isInteractable = value; }
    // Its own flag and every canvas group above it.
    bool IsInteractable() const;
    bool isPressed() const { return pressed; }
    // The last pressed selectable stays selected (its selectedColor) until the
    // next press lands elsewhere.
    bool IsSelected() const;
    void VisitFields(FieldVisitor& visitor) override;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

protected:
    Color TargetTint() const;

private:
    bool isInteractable = true;
    bool pressed = false;
    bool tintStarted = false;
    Color fromTint{1, 1, 1, 1};
    Color toTint{1, 1, 1, 1};
    float fadeTime = 0;
};

} // namespace engine
