/*
 * Both references have to be set before Setup runs, as it writes the label and then swaps the
 * click listener.
 */
#include "screens/DebugButton.h"

#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(DebugButton)

void DebugButton::VisitFields(engine::FieldVisitor& v) {
    v("title", title);
    v("button", button);
}

void DebugButton::Setup(const std::string& titleText, std::function<void()> onClick) {
    title->SetText(titleText);
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(onClick));
}
