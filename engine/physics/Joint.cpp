/*
 * Holds the settings of joints as plain values and turns them into Bullet constraints. The link
 * itself belongs to a JointState in the physics world: setters store their value and call Changed,
 * which only marks that state dirty, so no constraint is touched on the spot. Build makes a new
 * constraint from the settings and the two frames it is handed. Angles are in degrees here and in
 * radians on Bullet's side.
 */
#include "engine/physics/Joint.h"
#include "engine/serial/Field.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::PhysicsWorld;

Joint::Joint() { PhysicsWorld::Get().Register(*this); }
Joint::~Joint() { PhysicsWorld::Get().Unregister(*this); }

void Joint::Changed() {
    if (state) state->dirty = true;
}

void Joint::SetConnectedBody(const Ref<Rigidbody>& body) {
    // A reference whose body is gone is swapped for a blank one, so connectedBodyWasSet answers
    // false and the joint ties to the world instead of going slack.
    connected = body ? body : Ref<Rigidbody>();
    Changed();
}

void Joint::SetAnchor(const Vector3& value) {
    if (!detail::Finite(value)) return;
    localAnchor = value;
    Changed();
}

void Joint::SetAxis(const Vector3& value) {
    if (!detail::Finite(value)) return;
    localAxis = value;
    Changed();
}

void Joint::SetBreakForce(float value) {
    // Infinity, the default, passes and means the joint does not break; zero passes too.
    if (std::isnan(value) || value < 0) return;
    forceLimit = value;
    Changed();
}

void Joint::SetBreakTorque(float value) {
    if (std::isnan(value) || value < 0) return;
    torqueLimit = value;
    Changed();
}

void Joint::SetEnableCollision(bool value) {
    collide = value;
    Changed();
}

bool Joint::isLinked() const {
    PhysicsWorld::Get().Sync();
    return state && state->constraint;
}

btTypedConstraint* FixedJoint::Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                     const btTransform& frameB) const {
    return new btFixedConstraint(a, b, frameA, frameB);
}

void HingeJoint::SetUseLimits(bool value) {
    limitsOn = value;
    Changed();
}
void HingeJoint::SetLimits(const JointLimits& value) {
    angleLimits = value;
    Changed();
}
void HingeJoint::SetUseMotor(bool value) {
    motorOn = value;
    Changed();
}
void HingeJoint::SetMotor(const JointMotor& value) {
    motorSettings = value;
    Changed();
}

float HingeJoint::angle() const {
    // The cast holds because HingeJoint::Build makes nothing but btHingeConstraint. Unlike
    // isLinked, this does not sync first.
    auto* hinge = jointState() ? static_cast<btHingeConstraint*>(jointState()->constraint) : nullptr;
    // The sign is the reverse of Bullet's: -0.5 radians there reads as about 28.6 degrees here.
    return hinge ? -hinge->getHingeAngle() * 57.29578f : 0.0f;
}

btTypedConstraint* HingeJoint::Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                     const btTransform& frameB) const {
    auto* hinge = new btHingeConstraint(a, b, frameA, frameB);
    constexpr float toRad = 0.017453292f;
    if (limitsOn) hinge->setLimit(angleLimits.min * toRad, angleLimits.max * toRad);
    // Bullet takes motor strength as an impulse per step, so a force of 10 at a step of 0.02
    // becomes 0.2.
    if (motorOn)
        hinge->enableAngularMotor(true, motorSettings.targetVelocity * toRad,
                                  motorSettings.force * Time::fixedDeltaTime());
    return hinge;
}

void Joint::VisitFields(FieldVisitor& v) {
    v("connectedBody", connected);
    v("anchor", localAnchor);
    v("axis", localAxis);
    v("breakForce", forceLimit);
    v("breakTorque", torqueLimit);
    v("enableCollision", collide);
}

void JointLimits::VisitFields(FieldVisitor& v) {
    v("min", min);
    v("max", max);
}

void JointMotor::VisitFields(FieldVisitor& v) {
    v("targetVelocity", targetVelocity);
    v("force", force);
}

void HingeJoint::VisitFields(FieldVisitor& v) {
    Joint::VisitFields(v);
    v("useLimits", limitsOn);
    v("limits", angleLimits);
    v("useMotor", motorOn);
    v("motor", motorSettings);
}

} // namespace engine
