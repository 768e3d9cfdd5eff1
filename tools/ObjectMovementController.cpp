/*
 * Drives a 2D body through a timed pose cycle, a steady spin or a release to gravity. Awake
 * prepares the body and, in play, either starts at once or builds a zone whose event calls
 * StartMovement. StartMovement picks the release or the cycle, and hasMoved blocks a second start
 * until ReviveReset clears it. While movementActivated is set, FixedUpdate steps the motion:
 * MoveCycle advances stateTime and currentState, and MoveLeg and WaitOver report the end of a
 * phase and restart its clock.
 */
#include "tools/ObjectMovementController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(ObjectMovementController)

using engine::Vector2;
using engine::Vector3;

namespace {
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// Shorter waits end on the step that checks them, which also keeps WaitOver from dividing by zero.
constexpr float kNoWait = 0.0001f;
} // namespace

void ObjectMovementController::VisitFields(engine::FieldVisitor& v) {
    v("movmentTrigger", movmentTrigger);
    v("useGravity", useGravity);
    v("useMovement", useMovement);
    v("useRotation", useRotation);
    v("separateMoveUpDown", separateMoveUpDown);
    v("resetOnPlayerRevive", resetOnPlayerRevive);
    v("customInputPressed", customInputPressed);
    v("moveToPosition", moveToPosition);
    v("moveToRotation", moveToRotation);
    v("moveTriggerPosition", moveTriggerPosition);
    v("moveTriggerSize", moveTriggerSize);
    v("moveTriggerRotation", moveTriggerRotation);
    v("movementPlayMode", movementPlayMode);
    v("moveUpDuration", moveUpDuration);
    v("moveDownDuration", moveDownDuration);
    v("moveUpWait", moveUpWait);
    v("moveDownWait", moveDownWait);
    v("moveUpCurveName", moveUpCurveName);
    v("moveDownCurveName", moveDownCurveName);
    v("moveUpCurve", moveUpCurve);
    v("moveDownCurve", moveDownCurve);
    v("rotationSpeed", rotationSpeed);
    v("startVelocity", startVelocity);
    v("gravityScale", gravityScale);
    v("startAngularVelocity", startAngularVelocity);
    v("rb2d", rb2d);
}

float ObjectMovementController::AngleZ() const {
    return transform()->eulerAngles().z;
}

void ObjectMovementController::Awake() {
    // The body comes first: starting may release it to gravity, and nothing
    // afterwards may turn it kinematic again.
    ValidateRb2d();
    // ReviveReset returns to this pose, so it has to be known even if the movement never starts.
    downPosition = transform()->position();
    downRotation = AngleZ();
    if (!engine::Application::isPlaying()) return;
    if (isMovingObject())
        StartMovement();
    else if (isProximityTrigger())
        CreateProximityTrigger();
}

void ObjectMovementController::ValidateRb2d() {
    if (!rb2d) rb2d = GetComponent<engine::Rigidbody2D>();
    if (!rb2d) rb2d = gameObject()->AddComponent<engine::Rigidbody2D>();
    if (!Released()) rb2d->SetBodyType(engine::RigidbodyType2D::Kinematic);
    rb2d->SetInterpolation(engine::RigidbodyInterpolation2D::Interpolate);
}

void ObjectMovementController::CreateProximityTrigger() {
    auto zone = engine::GameObject::Create("ProximityTrigger");
    int layer = engine::LayerMask::NameToLayer("Trigger");
    if (layer >= 0) zone->SetLayer(layer);
    // The zone becomes a sibling rather than a child, so it stays in place while this object
    // moves. Its offset is added as it stands, without being turned by this object's rotation.
    zone->transform()->SetParent(transform()->parent(), true);
    zone->transform()->SetPosition(transform()->position() + Vector3(moveTriggerPosition, 0.0f));
    zone->transform()->SetRotation(engine::Euler(0.0f, 0.0f, moveTriggerRotation));
    auto box = zone->AddComponent<engine::BoxCollider2D>();
    box->SetIsTrigger(true);
    box->SetSize(moveTriggerSize);
    proximityTrigger = zone->AddComponent<ProximityTrigger>();
    // The zone is an object of its own, so the listener checks that this component still exists
    // before calling it.
    engine::Ref<ObjectMovementController> self(this);
    proximityTrigger->OnTrigger.AddListener([self] {
        if (self) self->StartMovement();
    });
}

