#pragma once
// One labelled text field of the debug menu.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

class DebugInput : public engine::Behaviour {
public:
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Text> titleText;

    void VisitFields(engine::FieldVisitor& visitor) override;
    // Shows the value without reporting it, then listens for edits.
    void Setup(const std::string& title, const std::string& value,
               std::function<void(const std::string&)> onChanged);
    // Writes the field's text as typing would, change report included.
    void OnValueChanged(const std::string& str);
};
