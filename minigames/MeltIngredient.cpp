/*
 * Carries the ingredient from the tray over a burner, melts it while the player holds it low, then
 * tips it out at the cauldron. The grab sets up the drag plane and the move whose callback enables
 * the component. After that Update turns drags into wantedPos and the body's height into progress,
 * while FixedUpdate pulls the body along. Once progress passes 1 the component disables itself,
 * and the rest is a chain of timed callbacks from MoveToCauldron through PourContent to Complete.
 */
#include "minigames/MeltIngredient.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/RayCastUtil.h"
#include "framework/RoutineHelper.h"
#include "level/CurveManager.h"
#include "minigames/MinigameStage.h"

BREW_REGISTER_COMPONENT(MeltIngredient)

using engine::Quaternion;
using engine::Vector3;

using engine::Lerp;

namespace {
const Vector3 kUp(0, 1, 0);
const Vector3 kRight(1, 0, 0);

// Switching emission off stops new particles but leaves those already in the air.
void SetEmission(const engine::Ref<engine::ParticleSystem>& ps, bool on) {
    if (ps) ps->emission.enabled = on;
}
} // namespace

void MeltIngredient::VisitFields(engine::FieldVisitor& v) {
    IngredientBase::VisitFields(v);
    v("meltState", meltState);
    v("ingredientPivot", ingredientPivot);
    v("ingredient", ingredient);
    v("meltedContent", meltedContent);
    v("meltSurface", meltSurface);
    v("fillTarget", fillTarget);
    v("liquidRotatePivot", liquidRotatePivot);
    v("liquidPourMaxPivot", liquidPourMaxPivot);
    v("liquidLipPivot", liquidLipPivot);
    v("burnerPivot", burnerPivot);
    v("pourPfx", pourPfx);
    v("meltDuration", meltDuration);
    v("lid", lid);
    v("progress", progress);
    v("ingredientStartPos", ingredientStartPos);
    v("ingredientStartScale", ingredientStartScale);
    v("ingredientEndScale", ingredientEndScale);
    v("liquidUpCurve", liquidUpCurve);
    v("ingredientScaleCurve", ingredientScaleCurve);
    v("ingredientMoveCurve", ingredientMoveCurve);
}

// The grab and PourContent use these parts unchecked, relying on the wired flag that Awake derives
// from this list.
std::string MeltIngredient::RigProblem() const {
    return MinigameStage::Missing(
        {{"ingredientPivot", static_cast<bool>(ingredientPivot)},
                                        {"ingredient", static_cast<bool>(ingredient)},
                                        {"meltedContent", static_cast<bool>(meltedContent)},
                                        {"meltSurface", static_cast<bool>(meltSurface)},
                                        {"fillTarget", static_cast<bool>(fillTarget)},
                                        {"liquidRotatePivot", static_cast<bool>(liquidRotatePivot)},
                                        {"liquidPourMaxPivot", static_cast<bool>(liquidPourMaxPivot)},
                                        {"liquidLipPivot", static_cast<bool>(liquidLipPivot)},
                                        {"burnerPivot", static_cast<bool>(burnerPivot)},
                                        {"pourPfx", static_cast<bool>(pourPfx)},
                                        {"lid", static_cast<bool>(lid)},
                                        {"a rigid body of its own", static_cast<bool>(GetComponent<engine::Rigidbody>())}});
}

void MeltIngredient::Awake() {
    IngredientBase::Awake();
    meltState = MeltState::Wait;
    SetEnabled(false);
    wired = RigProblem().empty();
    if (burnerPivot) burnerPivot->gameObject()->SetActive(false);
    if (pourPfx) {
        SetEmission(pourPfx, false);
        pourPfx->gameObject()->SetActive(false);
    }
}

