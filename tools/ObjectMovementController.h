#pragma once
// Moves a kinematic 2D body between its start pose and a target pose in a timed
// out-wait-back-wait cycle, started by the player entering a trigger zone, at
// once, or by a held input; it can also spin the body or release it to fall.
#include <functional>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Rigidbody2D.h"
#include "framework/Singletons.h"
#include "screens/Relays.h"

class ObjectMovementController : public CustomBehaviour {
public:
    enum class MovementTrigger : int { Proximity = 0, Moving = 1, CustomInput = 2 };
    enum class PhysicsEventType : int { Enter = 0, Stay = 1, Exit = 2 };
    enum class MovementPlayMode : int { PlayOnce = 0, PlayLoopOnce = 1, Loop = 2 };
    enum class MovementState : int { None = 0, MoveUp = 1, MoveUpWait = 2, MoveDown = 3, MoveDownWait = 4 };

    MovementTrigger movmentTrigger = MovementTrigger::Proximity;
    bool useGravity = false;
    bool useMovement = false;
    bool useRotation = false;
    bool separateMoveUpDown = false;
    bool resetOnPlayerRevive = true;
    // Set by whatever reads the scene's input.
    bool customInputPressed = false;
    engine::Vector3 moveToPosition{0.0f};
    float moveToRotation = 0.0f;
    engine::Vector2 moveTriggerPosition{0.0f, 2.0f};
    engine::Vector2 moveTriggerSize{1.0f, 1.0f};
    float moveTriggerRotation = 0.0f;
    MovementPlayMode movementPlayMode = MovementPlayMode::PlayOnce;
    float moveUpDuration = 0.5f;
    float moveDownDuration = 0.5f;
    float moveUpWait = 0.0f;
    float moveDownWait = 0.0f;
    std::string moveUpCurveName = "Linear";
    std::string moveDownCurveName = "Linear";
    engine::AnimationCurve moveUpCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::AnimationCurve moveDownCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float rotationSpeed = 180.0f;
    engine::Vector2 startVelocity{0.0f};
    float gravityScale = 1.0f;
    float startAngularVelocity = 0.0f;
    engine::Ref<engine::Rigidbody2D> rb2d;
    std::function<std::vector<engine::Vector2>()> getShape;
    MovementState currentState = MovementState::None;
    engine::Ref<ProximityTrigger> proximityTrigger;
    bool movementActivated = false;
    float rotation = 0.0f;
    engine::Vector3 downPosition{0.0f}, upPosition{0.0f};
    float downRotation = 0.0f, upRotation = 0.0f;
    bool hasMoved = false;
    float stateTime = 0.0f;

    void VisitFields(engine::FieldVisitor& v) override;

    bool enabledMovement() const {
        int trigger = static_cast<int>(movmentTrigger);
        return useMovement && trigger >= 0 && trigger <= 2;
    }
    bool isMovingObject() const {
        return movmentTrigger == MovementTrigger::Moving || movmentTrigger == MovementTrigger::CustomInput;
    }
    bool isProximityTrigger() const { return movmentTrigger == MovementTrigger::Proximity; }
    bool enabledRotation() const { return useRotation && movmentTrigger != MovementTrigger::CustomInput; }
    bool isCustomInput() const { return movmentTrigger == MovementTrigger::CustomInput; }
    bool enabledGravity() const { return useGravity && movmentTrigger != MovementTrigger::CustomInput; }
    bool allowSeparateMoveUpDown() const {
        return movmentTrigger != MovementTrigger::Proximity || movementPlayMode != MovementPlayMode::PlayOnce;
    }
    bool enableSeparateMoveUpDown() const { return separateMoveUpDown && allowSeparateMoveUpDown(); }
    bool ResetOnPlayerRevive() const { return resetOnPlayerRevive; }

    void Awake() override;
    void FixedUpdate() override;

    void StartMovement();
    void CreateProximityTrigger();
    // Finds or adds the body and makes it kinematic with interpolation; a body
    // already released to gravity stays dynamic.
    void ValidateRb2d();
    void OnValueChanged() override { ValidateRb2d(); }
    void OnValidateTest() { ValidateRb2d(); }
    void ReviveReset();
    void SetShapeFunc(std::function<std::vector<engine::Vector2>()> gs) { getShape = std::move(gs); }
    static engine::Vector2 Rotate(const engine::Vector2& v, float degrees);

private:
    bool Released() const { return hasMoved && !movementActivated && enabledGravity(); }
    float AngleZ() const;
    void MoveCycle(float dt);
    void MoveTo(const engine::Vector3& from, const engine::Vector3& to, float f);
    void TurnTo(float from, float to, float f);
    // One way of the cycle; true (and the state time restarted) once it has ended.
    bool MoveLeg(const engine::Vector3& from, const engine::Vector3& to, float fromRotation, float toRotation,
                 const engine::AnimationCurve& curve, float duration);
    // True (and the state time restarted) once the wait is over; a wait of about 0 lasts one step.
    bool WaitOver(float wait);
};
