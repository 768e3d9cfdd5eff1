// The 3D world's bodies: their Bullet bodies, mass, kinematic flags, poses
// and compound shapes, kept in step with the Rigidbody components.
#include "engine/physics/internal/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

namespace {

// Bodies at rest (below these speeds) for the world's deactivation time fall asleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

// w is the cosine of half the angle, and q and -q are the same turn, so both signs of w count.
// Within 1e-6 of 1 the turn is at most about 0.16 degrees.
bool NearIdentity(const Quaternion& q) { return std::fabs(std::fabs(q.w) - 1.0f) < 1e-6f; }

} // namespace


// Derives inertia from the shape the body has now, so the collision shape must be set first;
// RebuildBodyShape runs this again after swapping it. Mass 0 is how Bullet marks a body that
// forces cannot move.
void PhysicsWorld::UpdateMassProps(BodyState& b) {
    Rigidbody& rc = *b.component;
    if (rc.kinematic) {
        b.rb->setMassProps(0, btVector3(0, 0, 0));
    } else {
        float m = rc.bodyMass;
        btVector3 inertia(0, 0, 0);
        btCollisionShape* shape = b.rb->getCollisionShape();
        if (shape && shape != &emptyShape) shape->calculateLocalInertia(m, inertia);
        // A body without solid colliders still turns, like a small ball.
        float floor = shape == &emptyShape ? 0.1f * m : 1e-4f * m;
        // Bullet reads a zero inertia component as no turning about that axis, so each one gets a
        // lower bound. With mass 2 that bound is 0.2 on the empty shape and 0.0002 on a real one.
        inertia.setX(std::max(inertia.x(), floor));
        inertia.setY(std::max(inertia.y(), floor));
        inertia.setZ(std::max(inertia.z(), floor));
        b.rb->setMassProps(m, inertia);
    }
    b.rb->updateInertiaTensor();
}

