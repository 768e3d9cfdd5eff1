#include "garden/GardenBrewling.h"

#include "engine/serial/TypeRegistry.h"
#include "garden/GardenController.h"
#include "garden/GardenPOI.h"

BREW_REGISTER_COMPONENT(GardenBrewling)

engine::Ref<GardenController> GardenBrewling::controller() const { return GetComponentInParent<GardenController>(); }

GardenGrid::BrewlingData& GardenBrewling::brewlingData() {
    if (auto c = controller())
        if (auto* record = c->grid.GetBrewlingData(ownData.brewlingId)) return *record;
    return ownData;
}

void GardenBrewling::SetBrewlingData(const GardenGrid::BrewlingData& record) { ownData = record; }

engine::Ref<GardenPOI> GardenBrewling::currentPOI() const {
    auto c = controller();
    if (!c) return {};
    auto* self = const_cast<GardenBrewling*>(this);
    return c->GetGardenPOI(self->brewlingData().poiPosition);
}

void GardenBrewling::SaveData() {
    auto& record = brewlingData();
    ownData = record;
    if (auto c = controller()) c->grid.SetBrewlingData(record);
}

void GardenBrewling::SetIdle() { brewlingData().SetIdle(); }

void GardenBrewling::ActivateIdleBrewling() {}

void GardenBrewling::ResumeExecutePOI() {
    auto& record = brewlingData();
    auto poi = currentPOI();
    if (!poi) {
        SetIdle();
        return;
    }
    transform()->SetPositionAndRotation(record.worldPosition, record.worldRotation);
    record.brewlingState = BrewlingState::ExecutingPOI;
    poi->ResumeExecute(this, nullptr, nullptr);
}

void GardenBrewling::RemoveShrubPfx(bool playUntilNoParticles) {}
