#pragma once
// Movers for top-down characters (separate ground and air tuning, an optional
// knocked-away state) and a keyframe mover that eases objects to placed poses.
#include <vector>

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
        float moveAcceleration = 5;
        float maxSpeed = 2;
        float reverseDamp = 0.95f;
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

    int groundCheckLayerMask = ~0;
    MoveSettings groundSetting;
    MoveSettings airSetting;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Collider> col;

    void VisitFields(engine::FieldVisitor& v) override;

    void OnValueChanged() override;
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
    MoveSettings pushedSetting;
    MoveSettings pushedAirSetting;
    float pushedDuration = 2;
    bool isPushed = false;

    void VisitFields(engine::FieldVisitor& v) override;
    const MoveSettings& currentMoveSetting() override;
    void Pushed();
    void OnCollisionEnter(const engine::Collision& collision) override;
};

class PlayerControllerTopDownExample : public MovementPushController {
public:
    std::unique_ptr<GenericJoystick> joystick;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};

class EnemyControllerTopDownExample : public MovementPushController {
public:
    float directionChangeSpeed = 0.25f;
    float offset = 0;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;
};

class ObjectMover : public engine::Behaviour {
public:
    struct MoveData {
        engine::Ref<engine::Transform> t;
        float delay = 0;
        float duration = 1;
        engine::Vector3 rotation{0.0f};
        engine::AnimationCurve curve = engine::AnimationCurve::DefaultEaseInOut();
        bool separateTranslateAndRotationCurves = false;
        engine::AnimationCurve curveRotate = engine::AnimationCurve::DefaultEaseInOut();
        bool separateAxisCurves = false;
        engine::AnimationCurve curveX = engine::AnimationCurve::DefaultEaseInOut();
        engine::AnimationCurve curveY = engine::AnimationCurve::DefaultEaseInOut();
        engine::AnimationCurve curveZ = engine::AnimationCurve::DefaultEaseInOut();
        engine::AnimationCurve curveRotateX = engine::AnimationCurve::DefaultEaseInOut();
        engine::AnimationCurve curveRotateY = engine::AnimationCurve::DefaultEaseInOut();
        engine::AnimationCurve curveRotateZ = engine::AnimationCurve::DefaultEaseInOut();
        void VisitFields(engine::FieldVisitor& v);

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
    engine::RoutineHandle routine;
    engine::Vector3 currentRotation{0.0f};

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;

    void SetObject(int moveIdx) { SetObject(moves.at(static_cast<size_t>(moveIdx))); }
    void SetObject(const MoveData& data);
    void MoveObject(int moveIdx) { MoveObject(moves.at(static_cast<size_t>(moveIdx))); }
    void MoveObject(const MoveData& data);
    void StopCurrentRoutine();
    void StartDynamic(int dynamicIdx) { StartDynamic(dynamics.at(static_cast<size_t>(dynamicIdx))); }
    void StartDynamic(const DynamicData& data);
    void ResetDynamic();

private:
    void StartMove(MoveData data);
};
