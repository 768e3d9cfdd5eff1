#pragma once
// The slicing layer the cutting minigame calls: it cuts a sliceable object by a
// plane given in world space and hands both halves back at once, on the
// calling thread.
//
// The object itself becomes the positive half: its mesh, mesh collider and
// mass are replaced and it keeps everything else (parent, body, components).
// The negative half is a new object under the same parent with the same local
// pose, a convex mesh collider, a rigid body, a copy of the object's sliceable
// component and, when the object has one, of its mass fixer. A plane that
// leaves either side empty cuts nothing and calls nothing. Refusals (an object
// that is not sliceable, a mesh that cannot be cut) are logged; nothing throws.
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/math/Geometry.h"
#include "tools/SliceResult.h"

class SliceRequest {
public:
    static void Slice(const engine::Ref<engine::GameObject>& object, const engine::Plane& worldPlane,
                      const std::function<void(const SliceResult&)>& onComplete);

    // The world plane in the object's mesh coordinates (scale included), with
    // the same positive side. False when the object's scale flattens it.
    static bool ToMeshPlane(const engine::Transform& transform, const engine::Plane& worldPlane,
                            engine::Plane& meshPlane);
};
