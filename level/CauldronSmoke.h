#pragma once
// On the cauldron's smoke: the trail that rises from the cauldron to the Brewling.
#include "engine/fx/ParticleSystem.h"
#include "engine/serial/Field.h"

class CauldronSmoke : public engine::Behaviour {
public:
    engine::Ref<engine::ParticleSystem> trailSmoke;

    void VisitFields(engine::FieldVisitor& v) override { v("trailSmoke", trailSmoke); }
};
