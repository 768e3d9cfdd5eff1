/*
 * Lists the minigame component types in one function, each through BREW_USE_TYPE. MeshSliceObject,
 * MortarBreakable and MortarIngredient also carry a BREW_REGISTER_COMPONENT line in their own
 * source file, so a new component that follows their pattern needs both that line and an entry in
 * this list.
 */
#include "minigames/MinigameTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterMinigameTypes() {
    BREW_USE_TYPE(MeshSliceObject);
    BREW_USE_TYPE(CameraDepthTexture);
    BREW_USE_TYPE(SetCamDepthTextureMode);
    BREW_USE_TYPE(BuildWaveTexture);
    BREW_USE_TYPE(Liquid);
    BREW_USE_TYPE(SetPSColors);
    BREW_USE_TYPE(MoveSpoon);
    BREW_USE_TYPE(CuttingIngredient);
    BREW_USE_TYPE(Knife);
    BREW_USE_TYPE(FreeStir);
    BREW_USE_TYPE(WaveWand);
    BREW_USE_TYPE(WaterBouancy);
    BREW_USE_TYPE(VertexMeshAtPositions);
    BREW_USE_TYPE(WaterPfx);
    BREW_USE_TYPE(WaterPfxMultiPos);
    BREW_USE_TYPE(DropIngredient);
    BREW_USE_TYPE(BrewlingIngredient);
    BREW_USE_TYPE(PourIngredient);
    BREW_USE_TYPE(PourPs);
    BREW_USE_TYPE(ScoopIngredient);
    BREW_USE_TYPE(MortarIngredient);
    BREW_USE_TYPE(MortarBreakable);
    BREW_USE_TYPE(MortarWall);
    BREW_USE_TYPE(MeltIngredient);
    BREW_USE_TYPE(MeltClippingPlane);
    BREW_USE_TYPE(GrateIngredient);
}
