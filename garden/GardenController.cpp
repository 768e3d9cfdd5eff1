#include "garden/GardenController.h"

#include "engine/serial/TypeRegistry.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenGridPathFinding.h"
#include "garden/GardenPOI.h"

BREW_REGISTER_COMPONENT(GardenController)

void GardenController::VisitFields(engine::FieldVisitor& v) {
    v("brewlingRegenMultiplier", brewlingRegenMultiplier);
    v("brewlingMaxStamina", brewlingMaxStamina);
}

void GardenController::Awake() {
    SingletonScene<GardenController>::Awake();
    if (isDuplicate()) return;
    GardenGrid::currentWorld = [] {
        return instance ? &instance->grid : static_cast<const GardenGrid*>(nullptr);
    };
    GardenGridPathFinding::currentWorld = [] {
        GardenGridPathFinding::WorldView view;
        if (!instance) return view;
        view.width = instance->grid.width;
        view.height = instance->grid.height;
        view.site = [c = instance](int x, int y) {
            auto poi = c ? c->GetGardenPOI(x, y) : engine::Ref<GardenPOI>{};
            return poi ? (poi->isWalkable() ? 1 : 0) : -1;
        };
        return view;
    };
}

void GardenController::OnDestroy() {
    if (instance.Get() != this) return;
    GardenGrid::currentWorld = nullptr;
    GardenGridPathFinding::currentWorld = nullptr;
}

engine::Ref<GardenPOI> GardenController::GetGardenPOI(engine::Vector2Int cell) const {
    if (!grid.IsInsideGrid(cell)) return {};
    const std::size_t i = static_cast<std::size_t>(cell.x) * static_cast<std::size_t>(grid.height) +
                          static_cast<std::size_t>(cell.y);
    return i < pois.size() ? pois[i] : engine::Ref<GardenPOI>{};
}

void GardenController::SetGardenPOI(engine::Vector2Int cell, engine::Ref<GardenPOI> poi) {
    if (!grid.IsInsideGrid(cell)) return;
    const std::size_t n = static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height);
    if (pois.size() != n) pois.resize(n);
    pois[static_cast<std::size_t>(cell.x) * static_cast<std::size_t>(grid.height) + static_cast<std::size_t>(cell.y)] =
        std::move(poi);
}

void GardenController::ResetPois() {
    pois.assign(static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height), {});
}

bool GardenController::increasedWorkSpeed() {
    return instance && instance->grid.increasedWorkSpeed;
}
