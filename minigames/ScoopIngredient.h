#pragma once
// A powder or paste scooped from its vial: the player drags the vial over the
// cauldron, where it glides to its place beside the pot, opens and shows its
// spoon; downward drags then push the spoon's scoop animation, whose own events
// show the content on the spoon and throw a copy of it into the liquid. Two
// scoops make the ingredient. Letting go of the vial (a tap on the tray is one)
// sends it to its place too, and a drag never takes it farther from the
// cauldron than it was on the tray. The vial's animator sits on this object, since
// animation events reach only the behaviours of the animator's own object.
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Renderer.h"
#include "level/IngredientBase.h"
#include "minigames/MinigameSupport.h"

class ScoopIngredient : public IngredientBase {
public:
    enum class ScoopState { Drag = 0, Scoop = 1, Wait = 2 };

    // Within this horizontal distance of the cauldron's centre the vial settles.
    static constexpr float kSettleDistance = 1.5f;
    static constexpr float kGlideSeconds = 1.5f;
    // Where the vial settles: this far along the world right axis from the centre.
    static constexpr float kBesideCauldron = 2.5f;
    // Scoop progress per second once the content has dropped.
    static constexpr float kAutoPlaySpeed = 2.0f;

    int totalScoops = 2;
    engine::Ref<engine::Animator> vialAnimator;
    engine::Ref<engine::MeshRenderer> dummyContent;
    engine::Ref<engine::GameObject> dropContent;
    engine::Ref<engine::GameObject> spoon;
    bool isPressing = false;
    engine::Vector3 lastInput{0.0f};
    float scoopProgress = 0;
    // The player pressed during this scoop; the animation's events act only then.
    bool isAnimating = false;
    // The content has dropped: the scoop finishes by itself.
    bool autoPlay = false;
    int scoopCount = 0;
    ScoopState scoopState = ScoopState::Drag;
    engine::Vector3 lastPress{0.0f};
    engine::Vector3 wantedPos{0.0f};
    engine::Vector3 grabPos{0.0f};

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void StartedIngredient() override;
    void GrabIngredient(std::function<void()> onRelease, std::function<void()> onComplete) override;

    void Open();
    // Events of the scoop animation.
    void ScoopPickup();
    void ScoopDrop();

    // What the template lacks for the minigame to play ("" when nothing): the
    // vial's animator on the root with "Open", "Scoop", "ScoopProgress" and
    // both events, the spoon, the content on the spoon and the content that drops.
    static std::string RigProblem(const engine::GameObject& root);
    std::string RigProblem() const override { return RigProblem(*gameObject()); }

private:
    void Dragging();
    // The glide to the scooping place beside the cauldron, then the scoop.
    void Settle();
    // How far from the cauldron's centre a drag may take the vial: where it was grabbed.
    float reach = 0;
    void Scooping();
    void SetProgress(float value);
    RigCheck rig;
    engine::RoutineHandle glide;
};
