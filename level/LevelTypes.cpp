/*
 * Gathers the level's component and asset classes into one call, with one BREW_USE_TYPE line for
 * each. Classes such as LevelFunnel, LevelSegment and MeshAssets are also registered in their own
 * source files with a BREW_REGISTER macro, so a new class is expected in both places.
 */
#include "level/LevelTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterLevelTypes() {
    BREW_USE_TYPE(BrewlingImages);
    BREW_USE_TYPE(BubbleObject);
    BREW_USE_TYPE(Cauldron);
    BREW_USE_TYPE(CauldronSmoke);
    BREW_USE_TYPE(ColorStyles);
    BREW_USE_TYPE(CurveManager);
    BREW_USE_TYPE(GroupedIngredients);
    BREW_USE_TYPE(IngredientAnimation);
    BREW_USE_TYPE(Level);
    BREW_USE_TYPE(LevelAssets);
    BREW_USE_TYPE(LevelFunnel);
    BREW_USE_TYPE(LevelSegment);
    BREW_USE_TYPE(LevelSequence);
    BREW_USE_TYPE(MagicManual);
    BREW_USE_TYPE(MainProgressDotElement);
    BREW_USE_TYPE(MainProgressDots);
    BREW_USE_TYPE(MeshAssets);
    BREW_USE_TYPE(MeshObject);
    BREW_USE_TYPE(PrizeBody);
    BREW_USE_TYPE(PrizeFeature);
    BREW_USE_TYPE(RockManual);
    BREW_USE_TYPE(ShrubObject);
    BREW_USE_TYPE(UI_AddMoreIngredients);
    BREW_USE_TYPE(UI_Ingame);
    BREW_USE_TYPE(WandAnimation);
    BREW_USE_TYPE(WandMagic);
}
