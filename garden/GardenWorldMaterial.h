#pragma once
// Dresses a rendered garden object for the world on show: its material, a
// colour and a texture, one entry per world. Objects under the controller are
// enabled again on every world change, which dresses them anew.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

class GardenWorldMaterial : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Material>> materials;
    bool sharedMaterial = false;
    std::vector<engine::Color> colors;
    std::string colorName = "_Color";
    std::vector<engine::Ref<engine::Texture>> textures;
    std::string textureName = "_MainTex";
    engine::Ref<engine::Renderer> r;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
};
