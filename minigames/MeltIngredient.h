#pragma once
// The melting minigame. The ingredient sits in a small pot that is lifted onto
// the table while its lid flies off and a burner slides in underneath. The
// player drags the pot: the lower it is held over the burner, the faster the
// ingredient melts, and the released pot drifts up away from the heat. Melted,
// the pot moves over the cauldron, pours its content out as a stream, turns
// back and leaves.
#include <functional>

#include "engine/fx/ParticleSystem.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Geometry.h"
#include "engine/render/Renderer.h"
#include "level/IngredientBase.h"

class MeltIngredient : public IngredientBase {
public:
    enum class MeltState { Wait = 0, Melt = 1 };

    MeltState meltState = MeltState::Wait;
    engine::Ref<engine::Transform> ingredientPivot;
    engine::Ref<engine::MeshRenderer> ingredient;
    engine::Ref<engine::MeshRenderer> meltedContent;
    engine::Ref<engine::Transform> meltSurface;
    // Its local position is the molten surface's full height.
    engine::Ref<engine::Transform> fillTarget;
    engine::Ref<engine::Transform> liquidRotatePivot;
    engine::Ref<engine::Transform> liquidPourMaxPivot;
    engine::Ref<engine::Transform> liquidLipPivot;
    engine::Ref<engine::Transform> burnerPivot;
    engine::Ref<engine::ParticleSystem> pourPfx;
    // Seconds of full heat to melt.
    float meltDuration = 4;
    engine::Ref<engine::GameObject> lid;
    float progress = 0;
    engine::Vector3 ingredientStartPos{0.0f};
    engine::Vector3 ingredientStartScale{1.0f};
    engine::Vector3 ingredientEndScale{1.0f};
    engine::AnimationCurve liquidUpCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    // Drives the solid's sinking (its position).
    engine::AnimationCurve ingredientScaleCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    // Drives the solid's shrinking (its scale).
    engine::AnimationCurve ingredientMoveCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::Ref<engine::Transform> grabParent;
    // A press off the canvas is being held.
    bool isPressing = false;
    engine::Vector3 lastInput{0.0f};
    engine::Vector3 wantedPos{0.0f};
    engine::Plane inputPlane;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    void StartedIngredient() override {}
    void GrabIngredient(std::function<void()> onRelease, std::function<void()> onComplete) override;

    void SetMeltProgress();
    void MoveToCauldron();
    void PourContent();
    void Complete();
    // Designer step: the solid's start pose from where it stands now.
    void SetStartValues();

    std::string RigProblem() const override;
    // Every part the sequence moves is wired (checked at creation).
    bool isWired() const { return wired; }

private:
    engine::Vector3 PointerOnInputPlane() const;

    bool wired = false;
};
