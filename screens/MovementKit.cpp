/*
 * Drives characters through their rigidbody velocity and eases placed objects along curves. A
 * controller's FixedUpdate passes a direction to Move, which accelerates or brakes with the tuning
 * that currentMoveSetting picks for ground, air or pushed. Collisions between push controllers set
 * the pushed flag, and a delayed call clears it. ObjectMover runs at most one routine at a time,
 * first a delay and then an interpolation, both kept in the same handle so a new order replaces
 * the old one.
 */
#include "screens/MovementKit.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/PerlinNoise.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/RoutineHelper.h"

BREW_REGISTER_COMPONENT(MovementController)
BREW_REGISTER_COMPONENT(MovementPushController)
BREW_REGISTER_COMPONENT(PlayerControllerTopDownExample)
BREW_REGISTER_COMPONENT(EnemyControllerTopDownExample)
BREW_REGISTER_COMPONENT(ObjectMover)

namespace {
// Steering works on the horizontal part alone, so gravity and falling speed stay untouched.
engine::Vector3 Flat(engine::Vector3 v) { return {v.x, 0.0f, v.z}; }
} // namespace

void MovementController::VisitFields(engine::FieldVisitor& v) {
    v("groundCheckLayerMask", groundCheckLayerMask);
    v("groundSetting", groundSetting);
    v("airSetting", airSetting);
    v("rb", rb);
    v("col", col);
}

void MovementController::OnValueChanged() {
    auto go = gameObject();
    // Existing components are reused, so running this again adds no second body or collider.
    rb = go->GetComponent<engine::Rigidbody>();
    if (!rb) rb = go->AddComponent<engine::Rigidbody>();
    col = go->GetComponent<engine::Collider>();
    // A character without a shape of its own gets an upright capsule.
    if (!col) col = engine::Ref<engine::Collider>(go->AddComponent<engine::CapsuleCollider>().Get());
    rb->SetIsKinematic(false);
    // Keeps collisions from tipping the character over.
    rb->SetFreezeRotation(true);
}

void MovementController::Awake() { OnValueChanged(); }

const MovementController::MoveSettings& MovementController::currentMoveSetting() {
    return IsGrounded() ? groundSetting : airSetting;
}

void MovementController::Move(engine::Vector3 direction) {
    direction = Flat(direction);
    // A direction shorter than 0.001 counts as no input. It is flattened first, so a purely
    // vertical direction brakes.
    if (glm::length(direction) > 0.001f)
        ApplyMovement(direction);
    else
        ApplyBrake();
}

void MovementController::ApplyMovement(engine::Vector3 direction) {
    const MoveSettings& s = currentMoveSetting();
    engine::Vector3 v = rb->velocity();
    engine::Vector3 h = Flat(v);
    // Normalising a zero vector gives zero here, so a body at rest neither
    // damps nor turns but simply accelerates.
    engine::Vector3 dir = engine::Normalized(direction);
    // A negative dot product means steering against the current motion, which damps the whole
    // horizontal speed. Otherwise only the part sideways to the new direction fades: moving at 2
    // along x and steering along z with projectionDamp 0.05 leaves 1.9 along x.
    if (engine::Dot(engine::Normalized(h), dir) < 0) {
        h *= s.reverseDamp;
    } else {
        h += (engine::Project(h, dir) - h) * engine::Clamp01(s.projectionDamp);
    }
    // Uses the direction at its given length, so a half-tilted stick accelerates half as fast.
    h += direction * s.moveAcceleration * engine::Time::fixedDeltaTime();
    // Only horizontal speed is limited; the vertical speed goes back unchanged on the next line.
    h = engine::ClampMagnitude(h, s.maxSpeed);
    rb->SetVelocity({h.x, v.y, h.z});
}

void MovementController::ApplyBrake() {
    const MoveSettings& s = currentMoveSetting();
    engine::Vector3 v = rb->velocity();
    // The factor applies once per call, not per second, so braking depends on the physics step
    // rate. At 0.85 a speed of 2 falls to 1.7, then 1.445.
    rb->SetVelocity({v.x * s.brakeDamp, v.y, v.z * s.brakeDamp});
    rb->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
}

