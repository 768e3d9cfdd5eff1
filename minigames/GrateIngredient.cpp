/*
 * Runs the grating step from grab to exit. A grab starts two things at once: the carry, whose
 * callback sets the state to Grating, and the slide-in of grater and ingredient, whose callback
 * enables the component; grating begins only when both are done. From then on each drag becomes a
 * bounded movement of the ingredient, and that movement feeds progress, haptics and the drawn
 * position. Once progress passes 1, Finish ends the updates, sets the flakes free and sends the
 * body off the table.
 */
#include "minigames/GrateIngredient.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"
#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/HapticFeedback.h"
#include "framework/RayCastUtil.h"
#include "framework/RoutineHelper.h"
#include "minigames/MinigameStage.h"

BREW_REGISTER_COMPONENT(GrateIngredient)

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {
// The finger counts at most this far per frame (in screen heights).
constexpr float kMaxStep = 0.05f;
// Units the ingredient travels per screen height of finger movement: a step at the 0.05 cap moves
// it 0.75.
constexpr float kReach = 15.0f;
// Progress per unit travelled, so it takes about 67 units of rubbing to use the ingredient up.
constexpr float kGratePerUnit = 0.015f;
} // namespace

void GrateIngredient::VisitFields(engine::FieldVisitor& v) {
    IngredientBase::VisitFields(v);
    v("grater", grater);
    v("ingredient", ingredient);
    v("ingredientMin", ingredientMin);
    v("ingredientMax", ingredientMax);
    v("pfxPlane", pfxPlane);
    v("gratingPfx", gratingPfx);
    v("grateState", grateState);
}

// Awake takes an empty result as a complete rig, and the grab and Finish then use the parts
// unchecked. A new part used that way belongs in this list.
std::string GrateIngredient::RigProblem() const {
    return MinigameStage::Missing(
        {{"grater", static_cast<bool>(grater)},
                                        {"ingredient", static_cast<bool>(ingredient)},
                                        {"ingredientMin", static_cast<bool>(ingredientMin)},
                                        {"ingredientMax", static_cast<bool>(ingredientMax)},
                                        {"pfxPlane", static_cast<bool>(pfxPlane)},
                                        {"gratingPfx", static_cast<bool>(gratingPfx)},
                                        {"a rigid body of its own", static_cast<bool>(GetComponent<engine::Rigidbody>())}});
}

// The null checks let a partly wired ingredient get through here; GrabIngredient then turns it
// away.
void GrateIngredient::Awake() {
    IngredientBase::Awake();
    grateState = GrateState::Wait;
    SetEnabled(false);
    wired = RigProblem().empty();
    if (grater) grater->gameObject()->SetActive(false);
    if (gratingPfx) gratingPfx->gameObject()->SetActive(false);
}

// Dividing both axes by the height makes a drag count the same in either direction: on a screen
// 1000 high, 50 pixels sideways or upwards give 0.05. The lower bound of 1 rules out a division by
// zero.
Vector2 GrateIngredient::GetInput() {
    const Vector3 p = engine::Input::mousePosition();
    const float h = static_cast<float>(std::max(1, engine::Screen::height()));
    return {p.x / h, p.y / h};
}

void GrateIngredient::GrabIngredient(std::function<void()> release, std::function<void()> complete) {
    if (!wired) return MinigameStage::RefuseGrab(*this, std::move(release), std::move(complete));
    MinigameStage::ReportMiniLevelStarted();
    IngredientBase::GrabIngredient(std::move(release), std::move(complete));
    MinigameStage::Shot(CameraPositions::CameraPosition::Grating, 0.5f);

    engine::Ref<GrateIngredient> self(this);
    const Vector3 pivot = MinigameStage::CauldronPivot();
    Move(IngredientPosition::TablePosition, Vector3(pivot.x, MinigameStage::IngredientOverCauldronY(), pivot.z),
         [self] {
             if (self) self->grateState = GrateState::Grating;
         });

    const Vector3 ingrStartP = ingredient->localPosition();
    const Quaternion ingrStartR = ingredient->rotation();
    const Vector3 ingrEndP = -ingredientMin->localPosition();
    // Both positions start where the slide-in ends, so the first grating frame does not make the
    // body jump.
    wantedLp = actualLp = ingrEndP;
    const Vector3 graterEnd = grater->localPosition();
    const Vector3 graterStart = graterEnd + Vector3(10, 0, 0);
    // Placed at its start before it is shown, otherwise it would flash up at its end position
    // first.
    grater->SetLocalPosition(graterStart);
    grater->gameObject()->SetActive(true);
    RoutineHelper::Lerp(
        MinigameStage::TableMoveDuration() + 0.1f,
        [self, ingrStartP, ingrStartR, ingrEndP, graterStart, graterEnd](float t) {
            if (!self) return;
            self->ingredient->SetLocalPosition(ingrStartP + (ingrEndP - ingrStartP) * t);
            self->ingredient->SetLocalRotation(engine::QuatLerp(ingrStartR, Quaternion(1, 0, 0, 0), t));
            self->grater->SetLocalPosition(graterStart + (graterEnd - graterStart) * t);
        },
        [self] {
            if (!self) return;
            self->SetEnabled(true);
            self->pfxPlane->SetPosition(MinigameStage::LiquidPosition());
            auto flakes = self->gratingPfx;
            flakes->transform()->SetPosition(self->ingredient->position());
            flakes->gameObject()->SetActive(true);
            // Cleared before the restart, so no flake emitted earlier stays on show.
            flakes->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
            flakes->Clear(true);
            flakes->Play(true);
            for (auto& ps : flakes->GetComponentsInChildren<engine::ParticleSystem>(true)) ps->emission.enabled = true;
        });
}

