#pragma once
// The mortar-and-pestle minigame. Taken from the tray, the mortar set moves onto
// the table, the ingredient drops into the bowl and the pestle hangs above it.
// Holding a finger pounds the bowl in a fixed rhythm while the pestle follows
// the finger sideways, breaking the ingredient's chunk tree; three seconds of
// holding in all finish the crushing. The set then tips the loose chunks into
// the cauldron, returns to its tray slot and reports the ingredient ended.
#include <functional>
#include <vector>

#include "engine/fx/ParticleSystem.h"
#include "engine/math/AnimationCurve.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "level/IngredientBase.h"

class MortarBreakable;

class MortarIngredient : public IngredientBase {
public:
    enum class MortarState { Drag = 0, Mortar = 1, Wait = 2 };

    // From a press that starts crushing until the finger lifts or the crushing
    // completes; the chunks count hits only while it is set.
    inline static bool isCrushing = false;

    engine::Ref<engine::Rigidbody> pestle;
    engine::Ref<engine::Collider> bowlCollider;
    engine::Ref<engine::Rigidbody> bowlRb;
    engine::Ref<engine::Collider> sphereCollider;
    engine::Ref<engine::Rigidbody> ingredientRb;
    engine::Ref<engine::GameObject> bowlBoxCollider;
    engine::Ref<engine::GameObject> lidCollider;
    engine::Ref<engine::ParticleSystem> breakingFXDust;
    engine::Ref<engine::ParticleSystem> breakingFXDebris;
    MortarState mortarState = MortarState::Wait;
    engine::Ref<engine::Transform> pestleTransform;
    engine::Ref<engine::Transform> bowlTransform;
    bool isPressing = false;
    engine::Vector3 grabPos{0.0f};
    engine::Vector3 lastPress{0.0f};
    engine::Vector3 wantedPos{0.0f};
    float progress = 0;
    engine::Quaternion wantedRotation{1, 0, 0, 0};
    engine::Ref<engine::Transform> originalParent;
    engine::Vector3 pestleStartPos{0.0f};
    engine::Quaternion pestleStartRot{1, 0, 0, 0};
    engine::Ref<MortarBreakable> breakable;
    float pressTime = 0;
    std::vector<engine::Ref<engine::GameObject>> walls;
    engine::AnimationCurve easeInOut;
    engine::AnimationCurve pestleAc;
    float progressToNextHaptic = 0;
    float bowlY = 0;
    bool playDustFx = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    void StartedIngredient() override { mortarState = MortarState::Wait; }
    void GrabIngredient(std::function<void()> onRelease, std::function<void()> onComplete) override;
    void EndedIngredient() override;

    void MortarComplete();
    void MoveBackToGroup();

    std::string RigProblem() const override;
    // Every part the sequence moves is wired (checked at creation).
    bool isWired() const { return wired; }

private:
    void CrushingInput();
    void PestleFollower();
    void DropIntoBowl();

    bool wired = false;
};