// Measures the drag in world units, at the depth of the table. Without a camera it returns the
// last point, so the drag comes out as zero.
Vector3 MeltIngredient::PointerOnInputPlane() const {
    auto camera = engine::Camera::main();
    if (!camera) return lastInput;
    const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
    float enter = 0;
    // A ray along the plane meets it nowhere; its origin stands in.
    if (!inputPlane.Raycast(ray, enter) && enter == 0) return ray.origin;
    // A miss with a non-zero distance also ends up here, since the line of the ray still crosses
    // the plane, only behind its origin.
    return ray.GetPoint(enter);
}

void MeltIngredient::GrabIngredient(std::function<void()> release, std::function<void()> complete) {
    if (!wired) return MinigameStage::RefuseGrab(*this, std::move(release), std::move(complete));
    MinigameStage::ReportMiniLevelStarted();
    IngredientBase::GrabIngredient(std::move(release), std::move(complete));
    // Kept so that Complete can put the body back. Under the level in the meantime, the body does
    // not follow its old parent when that moves.
    grabParent = transform()->parent();
    transform()->SetParent(MinigameStage::LevelTransform(), true);

    Vector3 table;
    MinigameStage::TablePosition(table);
    // Points on this plane share the table's z, so a drag shifts wantedPos in x and y and leaves
    // its depth alone.
    inputPlane = engine::Plane(Vector3(0, 0, -1), table);
    MinigameStage::Shot(CameraPositions::CameraPosition::Melt, 0.5f);

    const auto lidT = lid->transform();
    const Vector3 lp = lidT->localPosition();
    const Vector3 lpe = lp + lidT->InverseTransformDirection(kUp * 20.0f + kRight * 10.0f);
    const Vector3 burnerEnd = table;
    const Vector3 burnerStart = table - kRight * 10.0f;
    // Taken out from under the body so that it stays on the table while the body is dragged;
    // MoveToCauldron puts it back.
    burnerPivot->SetParent(MinigameStage::LevelTransform(), true);
    burnerPivot->SetPosition(burnerStart);
    burnerPivot->gameObject()->SetActive(true);
    engine::Ref<MeltIngredient> self(this);
    RoutineHelper::Lerp(
        1.0f,
        [self, lidT, lp, lpe, burnerStart, burnerEnd](float t) {
            if (lidT) lidT->SetLocalPosition(Lerp(lp, lpe, t));
            if (self && self->burnerPivot) self->burnerPivot->SetPosition(Lerp(burnerStart, burnerEnd, t));
        },
        [self] {
            if (self && self->lid) self->lid->SetActive(false);
        });

    // Also the target of the move, so FixedUpdate takes over where the move ends, without a jump.
    wantedPos = table + kUp * 4.5f;
    Move(IngredientPosition::TablePosition, wantedPos, [self] {
        if (!self) return;
        self->SetEnabled(true);
        self->meltState = MeltState::Melt;
    });
    MinigameStage::MoveOutIngredientGroup(nullptr);
}

