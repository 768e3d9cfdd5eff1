#pragma once
// One labelled button of the debug menu.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class DebugButton : public engine::Behaviour {
public:
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Button> button;

    void VisitFields(engine::FieldVisitor& visitor) override;
    // The click action replaces whatever the copied template carried.
    void Setup(const std::string& titleText, std::function<void()> onClick);
};
