#pragma once
#include "engine/core/Component.h"
#include "engine/physics/StateHandle.h"
#include "engine/math/MathTypes.h"

namespace engine {

namespace detail {
struct Body2DState;
class Physics2DWorld;
} // namespace detail

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class RigidbodyInterpolation2D { None = 0, Interpolate = 1, Extrapolate = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

// A body of the 2D world. Its colliders are those on its object and on child
// objects without a body of their own. Angles are degrees about z, positions
// the transform's x and y (z is left as it is).
//
// Moving the transform by hand teleports the body (kinematic ones too; use
// MovePosition to sweep). Contacts need a dynamic body on at least one side:
// kinematic and static bodies do not touch each other, triggers included.
class Rigidbody2D : public Component {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return type; }
    void SetBodyType(RigidbodyType2D value);
    bool isKinematic() const { return type == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool value) { SetBodyType(value ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }
    float gravityScale() const { return gravityFactor; }
    void SetGravityScale(float value);
    // With automatic mass the mass follows the colliders' areas and densities.
    bool useAutoMass() const { return autoMass; }
    void SetUseAutoMass(bool value);
    float mass() const;
    // Also switches automatic mass off. Refused unless positive and finite.
    void SetMass(float value);
    // Damping as in 3D: every step divides the velocity by 1 + drag * dt.
    float drag() const { return linearDrag; }
    void SetDrag(float value);
    float angularDrag() const { return angularDragValue; }
    void SetAngularDrag(float value);
    bool freezeRotation() const { return noRotation; }
    void SetFreezeRotation(bool value);
    RigidbodyInterpolation2D interpolation() const { return interpolationMode; }
    void SetInterpolation(RigidbodyInterpolation2D value) { interpolationMode = value; }

    Vector2 velocity() const;
    void SetVelocity(const Vector2& value);
    // Degrees per second.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    Vector2 position() const;
    float rotation() const; // degrees
    void SetPosition(const Vector2& value);
    void SetRotation(float degrees);
    // Reached at the next physics step; a kinematic body sweeps there and pushes.
    void MovePosition(const Vector2& target);
    void MoveRotation(float degrees);

    // Applied at the next physics step; Force spreads over that step, Impulse acts at once.
    void AddForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    void WakeUp();
    void Sleep();

    // bodyType, gravityScale, useAutoMass, mass, drag, angularDrag, freezeRotation, interpolation.
    void VisitFields(FieldVisitor& visitor) override;

private:
    friend class detail::Physics2DWorld;
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    float gravityFactor = 1.0f;
    bool autoMass = false;
    float bodyMass = 1.0f;
    float linearDrag = 0.0f;
    float angularDragValue = 0.05f;
    bool noRotation = false;
    RigidbodyInterpolation2D interpolationMode = RigidbodyInterpolation2D::None;
    detail::StateHandle<detail::Body2DState> state; // its state in the physics world
};

} // namespace engine
