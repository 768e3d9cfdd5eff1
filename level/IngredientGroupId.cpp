/*
 * Looks the name up, and on a miss stores the catalogue's first name in this record, so that later
 * calls find it directly.
 */
#include "level/IngredientGroupId.h"

#include "engine/core/Log.h"

const LevelAssets::IngredientGroup* IngredientGroupId::IngredientGroup() {
    if (const auto* group = LevelAssets::GetIngredientGroup(name)) return group;
    const auto names = LevelAssets::ingredientGroupNames();
    if (names.empty()) {
        engine::Log::Error("IngredientGroupId: no ingredient group at all for \"" + name + "\"");
        return nullptr;
    }
    name = names.front();
    return LevelAssets::GetIngredientGroup(name);
}
