#include "level/Level.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(Level)

void Level::VisitFields(engine::FieldVisitor& v) {
    v("groupName", groupName);
    v("saveName", saveName);
    v("isBrewlingMergeLevel", isBrewlingMergeLevel);
    v("tempUnlockCauldron", tempUnlockCauldron);
    v("baseTextureId", baseTextureId);
    v("ingredientGroups", ingredientGroups);
}
