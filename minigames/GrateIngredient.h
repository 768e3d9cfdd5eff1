#pragma once
// The grating minigame. Taken from the tray, the ingredient is carried straight
// over the cauldron while a grater slides in under it. Dragging a finger rubs
// it over the grater: every bit of its movement grates some away, the flakes
// fall into the liquid as particles with light haptic taps, and the ingredient
// sinks through the grater as it is used up. Nothing solid reaches the liquid.
#include <functional>

#include "engine/fx/ParticleSystem.h"
#include "level/IngredientBase.h"

class GrateIngredient : public IngredientBase {
public:
    enum class GrateState { Grating = 0, Wait = 1 };

    engine::Ref<engine::Transform> grater;
    // The visible body, moved in the ingredient object's space.
    engine::Ref<engine::Transform> ingredient;
    // Markers of the body's two ends: where it is held, and how far it sinks.
    engine::Ref<engine::Transform> ingredientMin;
    engine::Ref<engine::Transform> ingredientMax;
    // Goes to the liquid's surface; the flakes die on it.
    engine::Ref<engine::Transform> pfxPlane;
    engine::Ref<engine::ParticleSystem> gratingPfx;
    GrateState grateState = GrateState::Wait;
    bool isPressing = false;
    engine::Vector2 lastInput{0.0f};
    float progress = 0;
    engine::Vector3 actualLp{0.0f};
    engine::Vector3 wantedLp{0.0f};
    float deltaToNextHaptic = 0;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void StartedIngredient() override {}
    void GrabIngredient(std::function<void()> onRelease, std::function<void()> onComplete) override;

    // The pointer's screen position over the screen's height.
    static engine::Vector2 GetInput();
    void UpdateGrating();

    std::string RigProblem() const override;
    // Every part the sequence moves is wired (checked at creation).
    bool isWired() const { return wired; }

private:
    void Finish();

    bool wired = false;
};