void MeltIngredient::Update() {
    const float dt = engine::Time::deltaTime();
    if (RayCastUtil::IsMouseDown()) {
        isPressing = true;
        lastInput = PointerOnInputPlane();
    }
    if (isPressing && RayCastUtil::IsMouseHold()) {
        const Vector3 p = PointerOnInputPlane();
        // Adding the pointer's movement, not taking its position, keeps the body from jumping to
        // the finger. What the bounds cut off is forgotten, so turning back at an edge takes
        // effect at once.
        wantedPos += p - lastInput;
        wantedPos.x = engine::Clamp(wantedPos.x, -2.0f, 2.0f);
        wantedPos.y = engine::Clamp(wantedPos.y, 2.0f, 6.0f);
        lastInput = p;
    } else {
        // A lifted finger ends the drag, so the next hold starts from its own point.
        isPressing = false;
        // Let go, the target rises by 2 units a second up to 4.5. Released higher, say at 6, it
        // drops to 4.5 at once, and FixedUpdate smooths the way there.
        wantedPos.y = engine::Clamp(wantedPos.y + 2.0f * dt, 2.0f, 4.5f);
    }
    MinigameStage::HintUnlessPressing(UI_Tutorial::TutorialID::meltIngredient, isPressing);
    const float y = rb ? rb->position().y : transform()->position().y;
    // Heat is full at height 3 or below and gone at 4: 3.4 gives 0.6. The second term keeps a
    // started melt going away from the burner, with at least 0.2 at progress 0.8, but at progress
    // 0 the body has to be pulled down first.
    const float heat = std::max(engine::Clamp01(1.0f - (y - 3.0f)), 0.25f * progress);
    // At full heat the melt takes meltDuration seconds, which must therefore be above zero.
    progress += heat * dt / meltDuration;
    SetMeltProgress();
    UpdateProgressUI(progress);
    if (progress > 1) {
        // Has to come before the move: meltState stays Melt, so an enabled component would keep
        // pulling the body back to wantedPos.
        SetEnabled(false);
        MinigameStage::HideTutorials();
        MoveToCauldron();
    }
}

void MeltIngredient::FixedUpdate() {
    if (meltState != MeltState::Melt || !rb) return;
    // Closes half the remaining gap per physics step, so a gap of 1 shrinks to 0.5 and then to
    // 0.25.
    rb->MovePosition(Lerp(rb->position(), wantedPos, 0.5f));
}

// The surface climbs from the local origin to fillTarget while the solid sinks by up to a quarter
// of that offset and changes scale, each following its own curve.
void MeltIngredient::SetMeltProgress() {
    if (!fillTarget || !meltSurface || !ingredientPivot) return;
    const Vector3 f = fillTarget->localPosition();
    meltSurface->SetLocalPosition(Lerp(Vector3(0.0f), f, liquidUpCurve.Evaluate(progress)));
    ingredientPivot->SetLocalPosition(
        Lerp(ingredientStartPos, ingredientStartPos - f * 0.25f, ingredientScaleCurve.Evaluate(progress)));
    ingredientPivot->SetLocalScale(
        Lerp(ingredientStartScale, ingredientEndScale, ingredientMoveCurve.Evaluate(progress)));
}

void MeltIngredient::MoveToCauldron() {
    engine::Ref<MeltIngredient> self(this);
    if (auto burner = burnerPivot) {
        const Vector3 from = burner->position();
        RoutineHelper::Lerp(
            1.0f, [burner, from](float t) {
                if (burner) burner->SetPosition(from + kRight * (10.0f * t));
            },
            [self, burner] {
                if (!self || !burner) return;
                burner->SetParent(self->transform(), true);
                burner->gameObject()->SetActive(false);
            });
    }
    MinigameStage::Shot(MinigameStage::IsBrewlingMergeLevel() ? CameraPositions::CameraPosition::Merge
                                                               : CameraPositions::CameraPosition::Start,
                        0.5f);
    const Vector3 pivot = MinigameStage::CauldronPivot();
    // Waits 4 units to the side because the turn in PourContent tips the body's top towards lower
    // x, over the cauldron.
    const Vector3 over(pivot.x + 4.0f, MinigameStage::IngredientOverCauldronY() + 2.0f, pivot.z);
    Move(IngredientPosition::TablePosition, over, [self] {
        RoutineHelper::DelayedCall(0.5f, [self] {
            if (self) self->PourContent();
        });
    });
}

