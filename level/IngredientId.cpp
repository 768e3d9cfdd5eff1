/*
 * Resolves the stored name through LevelAssets on each call, caching nothing.
 */
#include "level/IngredientId.h"

#include "level/LevelAssets.h"

engine::GameObject* IngredientId::Ingredient() const {
    return LevelAssets::GetIngredient(name);
}
