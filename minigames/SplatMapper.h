#pragma once
// Owns a splat map: a render texture that brush stamps are drawn into from
// script, bound to a material as its "_Splat" texture. A plain object, not a
// component; whoever makes one calls Dispose when done with it.
#include <memory>

#include "engine/math/MathTypes.h"

namespace engine {
class Material;
class RenderTexture;
class Shader;
class Texture;
} // namespace engine

class SplatMapper {
public:
    engine::Vector2Int splatMapSize{512, 512};
    engine::Shader* drawShader = nullptr;
    std::shared_ptr<engine::Material> drawMaterial;
    std::shared_ptr<engine::RenderTexture> splatMap;
    // Scratch copy of the map that a stamp reads from while it writes the map.
    std::shared_ptr<engine::RenderTexture> splatMapTemp;

    // Either argument may be null: without mat nothing is bound, without
    // inTex the stamps use the shader's default brush until NewBrush.
    std::shared_ptr<engine::RenderTexture> Init(engine::Material* mat, std::shared_ptr<engine::Texture> inTex);
    std::shared_ptr<engine::RenderTexture> Init(engine::Vector2Int size, engine::Material* mat,
                                                std::shared_ptr<engine::Texture> inTex);
    void NewBrush(std::shared_ptr<engine::Texture> inTex);
    // size divides the map: the brush covers 1 / size of it. Each stamp turns
    // the brush by a fresh random angle.
    void SplatAtCoordinate(engine::Vector2 uvPosition, const engine::Color& color, float size);
    void Dispose();
};
