#pragma once
// Hands one plane to the materials of the melting pot's solid ingredient and of
// its molten content, with opposite signs, so each is drawn on its own side:
// the solid above the molten surface, the content below it.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

class MeltClippingPlane : public engine::Behaviour {
public:
    // Its up axis and position define the plane.
    engine::Ref<engine::Transform> planeTransform;
    std::shared_ptr<engine::Material> ingredientMat;
    std::shared_ptr<engine::Material> contentMat;

    void VisitFields(engine::FieldVisitor& v) override;
    void LateUpdate() override;
};
