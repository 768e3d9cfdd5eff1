/*
 * Runs a bottle that the player drags over a pour area, where it tilts and streams while the
 * finger is held. GrabIngredient records the return position and the first press; FixedUpdate then
 * moves the target with the finger, and OnTriggerEnter sets canPour once the area is reached. From
 * then on Pour raises the shared rotate value while the finger is down and StopPour lowers it on
 * release. IsDonePouring sets donePouring, which ends the dragging, and after a delay sends the
 * bottle back and reports the ingredient ended.
 */
#include "minigames/PourIngredient.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/RayCastUtil.h"
#include "framework/RoutineHelper.h"
#include "level/Cauldron.h"
#include "level/Level.h"
#include "minigames/MinigameSupport.h"
#include "minigames/PourPs.h"
#include "screens/CanvasController.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(PourIngredient)

using engine::Vector3;

void PourIngredient::VisitFields(engine::FieldVisitor& v) {
    IngredientBase::VisitFields(v);
    v("particlesToAdd", particlesToAdd);
    v("totalVolume", totalVolume);
    v("pointUpPs", pointUpPs);
}

void PourIngredient::Awake() {
    IngredientBase::Awake();
    // Each particle's equal share of the volume: 2 units over 100 particles gives 0.02. The check
    // avoids dividing by zero when no particles are set.
    volumePrParticle = particlesToAdd > 0 ? totalVolume / static_cast<float>(particlesToAdd) : 0;
    pourPfx = GetComponentInChildren<engine::ParticleSystem>(true);
    pourPs = pourPfx ? pourPfx->GetComponent<PourPs>() : engine::Ref<PourPs>();
    if (pourPs) {
        pourPs->totalVolume = totalVolume;
        pourPs->particlesToEmpty = particlesToAdd;
    }
    if (pourPfx) {
        // The stream stays off until Pour sees a full tilt. Its rate is tied to time alone, so
        // dragging the bottle quickly does not emit extra particles.
        pourPfx->emission.enabled = false;
        pourPfx->emission.rateOverTime = engine::MinMaxFloat(kStreamRate);
        pourPfx->emission.rateOverDistance = engine::MinMaxFloat(0.0f);
    }
    // The fixed hit count is what a pour takes, whatever the budget above says.
    if (pourPs) pourPs->particlesToEmpty = kHitsToEmpty;
    SetEnabled(false);
    // The stream's height inside the bottle. It raises the held position and sets how far
    // OffsetChildObjects shifts the children.
    pouringHeight = pourPfx ? pourPfx->transform()->localPosition().y : 0;
}

// Returns the first problem found, or an empty string when the parts are all there. PourPs must
// sit on the first particle system found, as Awake looks for it there too.
std::string PourIngredient::RigProblem(const engine::GameObject& root) {
    if (!root.GetComponent<engine::Rigidbody>()) return "no Rigidbody on its root";
    if (!root.GetComponent<engine::SphereCollider>()) return "no SphereCollider on its root";
    auto stream = root.GetComponentInChildren<engine::ParticleSystem>(true);
    if (!stream) return "no pour stream (a ParticleSystem below it)";
    if (!stream->GetComponent<PourPs>()) return "no PourPs on its pour stream \"" + stream->gameObject()->name() + "\"";
    return "";
}

void PourIngredient::StartedIngredient() {
    SetEnabled(true);
    gameObject()->SetActive(true);
    // FixedUpdate eases towards wantedPos, so starting it at the current position keeps the bottle
    // where it stands.
    wantedPos = rb ? rb->position() : transform()->position();
}

void PourIngredient::GrabIngredient(std::function<void()> release, std::function<void()> complete) {
    MinigameSupport::ReportMiniLevelStart();
    SetEnabled(true);
    grabPosition = wantedPos = rb ? rb->position() : transform()->position();
    IngredientBase::GrabIngredient(std::move(release), std::move(complete));
    Vector3 hit;
    // On a miss isPressing is not set here; FixedUpdate can still pick up the press once the
    // pointer hits the ground.
    if (!MinigameSupport::PointerOnGround(cam.Get(), hit)) return;
    isPressing = true;
    // Unshifted on purpose: the first drag step then carries the bottle ahead, over the cauldron.
    lastPress = hit;
    wantedPos.y = MinigameSupport::DropHeight() + pouringHeight;
    col = GetComponent<engine::SphereCollider>();
}

void PourIngredient::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject()->layer() != engine::LayerMask::NameToLayer("PourArea")) return;
    auto capsule = other.gameObject()->GetComponent<engine::CapsuleCollider>();
    if (!capsule) {
        // Without its radius the area cannot hold the bottle: it is not entered.
        if (!saidNoCapsule)
            engine::Log::Error("PourIngredient: pour area \"" + other.gameObject()->name() +
                               "\" has no CapsuleCollider; it does not count as entered");
        saidNoCapsule = true;
        return;
    }
    // StopPour leaves this set, so after a release the next hold tilts the bottle again without a
    // new trigger.
    canPour = true;
    pourArea = capsule;
}

