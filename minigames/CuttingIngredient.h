#pragma once
// The cutting minigame. Taken from the tray, the ingredient hops onto a board
// that slides in, and a knife comes in above it. While the finger is down the
// knife chops, one stroke after another; sliding the finger moves the knife
// along the ingredient; each stroke cuts every piece under the blade in two.
// After the last stroke the board carries the pieces over the cauldron and
// tips them into the liquid.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serial/Field.h"
#include "level/IngredientBase.h"

class Knife;

class CuttingIngredient : public IngredientBase {
public:
    enum class CuttingState { Cutting = 0, Wait = 1 };

    // The pieces of the ingredient being cut: the whole ingredient until the
    // first cut, then every half, each once.
    inline static std::vector<engine::Ref<engine::Rigidbody>> cutPieces;

    engine::Ref<engine::Rigidbody> cuttingBoard;
    engine::Ref<Knife> knife;
    // The whole ingredient to cut; it carries a MeshSliceObject.
    engine::Ref<engine::Rigidbody> ingredient;
    // Chop progress per second, down and back up.
    float downSpeed = 5;
    float upSpeed = 2;
    int totalCuts = 5;
    CuttingState cuttingState = CuttingState::Wait;
    bool isPressing = false;
    bool chopping = false;
    float choppingDirection = 1;
    // 0: knife raised; 1: knife on the board.
    float choppingProgress = 0;
    // The knife's sideways offset along the ingredient, within +-xLimit.
    float wantedX = 0;
    engine::Vector3 lastMousePos{0.0f};
    float xLimit = 2;
    engine::Vector3 wantedPos{0.0f};
    engine::Quaternion wantedRot{1, 0, 0, 0};
    int cutCount = 0;
    engine::AnimationCurve easeInOut, easeIn, easeOut;
    engine::Ref<engine::Animator> cuttingBoardAnim;
    engine::Vector3 grabPos{0.0f};
    engine::Ref<engine::Transform> grabParent;

    void VisitFields(engine::FieldVisitor& v) override;

    void Awake() override;
    void StartedIngredient() override {}
    void GrabIngredient(std::function<void()> onRelease, std::function<void()> onComplete) override;
    void EndedIngredient() override;
    void Update() override;
    std::string RigProblem() const override;

    void MoveInCuttingBoard();
    void UpdateKnifeMovement();
    void UpdateWantedKnifePivot();
    engine::Vector3 GetWorldInputPos() const;
    void FinishedCutting();

    // The board's animator state that tips the pieces off.
    static constexpr const char* kPourState = "PourIn";

private:
    void PourIntoCauldron();
    // The pieces still there, each once, in list order.
    static std::vector<engine::Ref<engine::Rigidbody>> LivePieces();
};
