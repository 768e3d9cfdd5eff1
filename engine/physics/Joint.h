#pragma once
#include <limits>

#include "engine/core/Component.h"
#include "engine/physics/StateHandle.h"
#include "engine/math/MathTypes.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace engine {

class Rigidbody;
class FieldVisitor;

namespace detail {
struct JointState;
class PhysicsWorld;
} // namespace detail

// Ties the body on this object to connectedBody (or, when none was ever given,
// to a fixed point in the world). The link is made from the two bodies' poses
// at the moment it is built; it waits while either body is missing or switched
// off. When the connected body is destroyed the joint goes slack until another
// body is assigned. A force or torque above the break limits breaks the joint:
// receivers on its object hear OnJointBreak and the joint is destroyed.
class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Ref<Rigidbody> connectedBody() const { return connected; }
    void SetConnectedBody(const Ref<Rigidbody>& body);
    // Where the link sits, in this body's local space.
    const Vector3& anchor() const { return localAnchor; }
    void SetAnchor(const Vector3& value);
    // Local axis of the joint (the turning axis of a hinge).
    const Vector3& axis() const { return localAxis; }
    void SetAxis(const Vector3& value);
    float breakForce() const { return forceLimit; }
    void SetBreakForce(float value);
    float breakTorque() const { return torqueLimit; }
    void SetBreakTorque(float value);
    // Whether the two linked bodies still collide with each other.
    bool enableCollision() const { return collide; }
    void SetEnableCollision(bool value);
    // Whether the link currently exists in the physics world.
    bool isLinked() const;
    // A body was given (it may have been destroyed since): the joint then goes
    // slack instead of holding on to the world.
    bool connectedBodyWasSet() const { return connected.controlBlock() != nullptr; }

    // connectedBody, anchor, axis, breakForce, breakTorque, enableCollision.
    void VisitFields(FieldVisitor& visitor) override;

protected:
    void Changed();
    detail::JointState* jointState() const { return state; }

private:
    friend class detail::PhysicsWorld;
    // frameA and frameB are the joint frame in each body's centre-of-mass space;
    // the joint axis is the frame's z.
    virtual btTypedConstraint* Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                     const btTransform& frameB) const = 0;

    Ref<Rigidbody> connected;
    Vector3 localAnchor{0.0f};
    Vector3 localAxis{1.0f, 0.0f, 0.0f};
    float forceLimit = std::numeric_limits<float>::infinity();
    float torqueLimit = std::numeric_limits<float>::infinity();
    bool collide = false;
    detail::StateHandle<detail::JointState> state; // its state in the physics world
};

// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
private:
    btTypedConstraint* Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                             const btTransform& frameB) const override;
};

struct JointLimits {
    float min = 0.0f; // degrees
    float max = 0.0f;
    void VisitFields(FieldVisitor& v);
};

struct JointMotor {
    float targetVelocity = 0.0f; // degrees per second
    float force = 0.0f;
    void VisitFields(FieldVisitor& v);
};

// Lets the body turn about the joint axis through the anchor, relative to the
// connected body.
class HingeJoint : public Joint {
public:
    bool useLimits() const { return limitsOn; }
    void SetUseLimits(bool value);
    const JointLimits& limits() const { return angleLimits; }
    void SetLimits(const JointLimits& value);
    bool useMotor() const { return motorOn; }
    void SetUseMotor(bool value);
    const JointMotor& motor() const { return motorSettings; }
    void SetMotor(const JointMotor& value);
    // Degrees turned since the link was made; 0 while unlinked.
    float angle() const;

    // The joint's fields, useLimits, limits, useMotor, motor.
    void VisitFields(FieldVisitor& visitor) override;

private:
    btTypedConstraint* Build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                             const btTransform& frameB) const override;
    bool limitsOn = false;
    JointLimits angleLimits;
    bool motorOn = false;
    JointMotor motorSettings;
};

} // namespace engine
