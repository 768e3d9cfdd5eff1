/*
 * Refers to garden component types by name in one function, because self-registration alone leaves
 * nothing that links to them.
 */
#include "garden/GardenTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterGardenTypes() {
    BREW_USE_TYPE(GardenBrewling);
    BREW_USE_TYPE(GardenController);
    BREW_USE_TYPE(GardenPanelInView);
    BREW_USE_TYPE(GardenPool);
    BREW_USE_TYPE(GardenUIScaler);
    BREW_USE_TYPE(GardenWorldMaterial);
    BREW_USE_TYPE(MultiCellPOI);
    BREW_USE_TYPE(StaminaBar);
}
