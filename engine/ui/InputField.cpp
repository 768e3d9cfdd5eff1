/*
 * Edits a UTF-8 string from keyboard input while focused and mirrors it to a text and a
 * placeholder. Typing and both setters go through Apply, which enforces the limit, stores the
 * value, refreshes the visuals and then raises the change event. Focus begins with a click or an
 * explicit call, and ends through DeactivateInputField, which raises onEndEdit once per editing
 * session.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/serial/Field.h"

namespace engine {
namespace {
// Drops the last UTF-8 character.
void PopCharacter(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a two-byte character such
    // as C3 A9 goes as a whole.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    s.erase(i);
}
size_t CharacterCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

void InputField::Apply(std::string text, bool notify) {
    if (characterLimit > 0)
        while (CharacterCount(text) > static_cast<size_t>(characterLimit))
            PopCharacter(text);
    // Compared after trimming: with a limit of 3, typing d after abc gives abc again and raises no
    // event.
    bool changed = text != value;
    value = std::move(text);
    if (Text* t = textComponent.Get()) t->SetText(value);
    if (Graphic* p = placeholder.Get()) p->SetEnabled(value.empty());
    if (changed && notify) onValueChanged.Invoke(value);
}

void InputField::SetText(const std::string& text) {
    Apply(text, true);
}
void InputField::SetTextWithoutNotify(const std::string& text) {
    Apply(text, false);
}

void InputField::Start() {
    // Nothing changes in the value; this brings the text and placeholder in line with it.
    Apply(value, false);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    focused = true;
}

void InputField::DeactivateInputField() {
    if (!focused) return;
    // Cleared before the event, so a listener that deactivates the field again returns early.
    focused = false;
    onEndEdit.Invoke(value);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button == 0) ActivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::Update() {
    Selectable::Update();
    if (!focused) return;
    // A press anywhere else ends editing.
    if (Input::GetMouseButtonDown(0) && EventSystem::currentSelectedGameObject().Get() != owner()) {
        DeactivateInputField();
        return;
    }
    // Works on a copy, so one frame's typing raises at most one change event from here.
    std::string next = value;
    for (char c : Input::inputString())
        if (c != '\n' || multiLine) next += c;
    if (Input::GetKeyDown(KeyCode::Backspace)) PopCharacter(next);
    if (Input::GetKeyDown(KeyCode::Return)) {
        if (multiLine) {
            next += '\n';
        } else {
            // Characters typed in the same frame are stored first, so onEndEdit receives them.
            if (next != value) Apply(next, true);
            DeactivateInputField();
            return;
        }
    }
    if (next != value) Apply(next, true);
}

void InputField::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
    v("text", value);
    v("characterLimit", characterLimit);
    v("multiLine", multiLine);
}

} // namespace engine
