#include "minigames/DropIngredient.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Joint.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/RoutineHelper.h"
#include "level/Cauldron.h"
#include "level/Level.h"
#include "minigames/Liquid.h"
#include "minigames/MinigameSupport.h"
#include "minigames/MoveSpoon.h"
#include "minigames/Ripples.h"
#include "minigames/WaterBouancy.h"

BREW_REGISTER_COMPONENT(DropIngredient)

namespace {

constexpr float kPullSeconds = 2.5f;
constexpr float kAddedAfter = 1.0f;
constexpr float kSnapSeconds = 0.2f;
constexpr float kRebuildPause = 0.05f;

// The body's horizontal offset from the liquid's centre; zero without a liquid.
engine::Vector3 OffsetFromLiquid(const engine::Vector3& p) {
    auto liquid = Level::current ? Level::current->liquid : engine::Ref<Liquid>();
    if (!liquid) return {p.x, 0, p.z};
    const engine::Vector3 c = liquid->transform()->position();
    return {p.x - c.x, 0, p.z - c.z};
}

} // namespace

void DropIngredient::VisitFields(engine::FieldVisitor& v) {
    IngredientBase::VisitFields(v);
}

void DropIngredient::Awake() {
    IngredientBase::Awake();
    bouancy = GetComponent<WaterBouancy>();
    if (bouancy) bouancy->SetEnabled(false);
}

void DropIngredient::Start() {
    if (rb) rb->SetIsKinematic(true);
    SetEnabled(false);
    DoubleRippleRate(*transform());
}

void DropIngredient::StartedIngredient() {
    startPos = wantedPosition = transform()->position();
    SetEnabled(true);
}

void DropIngredient::GrabIngredient(std::function<void()> release, std::function<void()> complete) {
    IngredientBase::GrabIngredient(std::move(release), std::move(complete));
    engine::Vector3 h;
    if (!MinigameSupport::PointerOnGround(cam.Get(), h)) return;
    StartedIngredient();
    grapParent = transform()->parent();
    lastInputPos = h;
    pickedUp = true;
    wantedPosition.y = MinigameSupport::DropHeight();
}

void DropIngredient::Update() {
    if (pickedUp && engine::Input::GetMouseButtonUp(0)) {
        pickedUp = false;
        if (ShowsOverTheMouth())
            DropIn();
        else
            SnapBack();
    } else if (pickedUp) {
        engine::Vector3 at;
        if (HeldUnderFinger(at)) wantedPosition = at;
    }
    if (rb) rb->MovePosition(engine::Lerp(rb->position(), wantedPosition, 0.5f));
}

bool DropIngredient::ShowsOverTheMouth() const {
    const engine::Vector3 body = rb ? rb->position() : transform()->position();
    auto level = Level::current;
    auto cauldron = level ? level->cauldron : engine::Ref<Cauldron>();
    auto camera = engine::Camera::main();
    // Without a pot to aim at, the liquid's own disc round its centre.
    if (!cauldron || !camera) return engine::Magnitude(OffsetFromLiquid(body)) < kDropRadius;
    // The carried body hangs on the finger's ray but lags it by a frame or two: either seen over the mouth
    // is what the player aimed at. One hanging straight over the mouth (drawn just above the pot) falls in.
    const engine::Vector3 drawn = camera->WorldToScreenPoint(body);
    return cauldron->SeenOverMouth(camera->ScreenPointToRay(engine::Vector3(drawn.x, drawn.y, 0))) ||
           cauldron->SeenOverMouth(camera->ScreenPointToRay(engine::Input::mousePosition())) ||
           cauldron->SeenOverMouth(engine::Ray(body, engine::Vector3(0, -1, 0)));
}

