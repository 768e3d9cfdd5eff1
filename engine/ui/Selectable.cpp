/*
 * Keeps the pressed and interactable state of controls, fades their graphic to the colour of that
 * state, and turns pointer clicks into button and toggle events. Pointer handlers only record the
 * press; Update picks the wanted tint from the state and moves the graphic toward it over time.
 * Clicks check the state again before anything is invoked. A Toggle shows its value through the
 * alpha of a second graphic.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/serial/Field.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return isInteractable && GroupStateOf(*owner()).interactable;
}

void Selectable::Awake() {
    // A graphic assigned beforehand is kept; otherwise the one on the same object is tinted.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

bool Selectable::IsSelected() const {
    return owner() && EventSystem::currentSelectedGameObject().Get() == owner();
}

// Order matters: disabled wins over pressed, and pressed over selected, so a control switched off
// during a press looks disabled at once.
Color Selectable::TargetTint() const {
    Color c = !IsInteractable() ? colors.disabledColor
              : pressed         ? colors.pressedColor
              : IsSelected()    ? colors.selectedColor
                                : colors.normalColor;
    return c * colors.colorMultiplier;
}

void Selectable::Update() {
    Graphic* g = targetGraphic.Get();
    if (!g || transition != Transition::ColorTint) return;
    Color want = TargetTint();
    // The first update takes the colour straight away, so a control that starts disabled does not
    // fade in from white.
    if (!tintStarted) {
        tintStarted = true;
        g->tint = toTint = fromTint = want;
        return;
    }
    if (!(want == toTint)) {
        // A change in the middle of a fade starts from the tint now shown, which avoids a jump.
        fromTint = g->tint;
        toTint = want;
        fadeTime = 0;
    }
    fadeTime += Time::unscaledDeltaTime();
    // With a duration of 0.1, 0.025 seconds in gives a quarter of the way; a duration of 0 or less
    // goes straight to the target.
    float t = colors.fadeDuration > 0 ? std::min(1.0f, fadeTime / colors.fadeDuration) : 1.0f;
    g->tint = fromTint + (toTint - fromTint) * t;
}

void Selectable::OnDisable() {
    // A release that comes while the control is disabled may not reach it, and the press would
    // then still show when it returns.
    pressed = false;
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != 0 || !IsInteractable()) return;
    pressed = true;
}
// Does not ask IsInteractable, so a control switched off while held still lets go of its press.
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != 0) return;
    pressed = false;
}

// ---------------------------------------------------------------- Button, Toggle

void Button::Awake() {
    // The base picks the target graphic, which this override would otherwise skip.
    Selectable::Awake();
    for (const auto& call : onClickCalls) {
        if (call.method.empty()) continue;
        Ref<GameObject> target = call.target;
        std::string method = call.method;
        // Holds its own copies of target and method; the target is tested at the press, since it
        // may be gone by then.
        onClick.AddListener([target, method] {
            if (!target) return;
            bool received = false;
            for (auto& receiver : target->GetComponents<Behaviour>())
                if (receiver && receiver->ReceiveMessage(method, {})) received = true;
            // A misspelt handler would otherwise make a button that silently does nothing.
            if (!received) Log::Warning("Button: nothing on " + target->name() + " answers " + method);
        });
    }
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != 0) return;
    Press();
}

// Clicks and calls from code share this path, so neither can fire a button that is inactive or not
// interactable.
void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

// The value and its mark are updated before listeners run, so they read the new state. Setting the
// same value again invokes nothing.
void Toggle::SetIsOn(bool value) {
    if (on == value) return;
    on = value;
    ShowState();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    on = value;
    ShowState();
}

void Toggle::Start() {
    ShowState();
}

// The mark is hidden by its alpha and its object stays active. It must be a graphic other than a
// tinted targetGraphic, whose whole tint Update writes.
void Toggle::ShowState() {
    if (Graphic* g = graphic.Get()) g->tint.a = on ? 1.0f : 0.0f;
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!on);
}

void ColorBlock::VisitFields(FieldVisitor& v) {
    v("normalColor", normalColor);
    v("highlightedColor", highlightedColor);
    v("pressedColor", pressedColor);
    v("selectedColor", selectedColor);
    v("disabledColor", disabledColor);
    v("colorMultiplier", colorMultiplier);
    v("fadeDuration", fadeDuration);
}

void Selectable::VisitFields(FieldVisitor& v) {
    v("interactable", isInteractable);
    v("transition", transition);
    v("colors", colors);
    v("targetGraphic", targetGraphic);
}

void PersistentCall::VisitFields(FieldVisitor& v) {
    v("target", target);
    v("method", method);
}

void Button::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("onClickCalls", onClickCalls);
}

void Toggle::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("isOn", on);
    v("graphic", graphic);
}

} // namespace engine
