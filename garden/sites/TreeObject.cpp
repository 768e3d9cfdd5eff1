/*
 * Switches a tree model's crystal meshes on and off as a group, and on collecting also floats the
 * amount as text.
 */
#include "garden/sites/TreeObject.h"

#include <string>

#include "engine/serial/TypeRegistry.h"
#include "garden/GardenController.h"
#include "garden/GardenPOI.h"

BREW_REGISTER_COMPONENT(TreeObject)

void TreeObject::VisitFields(engine::FieldVisitor& v) {
    v("collectFX", collectFX);
    v("gems", gems);
}

void TreeObject::SetEmpty() {
    // Empty entries in the list are skipped, here and in Respawn.
    for (auto& g : gems)
        if (g) g->SetActive(false);
}

void TreeObject::Respawn() {
    for (auto& g : gems)
        if (g) g->SetActive(true);
}

void TreeObject::Collect(int amount) {
    SetEmpty();
    GardenPOI::FloatText(GardenController::Find(), "<sprite=2>" + std::to_string(amount), transform()->position(),
                         false);
    if (collectFX) collectFX->Play();
}
