#pragma once
// The bubbles an ingredient leaves in the liquid. They take the liquid's
// colour after each stir unless the template keeps its own.
#include <vector>

#include "engine/fx/ParticleSystem.h"
#include "engine/math/MathTypes.h"

class BubbleObject : public engine::Behaviour {
public:
    bool ignoreColor = false;
    // Its own and its children's particle systems, gathered when enabled.
    std::vector<engine::Ref<engine::ParticleSystem>> pfxs;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    void SetColours(const engine::Color& col);
    void StopEmission();
};
