#pragma once
// The cutting minigame's knife. At the bottom of every stroke it cuts every
// sliceable piece its blade passes through along the blade's vertical plane.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Geometry.h"
#include "engine/serial/Field.h"

class MeshSliceObject;

class Knife : public engine::Behaviour {
public:
    // Both placed by the designer on the blade: at its tip and at its base by the handle.
    engine::Ref<engine::Transform> tipPivot;
    engine::Ref<engine::Transform> basePivot;

    void VisitFields(engine::FieldVisitor& v) override {
        v("tipPivot", tipPivot);
        v("basePivot", basePivot);
    }

    void AttemptCut();

    // The vertical plane along the blade, with the tip on it.
    engine::Plane BladePlane() const;
    // Every sliceable piece the blade passes through, each once, in the order
    // the rays (base to tip, nearest first) reach them. The rays stop at the
    // tip, so a piece beyond the blade is never cut.
    std::vector<engine::Ref<MeshSliceObject>> Targets() const;

    // The three rays start this far above each other from the base.
    static constexpr float kRaySpacing = 0.2f;
};
