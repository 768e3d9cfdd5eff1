#include "screens/UI_LevelElement.h"

#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(UI_LevelElement)

void UI_LevelElement::VisitFields(engine::FieldVisitor& v) {
    v("btnText", btnText);
    v("btn", btn);
}

void UI_LevelElement::Setup(int, std::function<void()> onClicked) {
    if (!btn) return;
    // Entries are reused on every showing: the tap must not pile up old actions.
    btn->onClick.RemoveAllListeners();
    if (onClicked) btn->onClick.AddListener(std::move(onClicked));
}