bool DropIngredient::HeldUnderFinger(engine::Vector3& at) const {
    // Held on the finger's own ray, so it shows just under the finger. Following the finger's point on
    // the ground instead, at the drop height, it would hang far up the screen from the finger.
    auto camera = engine::Camera::main();
    if (!camera) return false;
    const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
    const float drop = MinigameSupport::DropHeight();
    if (std::abs(ray.direction.y) < 1e-6f) return false;
    const float t = (drop - ray.origin.y) / ray.direction.y;
    if (t < 0) return false;
    at = ray.GetPoint(t);
    // Short of the table's near edge it rides down the finger's ray to that edge, no lower than it lay:
    // between the tray and the cauldron it climbs to the drop height under the finger.
    if (at.z < kMinZ && ray.direction.z > 1e-6f) {
        at = ray.GetPoint((kMinZ - ray.origin.z) / ray.direction.z);
        at.y = std::max(std::min(at.y, drop), startPos.y);
    }
    at.x = engine::Clamp(at.x, kMinX, kMaxX);
    at.z = engine::Clamp(at.z, kMinZ, kMaxZ);
    return true;
}

void DropIngredient::Pull(engine::Rigidbody& body, const engine::Vector3& o) {
    // Never upward: a rising body is held level, a falling one keeps falling.
    body.SetVelocity(engine::Vector3(-2 * o.x, std::min(0.0f, body.velocity().y), -2 * o.z));
}

void DropIngredient::DropIn() {
    if (bouancy) bouancy->SetEnabled(true);
    MoveSpoon::objectsInCauldron.push_back(gameObject());
    if (rb) {
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
    }
    SetEnabled(false);

    std::vector<engine::Ref<engine::Rigidbody>> rbs = GetComponentsInChildren<engine::Rigidbody>();
    auto spin = [] { return 360.0f * static_cast<float>(engine::Random::Range(-1, 1)); };
    if (rb) rb->SetAngularVelocity(engine::Vector3(spin(), spin(), spin()));

    engine::Ref<engine::Rigidbody> body = rb;
    RoutineHelper::Lerp(
        kPullSeconds,
        [body, rbs](float) {
            if (!body) return;
            const engine::Vector3 o = OffsetFromLiquid(body->position());
            if (rbs.size() >= 2)
                for (auto& r : rbs)
                    if (r) Pull(*r, o);
            Pull(*body, o);
        },
        [] {}, false, true);

    engine::Ref<DropIngredient> self(this);
    RoutineHelper::DelayedCall(kAddedAfter, [self] {
        if (!self) return;
        MinigameSupport::ReportMiniLevelStart();
        self->EndedIngredient();
    });
}

void DropIngredient::SnapBack() {
    const engine::Vector3 p = rb ? rb->position() : transform()->position();
    pickedUp = false;
    SetEnabled(false);
    std::vector<engine::Ref<engine::Rigidbody>> held = GetComponentsInChildren<engine::Rigidbody>(true);
    for (auto& r : held) r->SetIsKinematic(true);

    engine::Ref<DropIngredient> self(this);
    RoutineHelper::Lerp(
        kSnapSeconds,
        [self, p](float t) {
            if (!self || !self->rb || !self->grapParent) return;
            self->rb->MovePosition(engine::Lerp(p, self->grapParent->position(), t));
        },
        [self, held] {
            if (!self) return;
            // The body is rebuilt so it sits in the slot without the carried momentum.
            if (self->rb) engine::Destroy(self->rb);
            RoutineHelper::DelayedCall(kRebuildPause, [self, held] {
                if (!self) return;
                auto go = self->gameObject();
                auto body = go->AddComponent<engine::Rigidbody>();
                body->SetIsKinematic(true);
                body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
                // Later moves and the next grab drive the new body, not the destroyed one.
                self->rb = body;
                if (self->grapParent) {
                    const engine::Vector3 slot = self->grapParent->position();
                    body->SetPosition(slot);
                    go->transform()->SetParent(self->grapParent, true);
                    self->wantedPosition = slot;
                    go->transform()->SetPosition(slot);
                }
                if (auto joint = go->GetComponentInChildren<engine::Joint>(true)) joint->SetConnectedBody(body);
                for (auto& r : held)
                    if (r) r->SetIsKinematic(false);
                RoutineHelper::DelayedCall(kRebuildPause, [self] {
                    if (!self) return;
                    if (self->rb) self->rb->SetIsKinematic(true);
                    if (self->onRelease) self->onRelease();
                });
            });
        },
        false, true);
}
