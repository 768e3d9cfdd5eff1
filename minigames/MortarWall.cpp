/*
 * Hides each object listed in toDisable when DisableWalls is called, skipping entries that are
 * empty.
 */
#include "minigames/MortarWall.h"

#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(MortarWall)

void MortarWall::VisitFields(engine::FieldVisitor& v) {
    v("toDisable", toDisable);
}

void MortarWall::DisableWalls() {
    for (auto& go : toDisable)
        if (go) go->SetActive(false);
}
