#pragma once
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// One hit of a physics query.
struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
    Ref<Collider> collider;
    // The body the collider belongs to (its own or an ancestor's), if any.
    Ref<Rigidbody> rigidbody;
    // The body's transform when there is a body, else the collider's.
    Ref<Transform> transform;
};

} // namespace engine