// Two timelines start together: the liquid's slide to the lip with its stream takes 2 s, the
// body's tip, hold and return take 1 s each. Complete follows 0.5 s after the return, so the
// stream has been detached well before the body leaves.
void MeltIngredient::PourContent() {
    // From here the surface moves and turns with the pivot that the lerp below drives.
    meltSurface->SetParent(liquidRotatePivot, true);
    const Vector3 lSp = liquidRotatePivot->localPosition();
    const Quaternion lSr = liquidRotatePivot->localRotation();
    Vector3 maxLocal = liquidPourMaxPivot->localPosition();
    // Puts the midpoint at 70% of the climb to the lip: heights 0 and 1 give 0.7.
    maxLocal.y = engine::Lerp(lSp.y, liquidLipPivot->localPosition().y, 0.7f);
    liquidPourMaxPivot->SetLocalPosition(maxLocal);
    const engine::AnimationCurve easeOut = CurveManager::GetCurve("EaseOut");
    pourPfx->gameObject()->SetActive(true);
    pourPfx->Play();

    engine::Ref<MeltIngredient> self(this);
    RoutineHelper::Lerp(
        2.0f,
        [self, lSp, lSr, easeOut](float t) {
            if (!self) return;
            // The stream runs from 1 s to 1.7 s of the 2 s. Past 0.85 both lines apply, and the
            // second one wins, so their order matters.
            if (t > 0.5f) SetEmission(self->pourPfx, true);
            if (t > 0.85f) SetEmission(self->pourPfx, false);
            const Vector3 mid = self->liquidPourMaxPivot->localPosition();
            const Vector3 lip = self->liquidLipPivot->localPosition();
            // Two legs of equal time: t = 0.25 is halfway to the midpoint, t = 0.75 halfway from
            // there to the lip.
            self->liquidRotatePivot->SetLocalPosition(t <= 0.5f ? Lerp(lSp, mid, 2 * t) : Lerp(mid, lip, 2 * t - 1));
            self->liquidRotatePivot->SetLocalRotation(
                engine::QuatLerp(lSr, engine::AngleAxis(-100, Vector3(0, 0, 1)), easeOut.Evaluate(t)));
        },
        [self] {
            if (!self || !self->pourPfx) return;
            SetEmission(self->pourPfx, false);
            // Under the level, the last drops stay visible when Complete hides the body.
            self->pourPfx->transform()->SetParent(MinigameStage::LevelTransform(), true);
            MinigameStage::AddToDelete(self->pourPfx->gameObject());
        });

    ingredient->gameObject()->SetActive(false);
    const Quaternion sr = rb->rotation();
    const Quaternion er = engine::AngleAxis(135, Vector3(0, 0, 1));
    auto turn = [self](Quaternion from, Quaternion to) {
        return [self, from, to](float t) {
            if (self && self->rb) self->rb->MoveRotation(engine::QuatLerp(from, to, t));
        };
    };
    RoutineHelper::Lerp(
        1.0f, turn(sr, er),
        [self, sr, er, turn] {
            // The empty step makes this lerp a plain 1 s hold at full tilt.
            RoutineHelper::Lerp(
                1.0f, [](float) {},
                [self, sr, er, turn] {
                    RoutineHelper::Lerp(
                        1.0f, turn(er, sr),
                        [self] {
                            RoutineHelper::DelayedCall(0.5f, [self] {
                                if (self) self->Complete();
                            });
                        },
                        false, true);
                });
        },
        false, true);
}

void MeltIngredient::Complete() {
    engine::Ref<MeltIngredient> self(this);
    RoutineHelper::DelayedCall(0.5f, [self] {
        if (!self) return;
        self->Move(IngredientPosition::ExitPosition, [self] {
            if (!self) return;
            // The old parent is restored before the body is hidden, and the end is reported last,
            // with everything back in place.
            self->transform()->SetParent(self->grabParent, true);
            self->gameObject()->SetActive(false);
            self->EndedIngredient();
        });
    });
}

// Takes the pivot's present pose as the start of the melt. The end scale gets the same value, so
// the solid keeps its size unless ingredientEndScale is changed after this call.
void MeltIngredient::SetStartValues() {
    if (!ingredientPivot) return;
    ingredientStartPos = ingredientPivot->localPosition();
    ingredientStartScale = ingredientEndScale = ingredientPivot->localScale();
}
