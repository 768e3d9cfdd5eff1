/*
 * Splits character movement into a base that applies velocity and subclasses that supply direction
 * and tuning. MovementController owns the physics steps, MovementPushController swaps the tuning
 * while pushed, and the two example controllers feed Move from a joystick or from noise.
 * ObjectMover stands apart: it plays entries of its lists by index or from data passed in
 * directly.
 */
#pragma once
// Movers for top-down characters (separate ground and air tuning, an optional
// knocked-away state) and a keyframe mover that eases objects to placed poses.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serial/Field.h"
#include "framework/Singletons.h"
#include "screens/InputKit.h"

class MovementController : public CustomBehaviour {
public:
    struct MoveSettings {
        // Speed gained per second at a direction of length 1.
        float moveAcceleration = 5;
        float maxSpeed = 2;
        // Share of horizontal speed kept per call while steering against the motion; lower values
        // turn around faster.
        float reverseDamp = 0.95f;
        // Share of the sideways speed removed per call, clamped to 0 to 1. At 1 the motion snaps
        // to the new direction, at 0 it keeps sliding.
        float projectionDamp = 0.05f;
        float brakeDamp = 0.85f;
        void VisitFields(engine::FieldVisitor& v) {
            v("moveAcceleration", moveAcceleration);
            v("maxSpeed", maxSpeed);
            v("reverseDamp", reverseDamp);
            v("projectionDamp", projectionDamp);
            v("brakeDamp", brakeDamp);
        }
    };

    // All bits set, so the ground ray tests every layer unless this is narrowed.
    int groundCheckLayerMask = ~0;
    MoveSettings groundSetting;
    MoveSettings airSetting;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Collider> col;

    void VisitFields(engine::FieldVisitor& v) override;

    // Fills rb and col. Awake calls it, and the movement methods use rb without a check, so an
    // override of Awake must still run it.
    void OnValueChanged() override;
    // Asked on every move or brake, so a change of ground or pushed state takes effect on the next
    // call.
    virtual const MoveSettings& currentMoveSetting();
    void Awake() override;
    virtual void Move(engine::Vector3 direction);
    virtual void ApplyMovement(engine::Vector3 direction);
    virtual void ApplyBrake();
    virtual bool IsGrounded();
    virtual float GetRayDistance();
};

// A mover that another mover can knock away; it then steers with the pushed tuning for a while.
class MovementPushController : public MovementController, public engine::ContactReceiver {
public:
    // Its maxSpeed also limits the knock itself: the first steered step after the hit clamps the
    // speed to it.
    MoveSettings pushedSetting;
    MoveSettings pushedAirSetting;
    // In seconds, counted from the push.
    float pushedDuration = 2;
    bool isPushed = false;

    void VisitFields(engine::FieldVisitor& v) override;
    const MoveSettings& currentMoveSetting() override;
    void Pushed();
    void OnCollisionEnter(const engine::Collision& collision) override;
};

class PlayerControllerTopDownExample : public MovementPushController {
public:
    // Null until Start has run, which is why Update and FixedUpdate test it.
    std::unique_ptr<GenericJoystick> joystick;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};

class EnemyControllerTopDownExample : public MovementPushController {
public:
    // Noise units travelled per second; at 0.25 one unit takes 4 seconds, and larger values change
    // direction more often.
    float directionChangeSpeed = 0.25f;
    float offset = 0;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;
};

class ObjectMover : public engine::Behaviour {
public:
    struct MoveData {
        // Where the object goes. When empty, the move changes rotation only.
        engine::Ref<engine::Transform> t;
        float delay = 0;
        float duration = 1;
        // Euler angles to end at. They may exceed 360 to make several turns.
        engine::Vector3 rotation{0.0f};
        engine::AnimationCurve curve = engine::AnimationCurve::DefaultEaseInOut();
        // Rotation follows its own curves when set; otherwise it shares those of the translation.
        bool separateTranslateAndRotationCurves = false;
        engine::AnimationCurve curveRotate = engine::AnimationCurve::DefaultEaseInOut();
        // Picks one curve per axis instead of a single curve for all three.
        bool separateAxisCurves = false;
        engine::AnimationCurve curveX = engine::AnimationCurve::DefaultEaseInOut();
        engine::AnimationCurve curveY = engine::AnimationCurve::DefaultEaseInOut();
        engine::AnimationCurve curveZ = engine::AnimationCurve::DefaultEaseInOut();
        engine::AnimationCurve curveRotateX = engine::AnimationCurve::DefaultEaseInOut();
        engine::AnimationCurve curveRotateY = engine::AnimationCurve::DefaultEaseInOut();
        engine::AnimationCurve curveRotateZ = engine::AnimationCurve::DefaultEaseInOut();
        void VisitFields(engine::FieldVisitor& v);

        // Gives the progress on each axis, from 0 at the start pose to 1 at the target.
        engine::Vector3 TranslationFactors(float t) const;
        engine::Vector3 RotationFactors(float t) const;
    };
    struct DynamicData {
        engine::Ref<engine::Transform> t;
        float delay = 0;
        engine::Vector3 force{0.0f};
        void VisitFields(engine::FieldVisitor& v) {
            v("t", t);
            v("delay", delay);
            v("force", force);
        }
    };

    engine::Ref<engine::Rigidbody> rb;
    std::vector<MoveData> moves;
    std::vector<DynamicData> dynamics;
    // Holds the pending delay or the running interpolation, whichever is active, so one stop
    // cancels either.
    engine::RoutineHandle routine;
    // Angles as last set by this mover. Rotation applied by other code is not seen here and is
    // overwritten by the next move.
    engine::Vector3 currentRotation{0.0f};

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;

    // The index forms are what buttons and relays call by number; a number
    // with no entry logs and does nothing.
    void SetObject(int moveIdx) {
        if (const MoveData* data = Entry(moves, moveIdx, "move")) SetObject(*data);
    }
    void SetObject(const MoveData& data);
    void MoveObject(int moveIdx) {
        if (const MoveData* data = Entry(moves, moveIdx, "move")) MoveObject(*data);
    }
    void MoveObject(const MoveData& data);
    void StopCurrentRoutine();
    void StartDynamic(int dynamicIdx) {
        if (const DynamicData* data = Entry(dynamics, dynamicIdx, "dynamic")) StartDynamic(*data);
    }
    void StartDynamic(const DynamicData& data);
    void ResetDynamic();

private:
    // Takes its own copy, since the interpolation outlives the call.
    void StartMove(MoveData data);
    template <typename E> const E* Entry(const std::vector<E>& list, int index, const char* kind) const {
        // The sign is tested before the cast, because -1 as size_t would become a huge number. The
        // pointer leads into the list and is valid only until the list changes.
        if (index >= 0 && static_cast<size_t>(index) < list.size()) return &list[static_cast<size_t>(index)];
        engine::Log::Error(std::string("ObjectMover: no ") + kind + " " + std::to_string(index) + " on \"" +
                           gameObject()->name() + "\" (it has " + std::to_string(list.size()) + ")");
        return nullptr;
    }
};
