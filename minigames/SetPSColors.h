#pragma once
// Recolours an object's effects: the splat particles move their brightness
// into one channel of the liquid's splat map (0 red: an ingredient's own
// splashes, 1 green: the stirring wand), and the colour particles and meshes
// take an ingredient's liquid look.
#include <string>
#include <vector>

#include "engine/fx/ParticleSystem.h"
#include "engine/render/Renderer.h"

class SetPSColors : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> splatmapPs;
    std::vector<engine::Ref<engine::ParticleSystem>> colorPs;
    std::vector<engine::Ref<engine::MeshRenderer>> colorMr;
    // Shown in the ingredient's colour, always opaque.
    std::vector<engine::Ref<engine::MeshRenderer>> colorSolidMr;

    void VisitFields(engine::FieldVisitor& v) override;

    // An empty style name recolours only the splat particles.
    void SetPS(int splatmapChannel, const std::string& ingredientTexId);

    // The start colour a splat particle of that brightness gets in that channel.
    static engine::Color SplatColor(const engine::Color& designed, int splatmapChannel);
};
