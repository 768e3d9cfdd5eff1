#pragma once
// An ingredient template, by its object name in the level catalogue.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/serial/Field.h"

struct IngredientId {
    std::string name;

    // The catalogue's ingredient template of that name, or null.
    engine::GameObject* Ingredient() const;

    void VisitFields(engine::FieldVisitor& v) { v("name", name); }
    bool operator==(const IngredientId&) const = default;
};
