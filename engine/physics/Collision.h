#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    Vector3 point{0.0f};
    // Points away from the other collider, towards the receiving one: a ball
    // resting on the floor is told (0, 1, 0).
    Vector3 normal{0.0f};
    // Negative while the two shapes overlap.
    float separation = 0.0f;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// What a receiver is told about a collision, seen from its side: every field
// but the contacts describes the other collider.
struct Collision {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;   // the other collider's body, if it has one
    Ref<GameObject> gameObject; // the other collider's own object
    Ref<Transform> transform;   // that object's transform
    std::string tag;            // tag and layer of that object when the contact was seen
    int layer = 0;
    std::vector<ContactPoint> contacts;
    // The other side's velocity minus this side's, taken before the step that
    // found the contact, so an impact reads with its full speed.
    Vector3 relativeVelocity{0.0f};

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

} // namespace engine
