/*
 * Holds the settings of a 2D body and links them to a Box2D body through a shared Body2DState.
 * Setters store a value and, where needed, wake the body or mark its mass or the world dirty;
 * forces and move targets wait in the state. Reads come from the Box2D body while it is enabled,
 * else from the state, the transform or the stored setting. Angles are degrees here and radians in
 * Box2D, so they are converted at each crossing.
 */
#include "engine/physics/Rigidbody2D.h"
#include "engine/serial/Field.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/physics/internal/Physics2DWorld.h"

namespace engine {

using detail::Physics2DWorld;

namespace detail {
std::string Describe(const Component& c); // shared with the 3D world
}

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
bool Finite2(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
// Returns the body itself, so callers can test and use it in one step; a disabled body counts as
// none.
b2Body* Live(const detail::Body2DState* s) { return s && s->body && s->body->IsEnabled() ? s->body : nullptr; }

// Takes the result of the test, so that vectors and single numbers share one warning.
bool Check(const Rigidbody2D& b, bool ok, const char* what) {
    if (!ok) Log::Warning(detail::Describe(b) + ": " + what + " is not finite and was ignored");
    return ok;
}
} // namespace

Rigidbody2D::Rigidbody2D() { Physics2DWorld::Get().Register(*this); }
Rigidbody2D::~Rigidbody2D() { Physics2DWorld::Get().Unregister(*this); }

void Rigidbody2D::SetBodyType(RigidbodyType2D value) {
    type = value;
    // Marks the world as a whole, even when the type is unchanged.
    Physics2DWorld::Get().MarkDirty();
}

void Rigidbody2D::SetGravityScale(float value) {
    if (!std::isfinite(value)) return;
    gravityFactor = value;
    if (b2Body* b = Live(state)) b->SetAwake(true);
}

void Rigidbody2D::SetUseAutoMass(bool value) {
    autoMass = value;
    if (state) state->massDirty = true;
}

float Rigidbody2D::mass() const {
    // Box2D reports zero mass for bodies that are not dynamic, so those return the stored setting.
    if (b2Body* b = Live(state); b && b->GetType() == b2_dynamicBody) {
        // Mass changes are applied late; this brings the body up to date, so a read straight after
        // SetMass does not see the old mass.
        if (state->massDirty) Physics2DWorld::ApplyMass(*state);
        return b->GetMass();
    }
    return bodyMass;
}

void Rigidbody2D::SetMass(float value) {
    if (!std::isfinite(value) || value <= 0) {
        Log::Warning(detail::Describe(*this) + ": mass must be a positive number, got " + std::to_string(value));
        return;
    }
    bodyMass = value;
    // A mass given by hand switches automatic mass off; SetUseAutoMass(true) turns it on again.
    autoMass = false;
    if (state) state->massDirty = true;
}

void Rigidbody2D::SetDrag(float value) {
    if (std::isfinite(value) && value >= 0) linearDrag = value;
}
void Rigidbody2D::SetAngularDrag(float value) {
    if (std::isfinite(value) && value >= 0) angularDragValue = value;
}
void Rigidbody2D::SetFreezeRotation(bool value) { noRotation = value; }

Vector2 Rigidbody2D::velocity() const {
    if (b2Body* b = Live(state)) return Vector2(b->GetLinearVelocity().x, b->GetLinearVelocity().y);
    return state ? state->userVelocity : Vector2(0.0f);
}

void Rigidbody2D::SetVelocity(const Vector2& value) {
    if (!state || !Check(*this, Finite2(value), "velocity")) return;
    state->userVelocity = value;
    // Tests for a body rather than Live(), so a disabled one receives the velocity too. Zero also
    // wakes it, unlike in the 3D version.
    if (state->body) {
        state->body->SetLinearVelocity(b2Vec2(value.x, value.y));
        state->body->SetAwake(true);
    }
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = Live(state)) return b->GetAngularVelocity() * kRadToDeg;
    return state ? state->userAngularVelocity : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!state || !Check(*this, std::isfinite(degreesPerSecond), "angular velocity")) return;
    state->userAngularVelocity = degreesPerSecond;
    if (state->body) {
        // 180 degrees per second reaches Box2D as about 3.14.
        state->body->SetAngularVelocity(degreesPerSecond * kDegToRad);
        state->body->SetAwake(true);
    }
}

Vector2 Rigidbody2D::position() const {
    if (b2Body* b = Live(state); b && !Physics2DWorld::Get().PendingTransformChange(*state))
        return Vector2(b->GetPosition().x, b->GetPosition().y);
    Vector3 p = owner() ? owner()->transformPtr()->position() : Vector3(0.0f);
    return Vector2(p.x, p.y);
}

float Rigidbody2D::rotation() const {
    // Box2D does not wrap its angle, so after full turns this can return values such as 450.
    if (b2Body* b = Live(state); b && !Physics2DWorld::Get().PendingTransformChange(*state))
        return b->GetAngle() * kRadToDeg;
    float z = owner() ? owner()->transformPtr()->eulerAngles().z : 0.0f;
    // Euler angles above 180 are shifted to the negative side: 270 becomes -90, while 180 stays.
    return z > 180.0f ? z - 360.0f : z;
}

void Rigidbody2D::SetPosition(const Vector2& value) {
    if (!owner() || !Check(*this, Finite2(value), "position")) return;
    Transform* t = owner()->transformPtr();
    // The transform's depth is kept, since a 2D position has no z of its own.
    t->SetPosition(Vector3(value.x, value.y, t->position().z));
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!owner() || !Check(*this, std::isfinite(degrees), "rotation")) return;
    // Replaces the whole rotation, so a tilt about x or y is lost.
    owner()->transformPtr()->SetRotation(AngleAxis(degrees, Vector3(0, 0, 1)));
}

void Rigidbody2D::MovePosition(const Vector2& target) {
    if (!state || !Check(*this, Finite2(target), "MovePosition target")) return;
    // Held as a request; the latest target replaces an earlier one that has not been used.
    state->movePos = target;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!state || !Check(*this, std::isfinite(degrees), "MoveRotation target")) return;
    state->moveAngle = degrees;
}

void Rigidbody2D::AddForce(const Vector2& force, ForceMode2D mode) {
    // The mode picks which sum grows, and calls add up: forces of 3 and 4 along x leave 7.
    if (!state || !Check(*this, Finite2(force), "force")) return;
    (mode == ForceMode2D::Impulse ? state->impulse : state->force) += force;
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!state || !Check(*this, std::isfinite(torque), "torque")) return;
    (mode == ForceMode2D::Impulse ? state->angularImpulse : state->torque) += torque;
}

bool Rigidbody2D::IsSleeping() const {
    b2Body* b = Live(state);
    // False without an enabled body, so false does not prove that the body is being simulated.
    return b && !b->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (b2Body* b = Live(state)) b->SetAwake(true);
}

void Rigidbody2D::Sleep() {
    // Box2D clears a body's velocity and forces when it is put to sleep, so they are not zeroed
    // here as in the 3D version.
    if (b2Body* b = Live(state)) b->SetAwake(false);
}

// Velocities, forces and move targets belong to the running simulation and are not visited.
void Rigidbody2D::VisitFields(FieldVisitor& v) {
    v("bodyType", type);
    v("gravityScale", gravityFactor);
    v("useAutoMass", autoMass);
    v("mass", bodyMass);
    v("drag", linearDrag);
    v("angularDrag", angularDragValue);
    v("freezeRotation", noRotation);
    v("interpolation", interpolationMode);
}

} // namespace engine
