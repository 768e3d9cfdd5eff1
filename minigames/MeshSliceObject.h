#pragma once
// A piece the cutting knife can slice: the whole ingredient at first, then every
// half. It hands itself and the knife's plane to the slicing layer and turns
// the halves into loose pieces on the cutting board.
#include <functional>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serial/Field.h"
#include "tools/SliceResult.h"
#include "tools/SliceableObject.h"

class MeshSliceObject : public SliceableObject {
public:
    // The id of the last slice request this piece took part in.
    int _sliceId = -1;

    void VisitFields(engine::FieldVisitor& v) override {
        SliceableObject::VisitFields(v);
        v("_sliceId", _sliceId);
    }

    // plane is in world space. A request with the id already taken is ignored.
    // Both halves join the cutting minigame's piece list, each once.
    void Slice(const engine::Plane& plane, int sliceId,
               const std::function<void(const SliceResult&)>& callBack);
};
