/*
 * Runs the scooping as a state machine from Update: Drag moves the vial with the pointer, Wait
 * covers the glide that Settle starts, and the glide's end switches to Scoop. There the pointer's
 * downward travel feeds the animator's ScoopProgress, the animation answers with ScoopPickup and
 * ScoopDrop, and the drop sets autoPlay so that time finishes the scoop. Awake disables the
 * component, a grab with the pointer on the ground enables it, and the last scoop disables it
 * again before the exit move ends the ingredient.
 */
#include "minigames/ScoopIngredient.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/RoutineHelper.h"
#include "level/CurveManager.h"
#include "level/Level.h"
#include "minigames/MinigameStage.h"
#include "minigames/MinigameSupport.h"
#include "minigames/MoveSpoon.h"

BREW_REGISTER_COMPONENT(ScoopIngredient)

using engine::Vector3;

void ScoopIngredient::VisitFields(engine::FieldVisitor& v) {
    IngredientBase::VisitFields(v);
    v("totalScoops", totalScoops);
    v("vialAnimator", vialAnimator);
    v("dummyContent", dummyContent);
    v("dropContent", dropContent);
    v("spoon", spoon);
}

void ScoopIngredient::Awake() {
    IngredientBase::Awake();
    if (dummyContent) dummyContent->gameObject()->SetActive(false);
    SetEnabled(false);
    if (spoon) spoon->SetActive(false);
    // The animation's events arrive under these names, so they must match the ones RigProblem
    // looks for in the "Scoop" clip.
    RegisterMessage("ScoopPickup", [this] { ScoopPickup(); });
    RegisterMessage("ScoopDrop", [this] { ScoopDrop(); });
}

namespace {
bool ClipFires(const engine::AnimatorState& state, const std::string& event) {
    if (!state.clip) return false;
    const auto& events = state.clip->events();
    return std::any_of(events.begin(), events.end(),
                       [&](const engine::AnimationEvent& e) { return e.functionName == event; });
}
} // namespace

// Returns the first gap found. The order matters, since later checks dereference the animator and
// controller that earlier ones have proved to be there.
std::string ScoopIngredient::RigProblem(const engine::GameObject& root) {
    auto self = root.GetComponent<ScoopIngredient>();
    if (!self) return "no ScoopIngredient on its root";
    if (!self->vialAnimator) return "no vialAnimator";
    if (self->vialAnimator->gameObject().Get() != &root)
        return "its vialAnimator is not on the object that carries ScoopIngredient, so its events would not arrive";
    const auto* controller = self->vialAnimator->controllerOrNamed();
    if (!controller) return "no controller on its vialAnimator";
    const auto* progress = controller->FindParameter("ScoopProgress");
    if (!progress || progress->type != engine::AnimatorParameterType::Float)
        return "no float parameter \"ScoopProgress\" in its vial's controller";
    const engine::AnimatorState* open = nullptr;
    const engine::AnimatorState* scoop = nullptr;
    for (const auto& layer : controller->layers)
        for (const auto& state : layer.states) {
            // The first state of each name counts, searching the layers in order; a later one of
            // the same name is ignored.
            if (state.name == "Open" && !open) open = &state;
            if (state.name == "Scoop" && !scoop) scoop = &state;
        }
    if (!open) return "no state \"Open\" in its vial's controller";
    if (!scoop) return "no state \"Scoop\" in its vial's controller";
    for (const char* event : {"ScoopPickup", "ScoopDrop"})
        if (!ClipFires(*scoop, event))
            return std::string("its \"Scoop\" state fires no event \"") + event + "\"";
    if (!self->spoon) return "no spoon";
    if (!self->dummyContent) return "no dummyContent";
    if (!self->dropContent) return "no dropContent";
    if (!root.GetComponent<engine::Rigidbody>()) return "no Rigidbody on its root";
    return "";
}

void ScoopIngredient::StartedIngredient() { wantedPos = rb ? rb->position() : transform()->position(); }

// The base class receives the callbacks before the pointer is tested. If the pointer misses the
// ground, the method returns with the drag fields and the enabled state unchanged.
void ScoopIngredient::GrabIngredient(std::function<void()> release, std::function<void()> complete) {
    MinigameSupport::ReportMiniLevelStart();
    IngredientBase::GrabIngredient(std::move(release), std::move(complete));
    Vector3 hit;
    if (!MinigameSupport::PointerOnGround(cam.Get(), hit)) return;
    grabPos = rb ? rb->position() : transform()->position();
    const Vector3 pivot = MinigameSupport::CauldronCentre();
    // Horizontal distance only: a vial grabbed 3 and 4 units off along x and z gets a reach of 5.
    // One grabbed closer than kSettleDistance gets that distance instead.
    reach = std::max(glm::length(engine::Vector2(grabPos.x - pivot.x, grabPos.z - pivot.z)), kSettleDistance);
    isPressing = true;
    lastPress = hit;
    wantedPos = grabPos;
    wantedPos.y = MinigameSupport::DropHeight();
    SetEnabled(true);
}

