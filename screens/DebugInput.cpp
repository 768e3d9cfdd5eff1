/*
 * Ties a labelled field to one edit callback; Setup needs both references in place.
 */
#include "screens/DebugInput.h"

#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(DebugInput)

void DebugInput::VisitFields(engine::FieldVisitor& v) {
    v("inputField", inputField);
    v("titleText", titleText);
}

void DebugInput::Setup(const std::string& title, const std::string& value,
                       std::function<void(const std::string&)> onChanged) {
    titleText->SetText(title);
    inputField->SetTextWithoutNotify(value);
    // Clearing first means a second Setup replaces the callback, so one edit is not reported to
    // both the old and the new.
    inputField->onValueChanged.RemoveAllListeners();
    inputField->onValueChanged.AddListener(std::move(onChanged));
}

void DebugInput::OnValueChanged(const std::string& str) {
    inputField->SetText(str);
}