void ObjectMovementController::StartMovement() {
    if (hasMoved || movementActivated) return;
    // Leaving before hasMoved is set means a later call can still start the movement once
    // something is enabled.
    if (!enabledMovement() && !enabledRotation() && !enabledGravity()) return;
    if (!rb2d) ValidateRb2d();
    hasMoved = true;
    // Gravity takes precedence over the cycle and the spin. Because movementActivated stays false,
    // FixedUpdate leaves the body to the physics, and Released() keeps ValidateRb2d from making it
    // kinematic again.
    if (enabledGravity()) {
        downPosition = transform()->position();
        downRotation = AngleZ();
        int layer = engine::LayerMask::NameToLayer("Dynamic");
        if (layer >= 0) gameObject()->SetLayer(layer);
        rb2d->SetBodyType(engine::RigidbodyType2D::Dynamic);
        rb2d->SetUseAutoMass(true);
        rb2d->SetVelocity(startVelocity);
        rb2d->SetAngularVelocity(startAngularVelocity);
        rb2d->SetGravityScale(gravityScale);
        return;
    }
    movementActivated = true;
    downPosition = transform()->position();
    rotation = downRotation = AngleZ();
    // The targets are offsets from the pose at the start, not absolute: starting at 30 degrees
    // with moveToRotation 90, the far angle is 120.
    upPosition = downPosition + moveToPosition;
    upRotation = downRotation + moveToRotation;
    currentState = MovementState::MoveUp;
    stateTime = 0.0f;
}

void ObjectMovementController::FixedUpdate() {
    if (!movementActivated || !rb2d) return;
    const float dt = engine::Time::fixedDeltaTime();
    if (enabledMovement()) MoveCycle(dt);
    if (enabledRotation()) {
        // The angle accumulates without wrapping: 180 degrees per second with a step of 0.02 s
        // adds 3.6 degrees each time. When a play mode ends the cycle by clearing
        // movementActivated, the spin stops with it from the next step.
        rotation += dt * rotationSpeed;
        rb2d->MoveRotation(rotation);
    }
}

void ObjectMovementController::MoveTo(const Vector3& from, const Vector3& to, float f) {
    Vector2 a(from), b(to);
    rb2d->MovePosition(a + (b - a) * f);
}

void ObjectMovementController::TurnTo(float from, float to, float f) {
    rb2d->MoveRotation(Lerp(from, to, f));
}

void ObjectMovementController::MoveCycle(float dt) {
    // With held input stateTime is a fraction from 0 to 1, not seconds. A duration of 0.5 and a
    // step of 0.02 s add 0.04, so the full way takes about 25 steps, and letting go runs back from
    // wherever the body is. The up curve serves both directions.
    if (isCustomInput()) {
        if (customInputPressed)
            stateTime += dt / moveUpDuration;
        else
            stateTime -= dt / moveDownDuration;
        stateTime = Clamp01(stateTime);
        MoveTo(downPosition, upPosition, Clamp01(moveUpCurve.Evaluate(stateTime)));
        TurnTo(downRotation, upRotation, moveUpCurve.Evaluate(stateTime));
        return;
    }
    // Without separate settings the way back borrows the duration, wait and curve of the way up. A
    // proximity object in PlayOnce mode has no way back, so the separate settings are ignored
    // there.
    const bool separate = enableSeparateMoveUpDown();
    const engine::AnimationCurve& backCurve = separate ? moveDownCurve : moveUpCurve;
    const float backDuration = separate ? moveDownDuration : moveUpDuration;
    const float backWait = separate ? moveDownWait : moveUpWait;
    const bool proximity = isProximityTrigger();
    stateTime += dt;
    switch (currentState) {
    case MovementState::MoveUp:
        // The play mode only matters for proximity objects: PlayOnce stops here at the far pose,
        // PlayLoopOnce stops after the way back, and Loop goes on. Objects started in another way
        // keep cycling whatever the mode.
        if (MoveLeg(downPosition, upPosition, downRotation, upRotation, moveUpCurve, moveUpDuration)) {
            currentState = MovementState::MoveDownWait;
            if (proximity && movementPlayMode == MovementPlayMode::PlayOnce) movementActivated = false;
        }
        break;
    case MovementState::MoveDownWait:
        if (WaitOver(backWait)) currentState = MovementState::MoveDown;
        break;
    case MovementState::MoveDown:
        if (MoveLeg(upPosition, downPosition, upRotation, downRotation, backCurve, backDuration)) {
            currentState = MovementState::MoveUpWait;
            if (proximity && movementPlayMode == MovementPlayMode::PlayLoopOnce) movementActivated = false;
        }
        break;
    case MovementState::MoveUpWait:
        if (WaitOver(moveUpWait)) currentState = MovementState::MoveUp;
        break;
    case MovementState::None:
        break;
    }
}

