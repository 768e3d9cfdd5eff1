#pragma once
// What the workers and the garden camera ask of buildings: their Brewling
// slots and the newly finished buildings waiting to be shown. The building
// class fills these in when it comes; until then no building offers a slot, a
// resting worker keeps its place under the controller and nothing waits.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"

class GardenPOI;
class GardenBrewling;

struct GardenBuildingSeam {
    // Where a worker sits and what it plays there.
    struct Slot {
        engine::Ref<engine::Transform> pivot;
        std::string animationName = "Idle";
    };

    // The nearest building with a free slot a worker on `from` can reach, or none.
    inline static std::function<engine::Ref<GardenPOI>(engine::Vector2Int from)> getAvailableBuilding;
    inline static std::function<bool(GardenPOI& building)> hasEmptyBrewlingSlot;
    inline static std::function<void(GardenPOI& building, GardenBrewling& brewling)> reserveSlot;
    // The slot the arriving worker takes.
    inline static std::function<Slot(GardenPOI& building, GardenBrewling& brewling)> brewlingEnterBuilding;
    inline static std::function<void(GardenPOI& building, GardenBrewling& brewling)> clearBrewlingSlot;
    // The pivot of the slot the worker with that id rests in, or none.
    inline static std::function<engine::Ref<engine::Transform>(GardenPOI& building, int brewlingId)> getSlotPivot;

    // Finished buildings the camera shows once each while the player does nothing.
    inline static std::vector<engine::Ref<GardenPOI>> buildingsToFocusOn;
    static void RemoveFromFocusList(const engine::Ref<GardenPOI>& building) { std::erase(buildingsToFocusOn, building); }
};
