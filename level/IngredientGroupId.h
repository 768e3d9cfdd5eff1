#pragma once
// An ingredient group of the level catalogue, by its group name.
#include <string>

#include "engine/serial/Field.h"
#include "level/LevelAssets.h"

struct IngredientGroupId {
    std::string name;

    // The group of that name. A name that no group has is rewritten to the
    // catalogue's first group, so a renamed group does not leave a level
    // without a tray. Null only when the catalogue has no group at all.
    const LevelAssets::IngredientGroup* IngredientGroup();

    void VisitFields(engine::FieldVisitor& v) { v("name", name); }
    bool operator==(const IngredientGroupId&) const = default;
};
