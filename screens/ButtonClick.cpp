#include "screens/ButtonClick.h"

#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/SoundManager.h"

BREW_REGISTER_COMPONENT(ButtonClick)

engine::Ref<engine::Button> ButtonClick::button() {
    if (!_button) _button = GetComponent<engine::Button>();
    return _button;
}

void ButtonClick::VisitFields(engine::FieldVisitor& v) {
    v("clipName", clipName);
    v("defaultClip", defaultClip);
}

void ButtonClick::OnPointerClick(engine::PointerEventData&) {
    // A switched-off button (its own flag or a canvas group above it) takes no
    // click, so it makes no click sound either.
    if (auto b = button(); b && !b->IsInteractable()) return;
    SoundManager::PlaySound(clipName.empty() ? defaultClip : clipName, engine::Vector3(0), 1, 0);
}