bool ObjectMovementController::MoveLeg(const Vector3& from, const Vector3& to, float fromRotation,
                                       float toRotation, const engine::AnimationCurve& curve,
                                       float duration) {
    // The end test is strict: with a duration of 0.5, a clock of 0.5 gives 1 and the leg goes on,
    // while 0.52 gives 1.04 and ends it. The excess is dropped when the clock restarts.
    float f = stateTime / duration;
    MoveTo(from, to, Clamp01(curve.Evaluate(f)));
    // When useRotation is set, FixedUpdate's spin owns the angle, so the leg must not set it as
    // well. The curve's result is not clamped here, so a curve that overshoots turns the body past
    // its target, whereas the position stays between the two ends.
    if (!useRotation) TurnTo(fromRotation, toRotation, curve.Evaluate(Clamp01(f)));
    if (!(f > 1.0f)) return false;
    stateTime = 0.0f;
    // Lands exactly on the target, even if the curve does not end at 1.
    MoveTo(from, to, 1.0f);
    if (!useRotation) rb2d->MoveRotation(toRotation);
    return true;
}

bool ObjectMovementController::WaitOver(float wait) {
    if (wait >= kNoWait && !(stateTime / wait > 1.0f)) return false;
    stateTime = 0.0f;
    return true;
}

void ObjectMovementController::ReviveReset() {
    if (!resetOnPlayerRevive) return;
    // Both flags have to be cleared first: StartMovement below would refuse to run otherwise, and
    // ValidateRb2d could take the body for one still released to gravity.
    movementActivated = false;
    hasMoved = false;
    transform()->SetPosition(downPosition);
    transform()->SetRotation(engine::Euler(0.0f, 0.0f, downRotation));
    if (!rb2d) ValidateRb2d();
    rb2d->SetPosition(Vector2(downPosition));
    rb2d->SetRotation(downRotation);
    // A body that was falling is taken back from the physics, and its velocities are zeroed
    // because a kinematic body would keep drifting with them.
    rb2d->SetBodyType(engine::RigidbodyType2D::Kinematic);
    rb2d->SetVelocity(Vector2(0.0f));
    rb2d->SetAngularVelocity(0.0f);
    stateTime = 0.0f;
    currentState = MovementState::MoveUp;
    if (proximityTrigger) proximityTrigger->gameObject()->SetActive(true);
    // A proximity object waits for its zone to call StartMovement; the other two kinds start again
    // right away.
    if (movmentTrigger == MovementTrigger::Moving || movmentTrigger == MovementTrigger::CustomInput)
        StartMovement();
}

// Positive degrees turn counterclockwise: (1, 0) turned by 90 becomes (0, 1).
Vector2 ObjectMovementController::Rotate(const Vector2& v, float degrees) {
    float r = glm::radians(degrees);
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
