#pragma once
// The model of a constructed building: where each worker slot seats its
// Brewling and what the Brewling plays there. One per model template.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/serial/Field.h"
#include "garden/sites/GardenBuildingKinds.h"

class BuildingMesh : public engine::Behaviour {
public:
    enum class SlotAnimations {
        SleepInHammock = 0,
        Run = 1,
        Idle = 2,
        Fishing = 3,
        CatchButterflies = 4,
        GatherShrooms = 5,
    };
    // The animator trigger a Brewling fires on entering a slot of that kind.
    static std::string TriggerName(SlotAnimations a);

    struct BrewlingSlot {
        // Where the Brewling sits; unset means the building's own transform.
        engine::Ref<engine::Transform> transform;
        SlotAnimations animationName = SlotAnimations::Idle;
        void VisitFields(engine::FieldVisitor& v) {
            v("transform", transform);
            v("animationName", animationName);
        }
    };

    std::vector<BrewlingSlot> brewlingPositions;
    GardenBuildingKinds::BuildingType buildingType = GardenBuildingKinds::BuildingType::treeWithSwing;

    void VisitFields(engine::FieldVisitor& v) override;
};
