#pragma once
// One wall segment around the mortar's bowl; when the mortar tips, the objects
// it lists are hidden so the chunks can fall out.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class MortarWall : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> toDisable;

    void VisitFields(engine::FieldVisitor& v) override;
    void DisableWalls();
};
