#pragma once
#include "engine/core/Component.h"
#include "engine/physics/StateHandle.h"
#include "engine/math/MathTypes.h"

namespace engine {

namespace detail {
struct BodyState;
class PhysicsWorld;
} // namespace detail

enum class ForceMode {
    Force = 0,          // mass-dependent, spread over the step
    Acceleration = 5,   // mass-independent, spread over the step
    Impulse = 1,        // mass-dependent, all at once
    VelocityChange = 2  // mass-independent, all at once
};

enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

// Axes a body may not move along or turn about (world axes).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// A body simulated by the 3D physics world. Its colliders are the ones on its
// object and on child objects that have no body of their own; they move as one.
//
// Dynamic bodies are moved by the world and their pose written to the transform
// after every physics step; moving the transform by hand teleports them.
// Kinematic bodies go where they are told (MovePosition, or their transform moved
// by code, animation or a parent) and push dynamic bodies on the way.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return bodyMass; }
    // Refused (with a log line) when not a positive finite number.
    void SetMass(float value);
    // Linear damping: every physics step of dt seconds multiplies the velocity by
    // 1 / (1 + drag * dt). angularDrag does the same to the angular velocity.
    float drag() const { return linearDrag; }
    void SetDrag(float value);
    float angularDrag() const { return angularDragValue; }
    void SetAngularDrag(float value);
    bool useGravity() const { return gravityOn; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return kinematic; }
    void SetIsKinematic(bool value);
    // False: the body's colliders touch nothing and hear no contacts.
    bool detectCollisions() const { return detect; }
    void SetDetectCollisions(bool value);
    // Radians per second; the spin is clamped to it every step.
    float maxAngularVelocity() const { return maxSpin; }
    void SetMaxAngularVelocity(float value);
    RigidbodyConstraints constraints() const { return frozen; }
    void SetConstraints(RigidbodyConstraints value);
    bool freezeRotation() const { return HasFlag(frozen, RigidbodyConstraints::FreezeRotation); }
    void SetFreezeRotation(bool value);
    RigidbodyInterpolation interpolation() const { return interpolationMode; }
    // With interpolation on, the transform shows the pose between the last two
    // physics steps that matches the frame's time; position() is still the
    // simulated pose.
    void SetInterpolation(RigidbodyInterpolation value);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& value);
    // Radians per second, world axes.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& value);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // The simulated pose (of the transform's origin).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports, without sweeping or pushing anything on the way.
    void SetPosition(const Vector3& value);
    void SetRotation(const Quaternion& value);
    // The pose is reached at the next physics step. A kinematic body moves
    // there and pushes what is in its way; a dynamic one is teleported.
    void MovePosition(const Vector3& target);
    void MoveRotation(const Quaternion& target);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode = ForceMode::Force);

    // In the transform's local space (unscaled). Worked out from the colliders
    // (volume-weighted centres) until set; ResetCenterOfMass goes back to that.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // mass, drag, angularDrag, useGravity, isKinematic, detectCollisions, maxAngularVelocity, constraints, interpolation.
    void VisitFields(FieldVisitor& visitor) override;

private:
    friend class detail::PhysicsWorld;
    void Changed(bool massOrShape);

    float bodyMass = 1.0f;
    float linearDrag = 0.0f;
    float angularDragValue = 0.05f;
    bool gravityOn = true;
    bool kinematic = false;
    bool detect = true;
    float maxSpin = 7.0f;
    RigidbodyConstraints frozen = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolationMode = RigidbodyInterpolation::None;
    bool comSet = false;
    Vector3 comLocal{0.0f};
    detail::StateHandle<detail::BodyState> state; // its state in the physics world
};

} // namespace engine
