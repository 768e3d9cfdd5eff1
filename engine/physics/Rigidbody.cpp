/*
 * Holds the settings of a 3D body and passes changes and requests on to the physics world, which
 * shares a BodyState with it. Settings live in the members, while velocities, gathered forces and
 * move targets go into the state, to be used outside these methods. Reads prefer the Bullet body
 * and fall back to the state or the transform when there is none. Most input is tested for finite
 * values first, so a bad number is dropped before it reaches the sums or Bullet.
 */
#include "engine/physics/Rigidbody.h"
#include "engine/serial/Field.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace engine {

using detail::BodyState;
using detail::Finite;
using detail::FromBt;
using detail::PhysicsWorld;
using detail::ToBt;

namespace {
// A Bullet body can exist without being in the world, so both are tested. Callers that need only
// the body, such as velocity(), test rb alone.
bool Live(const BodyState* s) { return s && s->rb && s->inWorld; }

bool CheckFinite(const Rigidbody& b, const Vector3& v, const char* what) {
    if (Finite(v)) return true;
    Log::Warning(detail::Describe(b) + ": " + what + " is not finite and was ignored");
    return false;
}
} // namespace

// Registration spans the object's whole lifetime; without the matching Unregister the world would
// be left with a destroyed body.
Rigidbody::Rigidbody() { PhysicsWorld::Get().Register(*this); }
Rigidbody::~Rigidbody() { PhysicsWorld::Get().Unregister(*this); }

// The dirty mark is set before the world is told, and is left alone for changes that affect
// neither mass nor shape, such as SetDetectCollisions.
void Rigidbody::Changed(bool massOrShape) {
    if (state && massOrShape) state->shapeDirty = true;
    PhysicsWorld::Get().Changed(*this);
}

void Rigidbody::SetMass(float value) {
    // NaN fails isfinite, so it is refused here too; a plain value <= 0 test would let it through.
    if (!std::isfinite(value) || value <= 0) {
        Log::Warning(detail::Describe(*this) + ": mass must be a positive number, got " + std::to_string(value) +
                     "; it stays " + std::to_string(bodyMass));
        return;
    }
    bodyMass = value;
    Changed(true);
}

void Rigidbody::SetDrag(float value) {
    // A negative drag would turn the damping into a gain: -10 with a 0.02 s step gives 1 / 0.8 =
    // 1.25 per step. Bad values are dropped without a log line, unlike in SetMass.
    if (std::isfinite(value) && value >= 0) linearDrag = value;
}
void Rigidbody::SetAngularDrag(float value) {
    if (std::isfinite(value) && value >= 0) angularDragValue = value;
}
void Rigidbody::SetUseGravity(bool value) {
    gravityOn = value;
    // A sleeping body would not react to the new setting until something else woke it.
    if (Live(state)) state->rb->activate(true);
}
void Rigidbody::SetIsKinematic(bool value) {
    // Setting the same value again must not mark the shape dirty.
    if (kinematic == value) return;
    kinematic = value;
    Changed(true);
}
void Rigidbody::SetDetectCollisions(bool value) {
    detect = value;
    Changed(false);
}
void Rigidbody::SetMaxAngularVelocity(float value) {
    if (std::isfinite(value) && value >= 0) maxSpin = value;
}
void Rigidbody::SetConstraints(RigidbodyConstraints value) { frozen = value; }
void Rigidbody::SetFreezeRotation(bool value) {
    // The three rotation bits (112) are cleared first and the position bits kept: 18 (position X,
    // rotation X) becomes 2 for false and 114 for true.
    int f = static_cast<int>(frozen) & ~static_cast<int>(RigidbodyConstraints::FreezeRotation);
    if (value) f |= static_cast<int>(RigidbodyConstraints::FreezeRotation);
    frozen = static_cast<RigidbodyConstraints>(f);
}
void Rigidbody::SetInterpolation(RigidbodyInterpolation value) { interpolationMode = value; }

Vector3 Rigidbody::velocity() const {
    if (state && state->rb) return FromBt(state->rb->getLinearVelocity());
    return state ? state->velocity : Vector3(0.0f);
}