void ScoopIngredient::Open() {
    if (vialAnimator) vialAnimator->Play("Open");
    if (spoon) spoon->SetActive(true);
}

void ScoopIngredient::ScoopPickup() {
    if (isAnimating && dummyContent) dummyContent->gameObject()->SetActive(true);
}

// autoPlay is set before dropContent is checked, so the scoop runs to its end even when no copy
// can be made. Events that arrive before a press are ignored.
void ScoopIngredient::ScoopDrop() {
    if (!isAnimating) return;
    autoPlay = true;
    if (dummyContent) dummyContent->gameObject()->SetActive(false);
    if (!dropContent) return;
    auto* source = dropContent->transform().Get();
    engine::Ref<engine::Transform> parent = Level::current ? Level::current->transform() : engine::Ref<engine::Transform>();
    auto copy = engine::Instantiate(*dropContent, source->position(), source->rotation(), parent);
    if (!copy) return;
    // The copy hangs under the level rather than the vial, so it takes the source's world scale as
    // its local scale; the sizes match while the level itself is unscaled.
    copy->transform()->SetLocalScale(source->lossyScale());
    copy->SetActive(true);
    // One unit down plus one unit against the copy's own forward: a forward of (0, 0, 1) gives a
    // velocity of (0, -1, -1).
    if (auto body = copy->GetComponent<engine::Rigidbody>())
        body->SetVelocity(Vector3(0, -1, 0) - copy->transform()->forward());
    else
        // It stays where it was made; the scoop still counts and the stir clears it.
        engine::Log::Warning("ScoopIngredient \"" + gameObject()->name() + "\": dropContent \"" +
                             dropContent->name() + "\" has no Rigidbody, so it does not fall");
    MoveSpoon::objectsInCauldron.push_back(copy);
}

void ScoopIngredient::Update() {
    if (!rig.Playable(*gameObject(), &RigProblem, "ScoopIngredient", "it cannot be scooped")) return;
    switch (scoopState) {
    case ScoopState::Drag: Dragging(); break;
    case ScoopState::Scoop: Scooping(); break;
    case ScoopState::Wait: break;
    }
}

// Chooses between a running drag, a fresh press and a release. While the button is held, a frame
// in which the pointer misses the ground leaves wantedPos as it was, and the vial keeps closing in
// on it.
void ScoopIngredient::Dragging() {
    const bool held = engine::Input::GetMouseButton(0);
    const Vector3 pivot = MinigameSupport::CauldronCentre();
    Vector3 h;
    if (held && isPressing) {
        if (MinigameSupport::PointerOnGround(cam.Get(), h)) {
            // The pointer's change since the last hit is added, not its position, so the vial
            // keeps its offset from the finger and does not jump under it.
            wantedPos.x += h.x - lastPress.x;
            wantedPos.z += h.z - lastPress.z;
            lastPress = h;
            // Within reach of the cauldron: never farther out than the tray it came from.
            engine::Vector2 out(wantedPos.x - pivot.x, wantedPos.z - pivot.z);
            // Pulls the point back along its own direction: 6 units out with a reach of 4 is
            // scaled by 4 / 6 and ends 4 units out.
            if (const float d = glm::length(out); d > reach && d > 0) {
                out *= reach / d;
                wantedPos.x = pivot.x + out.x;
                wantedPos.z = pivot.z + out.y;
            }
            if (glm::length(engine::Vector2(wantedPos.x - pivot.x, wantedPos.z - pivot.z)) < kSettleDistance) {
                Settle();
                return;
            }
        }
    } else if (held) {
        // A fresh press only sets the reference point for the next frame's difference; x and z
        // stay as they are.
        if (MinigameSupport::PointerOnGround(cam.Get(), h)) {
            isPressing = true;
            lastPress = h;
            wantedPos.y = MinigameSupport::DropHeight();
        }
    } else {
        // Let go (a tap that took it from the tray, or a drag that stopped short): it goes to its place
        // by itself rather than hang in the air where the finger left it.
        if (isPressing) {
            Settle();
            return;
        }
        isPressing = false;
    }
    const Vector3 from = rb ? rb->position() : transform()->position();
    // Asks for the point halfway to the target, which smooths the motion: from 0 towards 4 it asks
    // for 2, and from there for 3.
    MovePosition(glm::mix(from, wantedPos, 0.5f));
}

