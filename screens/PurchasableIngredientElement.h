#pragma once
// A list row that sells one ingredient, as the purchase popup does.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class PurchasableIngredientElement : public engine::Behaviour {
public:
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Button> btn;
    std::string ingredientName;

    void VisitFields(engine::FieldVisitor& v) override;
    void Setup(const std::string& n, std::function<void()> onClick);
};
