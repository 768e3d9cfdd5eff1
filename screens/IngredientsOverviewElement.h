#pragma once
// One row of the ingredients overview: the ingredient's name, and a lock over
// it while the player has not unlocked it.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class IngredientsOverviewElement : public engine::Behaviour {
public:
    engine::Ref<engine::Button> btn;
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Image> lockOverlay;
    engine::Ref<engine::Text> text;

    void VisitFields(engine::FieldVisitor& v) override;
    void Setup(const std::string& ingrName, std::function<void(const std::string&)> onClick);
};
