/*
 * Breaks the mortar's ingredient open chunk by chunk. Init is called on the root and recurses,
 * leaving nested chunks inactive. WakeUp enters a chunk in the shared awakeBreakables list, and
 * WakeUpChildren replaces a broken chunk there with its children. After crushing, locking removes
 * the listed chunks' bodies so they ride with the mortar; unlocking gives them new bodies and
 * moves them under the level, where they can fall and float.
 */
#include "minigames/MortarBreakable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/serial/Instantiate.h"
#include "framework/EditorActions.h"
#include "level/LevelAssets.h"
#include "minigames/MinigameStage.h"
#include "minigames/MortarIngredient.h"
#include "minigames/WaterBouancy.h"
#include "minigames/WaterPfx.h"

BREW_REGISTER_COMPONENT(MortarBreakable)

using engine::Vector3;

void MortarBreakable::Init() {
    if (auto c = GetComponent<engine::Collider>()) physicMaterial = c->sharedMaterial();
    hitsToBreak = engine::Random::Range(1, 3);
    rb = GetComponent<engine::Rigidbody>();
    if (rb) rb->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    mortar = GetComponentInParent<MortarIngredient>();

    const auto parent = transform()->parent();
    // A chunk whose direct parent is no chunk is the root: it stays active, and its random hit
    // count is replaced by 1.
    if (parent && parent->gameObject()->GetComponent<MortarBreakable>())
        gameObject()->SetActive(false);
    else
        hitsToBreak = 1;

    children.clear();
    const auto t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        auto child = t->GetChild(i)->gameObject()->GetComponent<MortarBreakable>();
        if (!child) continue;
        child->Init();
        children.push_back(child);
    }

    if (rb) rb->SetDrag(1);
    engine::Ref<MortarBreakable> self(this);
    waterBouancy = gameObject()->AddComponent<WaterBouancy>();
    waterBouancy->onHitWater.AddListener([self] {
        if (self) self->OnHitWater();
    });
    waterBouancy->yMultiplier = 0.2f;
    // No floating while the chunk is in the mortar.
    waterBouancy->SetEnabled(false);
}

// Both statics outlast a single minigame, so this must run before the new root's WakeUp, which
// adds the first entry.
void MortarBreakable::ClearAwakables() {
    awakeBreakables.clear();
    hasPlayedPfx = false;
}

void MortarBreakable::WakeUp(const Vector3& velocity, const Vector3& angularVelocity) {
    awakeBreakables.emplace_back(this);
    // Leaves the parent chunk before waking: WakeUpChildren switches that parent off afterwards,
    // and a child still under it would be hidden too.
    if (mortar) transform()->SetParent(mortar->transform(), true);
    gameObject()->SetActive(true);
    if (rb) {
        rb->SetVelocity(velocity);
        rb->SetAngularVelocity(angularVelocity);
    }
}

void MortarBreakable::WakeUpChildren() {
    std::erase_if(awakeBreakables, [this](const engine::Ref<MortarBreakable>& b) { return b.Get() == this; });
    didBreak = true;
    for (auto& child : children) {
        if (!child) continue;
        child->WakeUp(rb ? rb->velocity() : Vector3(0.0f), rb ? rb->angularVelocity() : Vector3(0.0f));
    }
    gameObject()->SetActive(false);
}

void MortarBreakable::OnCollisionEnter(const engine::Collision& collision) {
    if (children.empty() || didBreak || !MortarIngredient::isCrushing) return;
    // Any contact while crushing counts down, but only the pestle can break the chunk. With
    // hitsToBreak at 1, a knock against something else makes it 0 and the next pestle hit makes it
    // -1 and breaks it.
    hitsToBreak -= 1;
    if (hitsToBreak <= 0 && collision.tag == "Pestle") WakeUpChildren();
}

void MortarBreakable::ToggleAwakeBreakablesLock(bool lockBreakables) {
    // Copied first: a release re-parents chunks but never changes the list.
    const auto chunks = awakeBreakables;
    for (const auto& b : chunks)
        if (b) b->ToggleLocked(lockBreakables);
}

void MortarBreakable::ToggleLocked(bool lockBreakables) {
    if (lockBreakables) {
        if (rb) EditorActions::DestroyImmidiate(rb);
        return;
    }
    // Relies on rb reading as null once the lock has destroyed the body; a chunk that still has
    // one keeps it and its settings.
    if (!rb) {
        rb = gameObject()->AddComponent<engine::Rigidbody>();
        rb->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        rb->SetIsKinematic(false);
        rb->SetVelocity(Vector3(0.0f));
        rb->SetAngularVelocity(Vector3(0.0f));
        rb->SetDrag(0);
    }
    transform()->SetParent(MinigameStage::LevelTransform(), true);
    if (waterBouancy) waterBouancy->SetEnabled(true);
}

void MortarBreakable::OnHitWater() {
    // Only the first chunk to touch the water makes the splash, but it passes on the transforms of
    // all the loose chunks. Each chunk that lands still registers itself below.
    if (!hasPlayedPfx) {
        hasPlayedPfx = true;
        std::vector<engine::Ref<engine::Transform>> pieces;
        for (const auto& b : awakeBreakables)
            if (b) pieces.push_back(b->transform());
        if (auto* splashTemplate = LevelAssets::Instance()->waterPfxMultiPos.Get()) {
            auto splash = engine::Instantiate(*splashTemplate, Vector3(0.0f), engine::Quaternion(1, 0, 0, 0),
                                              MinigameStage::LevelTransform());
            if (auto pfx = splash->GetComponent<WaterPfxMultiPos>()) pfx->Init(0, pieces);
            MinigameStage::AddToDelete(splash);
        }
    }
    MinigameStage::AddObjectInCauldron(gameObject());
}
