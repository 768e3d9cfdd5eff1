/*
 * Turns the stream's particle collisions into a hit count, a rise of the liquid and a progress
 * fraction. Awake and Start both look up the ingredient and the particle system, keeping a
 * reference that is already set, and once isDone is set further collisions are ignored.
 */
#include "minigames/PourPs.h"

#include "engine/core/GameObject.h"
#include "engine/serial/TypeRegistry.h"
#include "minigames/Liquid.h"
#include "minigames/PourIngredient.h"

BREW_REGISTER_COMPONENT(PourPs)

void PourPs::VisitFields(engine::FieldVisitor& v) {
    v("totalVolume", totalVolume);
    v("particlesToEmpty", particlesToEmpty);
}

void PourPs::Awake() { FindParts(); }

void PourPs::Start() {
    FindParts();
    collisionEvents.clear();
}

void PourPs::FindParts() {
    if (!pourIngredient) pourIngredient = GetComponentInParent<PourIngredient>();
    if (!part) part = GetComponent<engine::ParticleSystem>();
}

void PourPs::OnParticleCollision(engine::GameObject& other) {
    if (isDone || !part || particlesToEmpty <= 0) return;
    auto liquid = other.GetComponentInParent<Liquid>();
    if (!liquid) return;
    part->GetCollisionEvents(other, collisionEvents);
    // Testing isDone here ends a batch in the middle: with particlesToEmpty at 75, 74 hits counted
    // and five events waiting, only the first is taken, so progress ends at 75 / 75.
    for (size_t i = 0; i < collisionEvents.size() && !isDone; ++i) {
        ++particleHits;
        if (particleHits >= particlesToEmpty) {
            isDone = true;
            if (pourIngredient) pourIngredient->IsDonePouring();
        }
        // The liquid may have gone with its level while the stream was still out.
        if (liquid) liquid->AddVolume(totalVolume / static_cast<float>(particlesToEmpty));
        if (pourIngredient)
            pourIngredient->UpdateProgressUI(static_cast<float>(particleHits) / static_cast<float>(particlesToEmpty));
    }
}
