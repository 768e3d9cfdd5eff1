#pragma once
// Pointers at dropped chests for a scene that binds them: each is a copy of
// the tap label template aimed at one chest.
#include <vector>

#include "engine/core/Component.h"
#include "engine/serial/TemplateRef.h"
#include "garden/sites/ArrowObject.h"

class OpenDroppedChestTutorial : public engine::Behaviour {
public:
    engine::TemplateRef<ArrowObject> arrowObject;
    std::vector<engine::Ref<ArrowObject>> arrowobjs;

    void VisitFields(engine::FieldVisitor& v) override;

    void AddArrowObject(const engine::Ref<engine::Transform>& chestWorldPosition);
    // Forgets the pointer; the object itself stays.
    void RemoveArrowObject(const engine::Ref<ArrowObject>& arrow);
};
