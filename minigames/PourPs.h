#pragma once
// Counts the pour stream's hits on the liquid: each hit raises the liquid by an
// equal share of the pour's volume and moves the progress bar; the last share
// tells the ingredient it is done. Sits on the stream's particle system.
#include <vector>

#include "engine/core/Component.h"
#include "engine/fx/ParticleSystem.h"

class PourIngredient;

class PourPs : public engine::Behaviour, public engine::ParticleCollisionReceiver {
public:
    engine::Ref<PourIngredient> pourIngredient;
    float totalVolume = 0.4f;
    int particlesToEmpty = 100;
    engine::Ref<engine::ParticleSystem> part;
    std::vector<engine::ParticleCollisionEvent> collisionEvents;
    int particleHits = 0;
    bool isDone = false;

    float volumePrParticle() const { return totalVolume / static_cast<float>(particlesToEmpty); }

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    // Only hits on an object that carries a Liquid, itself or in a parent, count.
    void OnParticleCollision(engine::GameObject& other) override;

private:
    void FindParts();
};
