#pragma once
// A liquid look of the colour catalogue, by its name.
#include <string>

#include "engine/serial/Field.h"
#include "level/ColorStyles.h"

struct IngredientTextureId {
    std::string name;

    // Never missing: an unknown name answers a fresh look named "Error".
    ColorStyles::IngredientTextures ingredientTexture() const {
        return ColorStyles::GetIngredientTexture(name);
    }

    void VisitFields(engine::FieldVisitor& v) { v("name", name); }
    bool operator==(const IngredientTextureId&) const = default;
};
