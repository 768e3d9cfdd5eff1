/*
 * Connects 3D colliders to the physics world, which keeps a state for each one. Construction
 * registers the collider and destruction unregisters it; setters in between report changes to the
 * world. The geometric queries call QuerySync first and then read the shape and its world
 * transform from that state. Materials are held here, either shared with others or as a private
 * copy.
 */
#include "engine/physics/Collider.h"
#include "engine/serial/Field.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::ColliderState;
using detail::FromBt;
using detail::PhysicsWorld;
using detail::ToBt;

Collider::Collider() { PhysicsWorld::Get().Register(*this); }
Collider::~Collider() { PhysicsWorld::Get().Unregister(*this); }

// Marks the shape itself as stale, which SetEnabled and SetIsTrigger do not, since they leave the
// geometry as it was.
void Collider::ShapeChanged() {
    if (state) state->shapeDirty = true;
    PhysicsWorld::Get().Changed(*this);
}

void Collider::SetEnabled(bool value) {
    isEnabled = value;
    PhysicsWorld::Get().Changed(*this);
}

void Collider::SetIsTrigger(bool value) {
    trigger = value;
    PhysicsWorld::Get().Changed(*this);
}

// Prefers the body recorded in the physics state; before there is one, searches the object and its
// ancestors. Without an owner the result is an empty Ref.
Ref<Rigidbody> Collider::attachedRigidbody() const {
    if (state && state->body) return Ref<Rigidbody>(state->body->component);
    return owner() ? owner()->GetComponentInParent<Rigidbody>() : Ref<Rigidbody>();
}

Bounds Collider::bounds() const {
    PhysicsWorld& w = PhysicsWorld::Get();
    // Must come before state, shape or transform is read, so that the box reflects pending
    // changes.
    w.QuerySync();
    btTransform tr;
    if (!state || !state->shape || !w.ShapeWorldTransform(*state, tr)) return Bounds();
    btVector3 mn, mx;
    state->shape->getAabb(tr, mn, mx);
    // Hulls and triangle meshes pad their boxes with the collision margin.
    int type = state->shape->getShapeType();
    // Shrinks the box by the margin on each side to undo that padding.
    if (type == CONVEX_HULL_SHAPE_PROXYTYPE || type == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        btVector3 m(state->shape->getMargin(), state->shape->getMargin(), state->shape->getMargin());
        mn += m;
        mx -= m;
    }
    return Bounds::FromMinMax(FromBt(mn), FromBt(mx));
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // Cleared before any early return, so a miss never leaves an older hit behind.
    hit = RaycastHit{};
    PhysicsWorld& w = PhysicsWorld::Get();
    w.QuerySync();
    btTransform tr;
    if (!state || !state->shape || !w.ShapeWorldTransform(*state, tr)) return false;
    // Written as !(maxDistance > 0) so that NaN is rejected too; infinity passes and is capped
    // below.
    if (!detail::Finite(ray.origin) || !detail::Finite(ray.direction) || !(maxDistance > 0)) return false;
    float len = std::min(maxDistance, 5000.0f);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + ray.direction * len);
    // A standalone collider has its own collision object; otherwise the ray test is given the
    // attached body's.
    const btCollisionObject* obj = state->mode == ColliderState::Mode::Standalone
                                       ? state->object
                                       : static_cast<const btCollisionObject*>(state->body->rb);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion(0, 0, 0, 1), from), btTransform(btQuaternion(0, 0, 0, 1), to),
                                    const_cast<btCollisionObject*>(obj), state->shape, tr, cb);
    if (!cb.hasHit()) return false;
    hit.point = FromBt(cb.m_hitPointWorld);
    btVector3 n = cb.m_hitNormalWorld;
    // A zero-length normal stays zero, as normalising it would divide by zero.
    if (n.length2() > 0) n.normalize();
    hit.normal = FromBt(n);
    // The hit fraction runs from 0 to 1 along the segment: 0.25 with len 40 gives 10, a world
    // distance when the direction has unit length.
    hit.distance = cb.m_closestHitFraction * len;
    hit.collider = Ref<Collider>(const_cast<Collider*>(this));
    hit.rigidbody = attachedRigidbody();
    // A hit on a collider with a body reports the body's transform, not the collider's own.
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : transform();
    return true;
}

// Clearing ownMaterial makes the next material() call copy this value instead of handing out the
// shared object for editing.
void Collider::SetSharedMaterial(std::shared_ptr<PhysicMaterial> value) {
    materialShared = std::move(value);
    ownMaterial = false;
}

// The copy replaces materialShared, so sharedMaterial() returns it as well from then on, and later
// calls return the same object.
std::shared_ptr<PhysicMaterial> Collider::material() {
    if (!ownMaterial) {
        auto copy = std::make_shared<PhysicMaterial>();
        if (materialShared) {
            copy->dynamicFriction = materialShared->dynamicFriction;
            copy->staticFriction = materialShared->staticFriction;
            copy->bounciness = materialShared->bounciness;
            copy->frictionCombine = materialShared->frictionCombine;
            copy->bounceCombine = materialShared->bounceCombine;
            copy->SetName(materialShared->name() + " (Instance)");
        }
        materialShared = copy;
        ownMaterial = true;
    }
    return materialShared;
}

// The given object counts as the collider's own, so material() returns it uncopied. Null clears
// the flag, and material() then creates one with defaults.
void Collider::SetMaterial(std::shared_ptr<PhysicMaterial> value) {
    materialShared = std::move(value);
    ownMaterial = materialShared != nullptr;
}

void Collider::VisitFields(FieldVisitor& v) {
    v("enabled", isEnabled);
    v("isTrigger", trigger);
    v("sharedMaterial", materialShared);
}

} // namespace engine
