#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

struct ContactPoint2D {
    Vector2 point{0.0f};
    // Points away from the other collider, towards the receiving one.
    Vector2 normal{0.0f};
    float separation = 0.0f;
};

// A 2D collision seen from the receiving side; the plain fields describe the other side.
struct Collision2D {
    Ref<Collider2D> collider;
    Ref<Collider2D> otherCollider; // the receiving side's own collider
    Ref<Rigidbody2D> rigidbody;
    Ref<Rigidbody2D> otherRigidbody;
    Ref<GameObject> gameObject;
    Ref<Transform> transform;
    std::string tag;
    int layer = 0;
    std::vector<ContactPoint2D> contacts;
    Vector2 relativeVelocity{0.0f}; // other minus own, before the step

    int contactCount() const { return static_cast<int>(contacts.size()); }
};

} // namespace engine
