/*
 * Turns slot animation kinds into animator trigger names and lists the model's serialized fields.
 */
#include "garden/sites/BuildingMesh.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(BuildingMesh)

std::string BuildingMesh::TriggerName(SlotAnimations a) {
    switch (a) {
    case SlotAnimations::SleepInHammock: return "SleepInHammock";
    case SlotAnimations::Run: return "Run";
    case SlotAnimations::Idle: return "Idle";
    case SlotAnimations::Fishing: return "Fishing";
    case SlotAnimations::CatchButterflies: return "CatchButterflies";
    case SlotAnimations::GatherShrooms: return "GatherShrooms";
    }
    // A value that matches no enumerator falls out of the switch and plays as Idle.
    return "Idle";
}

void BuildingMesh::VisitFields(engine::FieldVisitor& v) {
    v("brewlingPositions", brewlingPositions);
    v("buildingType", buildingType);
}
