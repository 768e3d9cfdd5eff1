#pragma once
// The model of one mana tree level, with the crystal meshes that show while
// the tree is ripe.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"

class TreeObject : public engine::Behaviour {
public:
    engine::Ref<engine::ParticleSystem> collectFX;
    std::vector<engine::Ref<engine::GameObject>> gems;

    void VisitFields(engine::FieldVisitor& v) override;
    void SetEmpty();
    void Respawn();
    // The crystals go, the amount rises over the model and the effect plays.
    void Collect(int amount);
};
