/*
 * Names the garden's site, canvas, mesh and arrow classes to the type registry in a single call,
 * one line for each class. These lines are separate from the BREW_REGISTER_COMPONENT that classes
 * such as GardenShrub carry in their own source.
 */
#include "garden/sites/GardenSitesTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterGardenSitesTypes() {
    BREW_USE_TYPE(GardenShrub);
    BREW_USE_TYPE(HiddenBuilding);
    BREW_USE_TYPE(GardenBuilding);
    BREW_USE_TYPE(BuildingMesh);
    BREW_USE_TYPE(GardenBuildingCanvas);
    BREW_USE_TYPE(GardenFlowerbed);
    BREW_USE_TYPE(GardenManaTree);
    BREW_USE_TYPE(TreeObject);
    BREW_USE_TYPE(GardenManaTreeCanvas);
    BREW_USE_TYPE(UpgradeObject);
    BREW_USE_TYPE(GardenCauldron);
    BREW_USE_TYPE(Temporary_GardenCauldron);
    BREW_USE_TYPE(GardenBuriedTreasure);
    BREW_USE_TYPE(GardenPortal);
    BREW_USE_TYPE(GardenGemRock);
    BREW_USE_TYPE(UpgradePortalCanvas);
    BREW_USE_TYPE(GardenProgressBar);
    BREW_USE_TYPE(ArrowObject);
    BREW_USE_TYPE(GardenTargetArrow);
    BREW_USE_TYPE(GardenTargetArrows);
}