void PourIngredient::FixedUpdate() {
    if (!rig.Playable(*gameObject(), &RigProblem, "PourIngredient", "it cannot be poured")) return;
    const Vector3 forward(0, 0, 1);
    if (!RayCastUtil::IsMouseHold() || donePouring) {
        isPressing = false;
        StopPour();
    } else {
        Vector3 h;
        if (isPressing) {
            MinigameSupport::HideTutorials();
            if (MinigameSupport::PointerOnGround(cam.Get(), h)) {
                const Vector3 ahead = h + kForwardShift * forward;
                float u = std::clamp(wantedPos.x + ahead.x - lastPress.x, kMinX, kMaxX);
                float v = std::clamp(wantedPos.z + ahead.z - lastPress.z, kMinZ, kMaxZ);
                // Storing the shifted point makes later steps pure finger movement, as the shift
                // cancels out.
                lastPress = ahead;
                if (canPour && pourArea) {
                    const Vector3 c = pourArea->transform()->position();
                    // Once inside, the target may not leave the circle where the bottle's sphere
                    // still touches the area. With radii 1.5 and 0.5, an offset of (3, 4) has
                    // length 5 and is pulled in to (1.2, 1.6).
                    const float r = pourArea->radius() + (col ? col->radius() : 0.0f);
                    const engine::Vector2 d(u - c.x, v - c.z);
                    const float len = glm::length(d);
                    if (len > r) {
                        u = c.x + d.x / len * r;
                        v = c.z + d.y / len * r;
                    }
                }
                wantedPos = Vector3(u, wantedPos.y, v);
            }
        } else if (MinigameSupport::PointerOnGround(cam.Get(), h)) {
            isPressing = true;
            // Shifted from the start here, unlike in GrabIngredient, so pressing again does not
            // push the bottle forward a second time.
            lastPress = h + kForwardShift * forward;
            wantedPos.y = MinigameSupport::DropHeight() + pouringHeight;
        }
        if (canPour)
            Pour();
        else
            StopPour();
    }
    // Pour and StopPour step past the ends freely, and this brings the value back to the range 0
    // to 1 before it becomes an angle.
    rotate = std::clamp(rotate, 0.0f, 1.0f);
    // Placed before the donePouring return so the bottle still swings upright after the pour has
    // ended.
    if (rb) rb->MoveRotation(engine::Euler(0, 0, -kFullTiltDegrees * rotate));
    if (donePouring) return; // the move back owns the position now
    OffsetChildObjects();
    const Vector3 from = rb ? rb->position() : transform()->position();
    MovePosition(glm::mix(from, wantedPos, 0.5f));
}

// Sets a fixed world rotation again each time, so these effects do not tilt with the bottle.
void PourIngredient::LateUpdate() {
    for (auto& ps : pointUpPs)
        if (ps) ps->transform()->SetRotation(engine::Euler(-90, 0, 0));
}

void PourIngredient::SetEmission(bool on) {
    if (pourPfx) pourPfx->emission.enabled = on;
}

void PourIngredient::Pour() {
    rotate += engine::Time::fixedDeltaTime() * kTiltSpeed;
    // Nothing flows during the tilt itself, only once it is complete.
    SetEmission(rotate >= 1);
}

void PourIngredient::StopPour() {
    // The hint appears only when the finger is up and the pour is unfinished, not while the bottle
    // is carried towards the area.
    if (!RayCastUtil::IsMouseHold() && !donePouring)
        if (auto tutorials = CanvasController::GetOverlay<UI_Tutorial>())
            tutorials->ShowTutorial(UI_Tutorial::TutorialID::pourLiquid);
    rotate -= engine::Time::fixedDeltaTime() * kTiltSpeed;
    SetEmission(false);
}

// FixedUpdate calls this every step, and isOffsetUp lets it act once. It relies on child order:
// the stream first, the bottle second. With pouringHeight 1.2 the stream goes from 1.2 to 0 and
// the bottle from 0 to -1.2, offsetting the extra height in wantedPos.
void PourIngredient::OffsetChildObjects() {
    if (isOffsetUp) return;
    isOffsetUp = true;
    auto* t = transform().Get();
    engine::Ref<engine::Transform> first = t->childCount() > 0 ? t->GetChild(0) : engine::Ref<engine::Transform>();
    engine::Ref<engine::Transform> second = t->childCount() > 1 ? t->GetChild(1) : engine::Ref<engine::Transform>();
    const Vector3 up(0, pouringHeight, 0);
    // The stream's spout comes to the body's pivot and the bottle drops under it,
    // so the bottle tilts about its spout.
    RoutineHelper::StopRoutine(childMove);
    childMove = RoutineHelper::Lerp(0.1f, [first, second, up](float k) {
        if (first) first->SetLocalPosition(glm::mix(up, Vector3(0.0f), k));
        if (second) second->SetLocalPosition(glm::mix(Vector3(0.0f), -up, k));
    });
}

void PourIngredient::ResetChildObjects() {
    if (!isOffsetUp) return;
    isOffsetUp = false;
    auto* t = transform().Get();
    engine::Ref<engine::Transform> second = t->childCount() > 1 ? t->GetChild(1) : engine::Ref<engine::Transform>();
    if (!second) return;
    // Starting from the present position avoids a jump if the earlier shift was cut short;
    // stopping that routine keeps two moves from writing to the same child.
    const Vector3 from = second->localPosition();
    RoutineHelper::StopRoutine(childMove);
    childMove = RoutineHelper::Lerp(0.2f, [second, from](float k) {
        if (second) second->SetLocalPosition(glm::mix(from, Vector3(0.0f), k));
    });
}

// Call this once per pour, since each call schedules its own return. The one-second wait leaves
// time for the tilt to ease back, and self is checked in both callbacks because the ingredient may
// be gone by then.
void PourIngredient::IsDonePouring() {
    MinigameSupport::HideTutorials();
    donePouring = true;
    engine::Ref<PourIngredient> self(this);
    RoutineHelper::DelayedCall(1.0f, [self] {
        if (!self) return;
        self->ResetChildObjects();
        self->Move(IngredientPosition::ExitPosition, self->grabPosition, [self] {
            if (self) self->EndedIngredient();
        });
    });
}

float PourIngredient::GetVolumeToAdd() {
    addedParticles += 1;
    return addedParticles < particlesToAdd ? volumePrParticle : 0.0f;
}