void Rigidbody::SetVelocity(const Vector3& value) {
    if (!state || !CheckFinite(*this, value, "velocity")) return;
    // Recorded even without a Bullet body, so that velocity() can return it until there is one.
    state->velocity = value;
    if (state->rb && !kinematic) {
        state->rb->setLinearVelocity(ToBt(value));
        // Zero does not wake the body, so stopping one that sleeps leaves it asleep.
        if (value != Vector3(0.0f)) state->rb->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (state && state->rb) return FromBt(state->rb->getAngularVelocity());
    return state ? state->angularVelocity : Vector3(0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3& value) {
    if (!state || !CheckFinite(*this, value, "angular velocity")) return;
    Vector3 v = value;
    float spin = glm::length(v);
    // Scaling the whole vector keeps the axis and limits the speed: a spin of 14 with a maximum of
    // 7 is multiplied by 0.5.
    if (spin > maxSpin && spin > 0) v *= maxSpin / spin;
    state->angularVelocity = v;
    if (state->rb && !kinematic) {
        state->rb->setAngularVelocity(ToBt(v));
        if (v != Vector3(0.0f)) state->rb->activate(true);
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // The spin adds cross(w, r), with r measured from the centre of mass: w = (0, 0, 2) and r =
    // (3, 0, 0) add (0, 6, 0).
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::position() const {
    // While a transform change is pending, the transform is read instead of the body; rotation()
    // follows the same rule, so the two agree.
    if (Live(state) && !PhysicsWorld::Get().PendingTransformChange(*state)) {
        Vector3 p;
        Quaternion q;
        PhysicsWorld::Get().ObjectPose(*state, p, q);
        return p;
    }
    return owner() ? owner()->transformPtr()->position() : Vector3(0.0f);
}

Quaternion Rigidbody::rotation() const {
    if (Live(state) && !PhysicsWorld::Get().PendingTransformChange(*state)) {
        Vector3 p;
        Quaternion q;
        PhysicsWorld::Get().ObjectPose(*state, p, q);
        return q;
    }
    return owner() ? owner()->transformPtr()->rotation() : Quaternion(1, 0, 0, 0);
}

void Rigidbody::SetPosition(const Vector3& value) {
    if (!owner() || !CheckFinite(*this, value, "position")) return;
    owner()->transformPtr()->SetPosition(value);
    // The transform carries the new pose and this flag marks it as a jump. Without a state the
    // transform still moves.
    if (state) state->teleport = true;
}

void Rigidbody::SetRotation(const Quaternion& value) {
    if (!owner()) return;
    if (!Finite(value)) {
        Log::Warning(detail::Describe(*this) + ": rotation is not finite and was ignored");
        return;
    }
    owner()->transformPtr()->SetRotation(value);
    if (state) state->teleport = true;
}

void Rigidbody::MovePosition(const Vector3& target) {
    if (!state || !CheckFinite(*this, target, "MovePosition target")) return;
    // Nothing moves yet; a later call before the target is used replaces it.
    state->movePos = target;
}

void Rigidbody::MoveRotation(const Quaternion& target) {
    if (!state) return;
    if (!Finite(target)) {
        Log::Warning(detail::Describe(*this) + ": MoveRotation target is not finite and was ignored");
        return;
    }
    state->moveRot = glm::normalize(target);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!state || kinematic || !CheckFinite(*this, force, "force")) return;
    switch (mode) {
    case ForceMode::Force: state->force += force; break;
    // Stored as a force, using the mass at the time of the call: 3 on a body of mass 2 adds 6.
    case ForceMode::Acceleration: state->force += force * bodyMass; break;
    case ForceMode::Impulse: state->impulse += force; break;
    case ForceMode::VelocityChange: state->velocityChange += force; break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!state || kinematic || !CheckFinite(*this, torque, "torque")) return;
    switch (mode) {
    case ForceMode::Force: state->torque += torque; break;
    // Turned straight into a change of spin, which needs no inertia: 10 over a 0.02 s step adds
    // 0.2 radians per second.
    case ForceMode::Acceleration: state->angularVelocityChange += torque * Time::fixedDeltaTime(); break;
    case ForceMode::Impulse: state->angularImpulse += torque; break;
    case ForceMode::VelocityChange: state->angularVelocityChange += torque; break;
    }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode) {
    // Tested before AddForce, or a bad position would leave the push without its torque.
    if (!CheckFinite(*this, worldPosition, "force position")) return;
    AddForce(force, mode);
    // The lever arm runs from the centre of mass: a force (0, 10, 0) applied 2 units along x gives
    // a torque of (0, 0, 20).
    AddTorque(glm::cross(worldPosition - worldCenterOfMass(), force), mode);
}

Vector3 Rigidbody::centerOfMass() const {
    // A centre set by hand wins over the one kept in the state, until ResetCenterOfMass clears the
    // flag.
    if (comSet) return comLocal;
    return state ? state->com : Vector3(0.0f);
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    if (!CheckFinite(*this, local, "centre of mass")) return;
    comSet = true;
    comLocal = local;
    Changed(true);
}

void Rigidbody::ResetCenterOfMass() {
    comSet = false;
    Changed(true);
}

Vector3 Rigidbody::worldCenterOfMass() const { return position() + rotation() * centerOfMass(); }

bool Rigidbody::IsSleeping() const {
    if (!Live(state)) return false;
    // Kinematic bodies count as asleep after a second of still steps, about 50 at 0.02 s; WakeUp
    // restarts that count.
    if (kinematic) return state->stillSteps * Time::fixedDeltaTime() >= 1.0f;
    return state->rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (!state) return;
    state->stillSteps = 0;
    if (state->rb) state->rb->activate(true);
}

void Rigidbody::Sleep() {
    if (!Live(state) || kinematic) return;
    state->rb->setLinearVelocity(btVector3(0, 0, 0));
    state->rb->setAngularVelocity(btVector3(0, 0, 0));
    state->velocity = state->angularVelocity = Vector3(0.0f);
    // Forces gathered before the call are dropped, or they would act on a body that was just put
    // to rest.
    state->force = state->torque = state->impulse = state->angularImpulse = Vector3(0.0f);
    state->velocityChange = state->angularVelocityChange = Vector3(0.0f);
    state->rb->setActivationState(ISLAND_SLEEPING);
}

// Velocities, gathered forces and a centre of mass set by hand are not among the visited fields.
void Rigidbody::VisitFields(FieldVisitor& v) {
    v("mass", bodyMass);
    v("drag", linearDrag);
    v("angularDrag", angularDragValue);
    v("useGravity", gravityOn);
    v("isKinematic", kinematic);
    v("detectCollisions", detect);
    v("maxAngularVelocity", maxSpin);
    v("constraints", frozen);
    v("interpolation", interpolationMode);
}

} // namespace engine