// SyncBody runs this while the body is out of the world, because Bullet sorts bodies into static
// and moving ones when they are added.
void PhysicsWorld::ApplyKinematicFlags(BodyState& b) {
    Rigidbody& rc = *b.component;
    int flags = b.rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (rc.kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    b.rb->setCollisionFlags(flags);
    UpdateMassProps(b);
    b.kinematicBuilt = rc.kinematic;
    b.info.dynamic = !rc.kinematic;
}

// Takes the body out of the simulation but keeps the btRigidBody, so SyncBody can put it back
// later. Constraints go first, since they point at the body, and their joints are marked dirty so
// that SyncJoint builds them anew.
void PhysicsWorld::RemoveBody(BodyState& b) {
    if (!b.inWorld) return;
    // A copy is walked because DestroyConstraint, through LinkJoint, erases entries from b.joints
    // itself.
    for (JointState* j : std::vector<StateHandle<JointState>>(b.joints))
        if (j) {
            DestroyConstraint(*j);
            j->dirty = true;
        }
    // Must come before the removal, which drops the contacts that lead to the neighbours.
    WakeByManifolds(b.rb);
    world->removeRigidBody(b.rb);
    b.inWorld = false;
    orderDirty = true;
    WakeRiders(b);
}

// Creates the body on first use, adds it once its pose is finite, and re-adds it when the
// kinematic flag flips. With forStep false, gravity, frozen axes and pending moves are left alone.
void PhysicsWorld::SyncBody(BodyState& b, bool forStep) {
    Rigidbody& rc = *b.component;
    GameObject* go = rc.owner();
    if (!go || !go->activeInHierarchy()) {
        if (b.inWorld) RemoveBody(b);
        return;
    }
    Transform* t = go->transformPtr();
    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo ci(rc.bodyMass, nullptr, &emptyShape, btVector3(1, 1, 1));
        ci.m_linearDamping = 0;
        ci.m_angularDamping = 0;
        b.rb = new btRigidBody(ci);
        b.rb->setUserPointer(&b.info);
        b.rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
        // No gyroscopic term: spinning pieces behave as players expect, and it is cheaper.
        b.rb->setFlags(b.rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        b.shapeDirty = true;
    }
    std::uint64_t stamp = t->changeStamp();
    if (!b.inWorld) {
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        if (!Finite(p) || !Finite(q)) {
            if (!b.nanLogged) {
                Log::Warning(Describe(rc) + " has a pose that is not finite; it stays out of the physics world");
                // Colliders below it wait for it rather than standing alone.
                WakeSubtree(*go);
            }
            b.nanLogged = true;
            return;
        }
        b.nanLogged = false;
        btTransform tr = BodyTransform(b, p, q);
        b.rb->setWorldTransform(tr);
        // Bullet works out a kinematic body's velocity from the gap between this transform and the
        // world one, so equal values let it enter without a jump in speed.
        b.rb->setInterpolationWorldTransform(tr);
        ApplyKinematicFlags(b);
        world->addRigidBody(b.rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.rb->forceActivationState(rc.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        b.rb->setDeactivationTime(0);
        if (!rc.kinematic) {
            b.rb->setLinearVelocity(ToBt(b.velocity));
            b.rb->setAngularVelocity(ToBt(b.angularVelocity));
        }
        b.inWorld = true;
        b.stamp = stamp;
        b.prevPos = b.curPos = p;
        b.prevRot = b.curRot = q;
        b.shapeDirty = true;
        b.teleport = false;
        orderDirty = true;
        // Colliders below it, static or riding a body further up, are its now.
        WakeSubtree(*go);
    } else if (b.kinematicBuilt != rc.kinematic) {
        world->removeRigidBody(b.rb);
        ApplyKinematicFlags(b);
        b.rb->setLinearVelocity(btVector3(0, 0, 0));
        b.rb->setAngularVelocity(btVector3(0, 0, 0));
        b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
        world->addRigidBody(b.rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // The forced form is needed because plain setActivationState leaves DISABLE_DEACTIVATION
        // in place, and a body turned from kinematic to dynamic could then not fall asleep.
        b.rb->forceActivationState(rc.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        b.rb->setDeactivationTime(0);
        b.shapeDirty = true;
    }

    if (b.info.detect != rc.detect) {
        b.info.detect = rc.detect;
        CleanPairs(b.rb);
    }
    if (forStep) ApplyStepSettings(b);
    SyncPose(b, *t, stamp, forStep);
}

void PhysicsWorld::ApplyStepSettings(BodyState& b) {
    Rigidbody& rc = *b.component;
    if (rc.kinematic) {
        b.rb->setGravity(btVector3(0, 0, 0));
    } else {
        // Keeps Bullet's world from writing its own gravity over the value set on the body.
        int f = b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY;
        b.rb->setFlags(f);
        b.rb->setGravity(rc.gravityOn ? ToBt(appliedGravity) : btVector3(0, 0, 0));
    }
    auto fr = rc.frozen;
    using RC = RigidbodyConstraints;
    b.rb->setLinearFactor(btVector3(HasFlag(fr, RC::FreezePositionX) ? 0 : 1, HasFlag(fr, RC::FreezePositionY) ? 0 : 1,
                                    HasFlag(fr, RC::FreezePositionZ) ? 0 : 1));
    b.rb->setAngularFactor(btVector3(HasFlag(fr, RC::FreezeRotationX) ? 0 : 1, HasFlag(fr, RC::FreezeRotationY) ? 0 : 1,
                                     HasFlag(fr, RC::FreezeRotationZ) ? 0 : 1));
}

// Applies changes to the Transform first, found by comparing stamps, then in a step any requested
// move. The move comes last, so it wins where both are present.
void PhysicsWorld::SyncPose(BodyState& b, Transform& transform, std::uint64_t stamp, bool forStep) {
    Rigidbody& rc = *b.component;
    Transform* t = &transform;
    if (stamp != b.stamp) {
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        if (Finite(p) && Finite(q)) {
            b.nanLogged = false;
            btTransform tr = BodyTransform(b, p, q);
            b.rb->setWorldTransform(tr);
            // A kinematic body moved without the teleport flag keeps its old interpolation
            // transform, so Bullet sees the distance as velocity and can push what it meets.
            if (!rc.kinematic || b.teleport) {
                // A teleport: no sweep, no velocity from the jump, no smear when drawn.
                b.rb->setInterpolationWorldTransform(tr);
                b.prevPos = b.curPos = p;
                b.prevRot = b.curRot = q;
            }
            b.rb->activate(true);
            b.stillSteps = 0;
        } else if (!b.nanLogged) {
            Log::Warning(Describe(rc) + " was moved to a pose that is not finite; the move is ignored");
            b.nanLogged = true;
        }
        // Stored even when the pose was refused, so a bad pose is not looked at again until the
        // Transform changes.
        b.stamp = stamp;
        b.teleport = false;
        orderDirty = true;
    }
    // Moves wait for the step itself; a query in between still sees the old pose.
    if (forStep && (b.movePos || b.moveRot)) {
        Vector3 p;
        Quaternion q;
        ObjectPose(b, p, q);
        p = b.movePos.value_or(p);
        q = b.moveRot.value_or(q);
        btTransform tr = BodyTransform(b, p, q);
        b.rb->setWorldTransform(tr);
        if (!rc.kinematic) {
            b.rb->setInterpolationWorldTransform(tr);
            b.prevPos = b.curPos = p;
            b.prevRot = b.curRot = q;
        }
        b.rb->activate(true);
        b.stillSteps = 0;
        b.movedThisStep = true;
        b.movePos.reset();
        b.moveRot.reset();
    }
}

// A Bullet body's origin is its centre of mass, so when the centre shifts, the children and both
// transforms are shifted to match and the object stays where it was. The poses are read before
// b.com changes, because they are worked out from the old centre.
void PhysicsWorld::RebuildBodyShape(BodyState& b) {
    b.shapeDirty = false;
    if (!b.rb) return;
    Rigidbody& rc = *b.component;
    Vector3 pos;
    Quaternion rot;
    ObjectPose(b, pos, rot);
    const btTransform& interp = b.rb->getInterpolationWorldTransform();
    Quaternion irot = FromBt(interp.getRotation());
    Vector3 ipos = FromBt(interp.getOrigin()) - irot * b.com;

    Vector3 com(0.0f);
    if (rc.comSet) {
        com = rc.comLocal;
    } else if (!b.children.empty()) {
        float total = 0;
        Vector3 sum(0.0f), plain(0.0f);
        for (ColliderState* c : b.children) {
            Vector3 centre = c->relPos + c->relRot * c->centroid;
            sum += centre * c->volume;
            plain += centre;
            total += c->volume;
        }
        // The centre is weighted by volume: volumes 3 and 1 centred at x = 0 and x = 4 give (0 * 3
        // + 4 * 1) / 4 = 1. Without any volume, the plain average of the centres stands in.
        com = total > 0 ? sum / total : plain / static_cast<float>(b.children.size());
    }

    btCollisionShape* shape = &emptyShape;
    btCompoundShape* compound = nullptr;
    // A single unturned child already at the centre of mass needs no compound around it.
    if (b.children.size() == 1 && NearIdentity(b.children[0]->relRot) &&
        glm::length(b.children[0]->relPos - com) < 1e-5f) {
        shape = b.children[0]->shape;
    } else if (!b.children.empty()) {
        compound = new btCompoundShape(b.children.size() > 8, static_cast<int>(b.children.size()));
        for (ColliderState* c : b.children)
            compound->addChildShape(btTransform(ToBt(c->relRot), ToBt(c->relPos - com)), c->shape);
        shape = compound;
    }
    b.rb->setCollisionShape(shape);
    CleanPairs(b.rb);
    // The old compound can go only now that the body points at the new shape.
    delete b.compound;
    b.compound = compound;

    bool comMoved = glm::length(com - b.com) > 1e-6f;
    b.com = com;
    b.rb->setWorldTransform(BodyTransform(b, pos, rot));
    b.rb->setInterpolationWorldTransform(BodyTransform(b, ipos, irot));
    UpdateMassProps(b);
    if (b.inWorld) {
        world->updateSingleAabb(b.rb);
        b.rb->activate(true);
    }
    // Joint frames are measured from the centre of mass, so they are stale once it moves.
    if (comMoved)
        for (JointState* j : b.joints)
            if (j) j->dirty = true;
}

} // namespace engine::detail
