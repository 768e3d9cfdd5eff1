// The 3D world's joints: their Bullet constraints between the bodies they
// link, kept in step with the Joint components.
#include "engine/physics/internal/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

// The unlinking matters as much as the delete: it takes the joint out of both bodies' lists, so
// RemoveBody and RebuildBodyShape no longer reach it.
void PhysicsWorld::DestroyConstraint(JointState& j) {
    if (!j.constraint) return;
    world->removeConstraint(j.constraint);
    delete j.constraint;
    j.constraint = nullptr;
    LinkJoint(j, nullptr, nullptr);
}

// Erases the old links before adding the new, so linking the same body again leaves a single
// entry. Two nulls just unlink.
void PhysicsWorld::LinkJoint(JointState& j, BodyState* a, BodyState* b) {
    for (BodyState* old : {j.a.Get(), j.b.Get()})
        if (old) std::erase(old->joints, &j);
    j.a = a;
    j.b = b;
    for (BodyState* now : {a, b})
        if (now) now->joints.push_back(&j);
}

void PhysicsWorld::SyncJoint(JointState& j) {
    if (j.broken) return;
    Joint& jc = *j.component;
    GameObject* go = jc.owner();
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    bool ok = go && go->activeInHierarchy();
    if (ok) {
        auto rb = go->GetComponent<Rigidbody>();
        a = rb ? rb->state : nullptr;
        ok = a && a->inWorld;
    }
    if (ok) {
        if (Rigidbody* other = jc.connected.Get()) {
            b = other->state;
            // A joint to its own body is refused. When no connected body was set, b stays null and
            // the joint is pinned to the world.
            ok = b && b->inWorld && b != a;
        } else if (jc.connectedBodyWasSet()) {
            ok = false; // its body was destroyed: slack until another is given
        }
    }
    if (!ok) {
        DestroyConstraint(j);
        return;
    }
    if (j.constraint && !j.dirty && j.a == a && j.b == b) return;
    DestroyConstraint(j);

    Transform* t = go->transformPtr();
    Vector3 anchorWorld = t->TransformPoint(jc.localAnchor);
    Vector3 axisWorld = t->TransformDirection(jc.localAxis);
    // Turns the joint frame's z axis onto the joint axis; an axis along x gives a quarter turn
    // about y. A near-zero axis cannot be normalized, so the frame stays unturned.
    btQuaternion axisRot(0, 0, 0, 1);
    if (glm::length(axisWorld) > 1e-6f) {
        btVector3 zAxis(0, 0, 1), target = ToBt(glm::normalize(axisWorld));
        axisRot = shortestArcQuatNormalize2(zAxis, target);
    }
    btTransform jointWorld(axisRot, ToBt(anchorWorld));
    btRigidBody& ra = *a->rb;
    btRigidBody& rbB = b ? *b->rb : btTypedConstraint::getFixedBody();
    btTransform frameA = ra.getWorldTransform().inverse() * jointWorld;
    btTransform frameB = b ? rbB.getWorldTransform().inverse() * jointWorld : jointWorld;
    j.constraint = jc.Build(ra, rbB, frameA, frameB);
    if (!j.constraint) return;
    // Bullet compares an impulse, which is force times step: a limit of 100 with a 0.02 s step
    // gives 2. One threshold stands for both limits, so the lower is used; infinity leaves the
    // constraint's own threshold.
    float limit = std::min(jc.forceLimit, jc.torqueLimit);
    if (std::isfinite(limit)) j.constraint->setBreakingImpulseThreshold(limit * Time::fixedDeltaTime());
    // The second argument turns collisions off between the linked bodies, hence the negation.
    world->addConstraint(j.constraint, !jc.collide);
    LinkJoint(j, a, b);
    j.dirty = false;
    ra.activate(true);
    if (b) b->rb->activate(true);
}

} // namespace engine::detail