void GrateIngredient::Update() {
    if (grateState == GrateState::Grating) UpdateGrating();
}

// The frame of the press only records the starting point; movement counts from the next held
// frame. Without a drag, the last position is simply applied again.
void GrateIngredient::UpdateGrating() {
    if (RayCastUtil::IsMouseDown()) {
        isPressing = true;
        lastInput = GetInput();
    } else if (isPressing && RayCastUtil::IsMouseHold()) {
        const Vector2 i = GetInput();
        Vector2 d = i - lastInput;
        if (engine::Magnitude(d) > kMaxStep) d = engine::Normalized(d) * kMaxStep;
        // Screen y drives local z. The bounds also limit the progress earned: at x = 2.8 a push of
        // 0.75 ends at 3, so only 0.2 counts, and pushing on against the edge earns nothing.
        const float x = engine::Clamp(actualLp.x + kReach * d.x, -3.0f, 3.0f);
        const float z = engine::Clamp(actualLp.z + kReach * d.y, -1.0f, 1.0f);
        const Vector3 next(x, actualLp.y, z);
        // What counts is how far the ingredient moved, not the finger.
        const float e = engine::Distance(actualLp, next);
        progress += kGratePerUnit * e;
        // Counts down in progress units, so taps come a third of a unit to one unit of movement
        // apart, and at most one per frame. Starting from 0, it taps on the first held frame.
        deltaToNextHaptic -= kGratePerUnit * e;
        if (deltaToNextHaptic <= 0) {
            deltaToNextHaptic = engine::Random::Range(0.005f, 0.015f);
            HapticFeedback::LightImpact();
        }
        const Vector2 j = engine::Random::insideUnitCircle();
        // The unshaken point is kept here and only wantedLp gets the jitter, so shaking neither
        // adds progress nor builds up over frames. A still finger gives e = 0 and no shake.
        actualLp = next;
        const float shake = engine::Clamp01(e);
        wantedLp = Vector3(engine::Clamp(x + j.x * shake, -3.0f, 3.0f), next.y,
                           engine::Clamp(z + j.y * shake, -1.0f, 1.0f));
        lastInput = i;
        UpdateProgressUI(progress);
        // Finish disables the component, but the rest of this call still runs and draws the last
        // pose, with the sinking held at its full depth by Clamp01.
        if (progress > 1) Finish();
    } else if (isPressing) {
        isPressing = false;
    }
    MinigameStage::HintUnlessPressing(UI_Tutorial::TutorialID::grateIngredient, isPressing);
    if (ingredient && ingredientMin && ingredientMax)
        ingredient->SetLocalPosition(wantedLp + (ingredientMin->localPosition() - ingredientMax->localPosition()) *
                                                    engine::Clamp01(progress));
    // The flakes follow the rubbing point without the sinking offset, so their source does not
    // drop as the ingredient is used up.
    if (gratingPfx) gratingPfx->transform()->SetLocalPosition(wantedLp);
}

void GrateIngredient::Finish() {
    SetEnabled(false);
    MinigameStage::HideTutorials();
    for (auto& ps : gratingPfx->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        ps->emission.enabled = false;
        ps->main.stopAction = engine::ParticleSystemStopAction::Destroy;
        // Moved out from under the ingredient, which is hidden below, so flakes in the air can
        // finish falling. Each system destroys itself once it has stopped.
        ps->transform()->SetParent(MinigameStage::LevelTransform(), true);
        MinigameStage::AddToDelete(ps->gameObject());
    }
    engine::Ref<GrateIngredient> self(this);
    RoutineHelper::DelayedCall(0.5f, [self] {
        if (!self) return;
        self->Move(IngredientPosition::ExitPosition, [self] {
            if (!self) return;
            // What is left of the grated ingredient leaves the table with its grater.
            self->gameObject()->SetActive(false);
            self->EndedIngredient();
        });
    });
}