bool MovementController::IsGrounded() {
    // The extra 0.05 lets a body hovering slightly above the ground still count as grounded. A
    // capsule of height 2 casts 1.05.
    return engine::Physics::Raycast(transform()->position(), engine::Vector3(0, -1, 0), GetRayDistance() + 0.05f,
                                    groundCheckLayerMask);
}

float MovementController::GetRayDistance() {
    if (!col) return 0;
    if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(col.Get())) return capsule->height() * 0.5f;
    if (auto* sphere = dynamic_cast<engine::SphereCollider*>(col.Get())) return sphere->radius();
    if (auto* box = dynamic_cast<engine::BoxCollider*>(col.Get())) return box->size().y * 0.5f;
    // Other shapes use half the height of their bounds.
    return col->bounds().extents.y;
}

void MovementPushController::VisitFields(engine::FieldVisitor& v) {
    MovementController::VisitFields(v);
    v("pushedSetting", pushedSetting);
    v("pushedAirSetting", pushedAirSetting);
    v("pushedDuration", pushedDuration);
    v("isPushed", isPushed);
}

const MovementController::MoveSettings& MovementPushController::currentMoveSetting() {
    if (isPushed) return IsGrounded() ? pushedSetting : pushedAirSetting;
    return MovementController::currentMoveSetting();
}

void MovementPushController::Pushed() {
    isPushed = true;
    engine::Ref<MovementPushController> self(this);
    // The first delay to run out clears the flag, so a second push never
    // stretches the knocked-away period.
    RoutineHelper::DelayedCall(pushedDuration, [self] {
        // The mover may be destroyed before the delay ends, so the reference is tested before use.
        if (auto* p = self.Get()) p->isPushed = false;
    });
}

void MovementPushController::OnCollisionEnter(const engine::Collision& collision) {
    auto otherBody = collision.collider ? collision.collider->attachedRigidbody() : engine::Ref<engine::Rigidbody>();
    // Only another push controller with a body can be knocked away; walls and plain bodies fall
    // out here or at the next test.
    if (!otherBody || !rb) return;
    auto other = otherBody->gameObject()->GetComponent<MovementPushController>();
    if (!other) return;
    other->Pushed();
    // Replaces the other body's velocity instead of adding to it, so the knock starts at speed 10
    // however fast it was moving.
    otherBody->SetVelocity(engine::Normalized(otherBody->position() - rb->position()) * 10.0f);
}

void PlayerControllerTopDownExample::Start() {
    // The reach is a tenth of the screen height, 192 pixels on a screen 1920 high, so the stick
    // feels alike across resolutions.
    joystick = std::make_unique<GenericJoystick>(static_cast<float>(engine::Screen::height()) * 0.1f);
}

void PlayerControllerTopDownExample::Update() {
    // Polled every frame because a press or release lasts a single frame and a physics step could
    // miss it. FixedUpdate reads the stored result.
    if (joystick) joystick->Update();
}

void PlayerControllerTopDownExample::FixedUpdate() {
    if (!joystick) return;
    engine::Vector2 out = joystick->joystickOutput();
    // Screen up becomes world z. After release the output is zero, so Move brakes.
    Move({out.x, 0.0f, out.y});
}

void EnemyControllerTopDownExample::VisitFields(engine::FieldVisitor& v) {
    MovementPushController::VisitFields(v);
    v("directionChangeSpeed", directionChangeSpeed);
    v("offset", offset);
}

// A random start in the noise keeps enemies from wandering in step.
void EnemyControllerTopDownExample::Start() { offset = static_cast<float>(engine::Random::Range(0, 10000)); }

void EnemyControllerTopDownExample::FixedUpdate() {
    float u = (engine::Time::time() + offset) * directionChangeSpeed;
    // Shifts noise centred on 0.5 to a range around zero, so 0.75 becomes 0.5. The two axes sample
    // different rows so that they vary separately.
    float x = (engine::PerlinNoise(u, 0.5f) - 0.5f) * 2.0f;
    float z = (engine::PerlinNoise(u, 1.0f) - 0.5f) * 2.0f;
    Move(engine::Normalized(engine::Vector3(x, 0.0f, z)));
}