// Entering Wait first keeps Update from dragging or scooping while the glide moves the vial. The
// callbacks test self because the ingredient may be destroyed before the glide is over.
void ScoopIngredient::Settle() {
    const Vector3 pivot = MinigameSupport::CauldronCentre();
    scoopState = ScoopState::Wait;
    isPressing = false;
    Open();
    const Vector3 from = rb ? rb->position() : transform()->position();
    const Vector3 to(pivot.x + kBesideCauldron, MinigameSupport::DropHeight(), pivot.z);
    engine::Ref<ScoopIngredient> self(this);
    glide = RoutineHelper::Lerp(
        kGlideSeconds, CurveManager::GetCurve("EaseInOut"),
        [self, from, to](float t) {
            if (self) self->MovePosition(glm::mix(from, to, t));
        },
        [self] {
            if (!self) return;
            self->scoopProgress = 0;
            if (self->vialAnimator) self->vialAnimator->Play("Scoop");
            self->SetProgress(0);
            // A finger still down from the drag does not scoop: Scooping sets isPressing only on a
            // new button press.
            self->isPressing = false;
            self->scoopState = ScoopState::Scoop;
        },
        false, true);
}

void ScoopIngredient::SetProgress(float value) {
    if (vialAnimator) vialAnimator->SetFloat("ScoopProgress", value);
}

// Time drives the progress after the drop, the pointer before it. Both add to scoopProgress, which
// is passed to the animator without an upper clamp.
void ScoopIngredient::Scooping() {
    if (autoPlay) {
        // Cleared in each automatic frame so that a held finger adds nothing to the timed
        // progress. At kAutoPlaySpeed 2, a scoop that drops its content at 0.6 needs another 0.2
        // seconds.
        isPressing = false;
        scoopProgress += kAutoPlaySpeed * engine::Time::deltaTime();
        SetProgress(scoopProgress);
        if (scoopProgress >= 1) {
            scoopCount += 1;
            // Two scoops give 0.5 and then 1. The lower bound of 1 prevents a division by zero
            // when totalScoops is 0.
            UpdateProgressUI(static_cast<float>(scoopCount) / static_cast<float>(std::max(1, totalScoops)));
            if (scoopCount < totalScoops) {
                // The next scoop needs a new press. "Scoop" is not played again; setting its
                // progress parameter back to 0 rewinds it.
                isPressing = isAnimating = autoPlay = false;
                scoopProgress = 0;
                SetProgress(0);
            } else {
                // Disabling comes first: scoopProgress stays at 1 or more, so another Update
                // during the delay would count the scoop again.
                SetEnabled(false);
                MinigameStage::HideTutorials();
                engine::Ref<ScoopIngredient> self(this);
                // After a second the vial moves to the exit, and only the end of that move ends
                // the ingredient. Each callback checks self again, since it can be destroyed
                // during either wait.
                RoutineHelper::DelayedCall(1.0f, [self] {
                    if (!self) return;
                    self->Move(IngredientPosition::ExitPosition, self->grabPos, [self] {
                        if (self) self->EndedIngredient();
                    });
                });
                return;
            }
        }
    }
    const Vector3 pointer = engine::Input::mousePosition();
    if (engine::Input::GetMouseButtonDown(0)) {
        lastInput = pointer;
        isPressing = true;
        isAnimating = true;
    } else if (isPressing && engine::Input::GetMouseButton(0)) {
        // On a screen 1000 pixels high, moving from y 600 to 350 gives -0.25 * -2 = 0.5. Upward
        // motion comes out negative and is raised to 0.
        const float h = static_cast<float>(std::max(1, engine::Screen::height()));
        // Only downward motion counts: half a screen down is a whole scoop.
        scoopProgress += std::max(0.0f, (pointer.y - lastInput.y) / h * -2.0f);
        SetProgress(scoopProgress);
        // Updated on upward motion too, so the finger can go back up and have its next downward
        // stroke counted in full.
        lastInput = pointer;
    } else {
        isPressing = false;
    }
    // Once a scoop tips, the spoon finishes it by itself.
    if (!autoPlay) MinigameStage::HintUnlessPressing(UI_Tutorial::TutorialID::scoopIngredient, isPressing);
}