void ObjectMover::MoveData::VisitFields(engine::FieldVisitor& v) {
    v("t", t);
    v("delay", delay);
    v("duration", duration);
    v("rotation", rotation);
    v("curve", curve);
    v("separateTranslateAndRotationCurves", separateTranslateAndRotationCurves);
    v("curveRotate", curveRotate);
    v("separateAxisCurves", separateAxisCurves);
    v("curveX", curveX);
    v("curveY", curveY);
    v("curveZ", curveZ);
    v("curveRotateX", curveRotateX);
    v("curveRotateY", curveRotateY);
    v("curveRotateZ", curveRotateZ);
}

engine::Vector3 ObjectMover::MoveData::TranslationFactors(float t) const {
    // Clamping stops a curve that overshoots from carrying the object past its target: 1.1 counts
    // as 1.
    if (separateAxisCurves)
        return {engine::Clamp01(curveX.Evaluate(t)), engine::Clamp01(curveY.Evaluate(t)),
                engine::Clamp01(curveZ.Evaluate(t))};
    return engine::Vector3(engine::Clamp01(curve.Evaluate(t)));
}

engine::Vector3 ObjectMover::MoveData::RotationFactors(float t) const {
    if (separateAxisCurves) {
        if (separateTranslateAndRotationCurves)
            return {engine::Clamp01(curveRotateX.Evaluate(t)), engine::Clamp01(curveRotateY.Evaluate(t)),
                    engine::Clamp01(curveRotateZ.Evaluate(t))};
        // Without separate rotation curves, each rotation axis follows the translation curve of
        // the same axis.
        return TranslationFactors(t);
    }
    return engine::Vector3(
        engine::Clamp01((separateTranslateAndRotationCurves ? curveRotate : curve).Evaluate(t)));
}

void ObjectMover::VisitFields(engine::FieldVisitor& v) {
    v("rb", rb);
    v("moves", moves);
    v("dynamics", dynamics);
    v("currentRotation", currentRotation);
}

void ObjectMover::Awake() { rb = GetComponent<engine::Rigidbody>(); }

void ObjectMover::SetObject(const MoveData& data) {
    StopCurrentRoutine();
    // Without a target transform the position stays, but the rotation is still applied.
    if (data.t) transform()->SetPosition(data.t->position());
    transform()->SetRotation(engine::Euler(data.rotation));
    currentRotation = data.rotation;
}

void ObjectMover::MoveObject(const MoveData& data) {
    StopCurrentRoutine();
    if (data.delay <= 0) {
        StartMove(data);
        return;
    }
    engine::Ref<ObjectMover> self(this);
    // The data is captured by value, so it stays intact if the list of moves changes during the
    // delay.
    routine = RoutineHelper::DelayedCall(data.delay, [self, data] {
        if (auto* m = self.Get()) m->StartMove(data);
    });
}

void ObjectMover::StartMove(MoveData data) {
    engine::Ref<ObjectMover> self(this);
    const engine::Vector3 p0 = transform()->position();
    // Starts from the tracked angles, not the transform, because a quaternion cannot tell 360
    // degrees from 0.
    const engine::Vector3 r0 = currentRotation;
    routine = RoutineHelper::Lerp(
        data.duration,
        [self, data, p0, r0](float t) {
            auto* m = self.Get();
            if (!m) return;
            auto tr = m->transform();
            // The target is read at every step, so a moving target is met where it is at the end.
            engine::Vector3 target = data.t ? data.t->position() : p0;
            engine::Vector3 f = data.TranslationFactors(t);
            tr->SetPosition(p0 + (target - p0) * f);
            engine::Vector3 rf = data.RotationFactors(t);
            // Angles are interpolated as plain numbers, so going from 0 to 360 makes a full turn
            // and passes 180 halfway.
            m->currentRotation = r0 + (data.rotation - r0) * rf;
            tr->SetRotation(engine::Euler(m->currentRotation));
        },
        [self] {
            // Clears the handle so a later stop does not act on a finished routine.
            if (auto* m = self.Get()) m->routine = {};
        });
}

void ObjectMover::StopCurrentRoutine() {
    if (routine.valid()) RoutineHelper::StopRoutine(routine);
    routine = {};
}

void ObjectMover::StartDynamic(const DynamicData& data) {
    if (!rb) return;
    // Forces do not move a kinematic body, so this has to come before AddForce.
    rb->SetIsKinematic(false);
    rb->AddForce(data.force);
}

void ObjectMover::ResetDynamic() {
    if (rb) rb->SetIsKinematic(true);
}
