/*
 * Draws brush stamps into a render texture through a material built on one shader. Init has to run
 * first, as it creates the map, its scratch copy and the draw material; NewBrush then swaps the
 * brush, and SplatAtCoordinate adds one stamp on top of the earlier ones.
 */
#include "minigames/SplatMapper.h"

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

// Uses the current splatMapSize, which is the default or the size given to the last Init.
std::shared_ptr<engine::RenderTexture> SplatMapper::Init(engine::Material* mat,
                                                         std::shared_ptr<engine::Texture> inTex) {
    return Init(splatMapSize, mat, std::move(inTex));
}

// Calling it again starts a new map and a new draw material, so a brush set before is lost; the
// shader found earlier is reused.
std::shared_ptr<engine::RenderTexture> SplatMapper::Init(engine::Vector2Int size, engine::Material* mat,
                                                         std::shared_ptr<engine::Texture> inTex) {
    if (!drawShader) drawShader = engine::Shader::Find("Unlit/SplatMap");
    if (!drawShader) engine::Log::Error("SplatMapper: no shader \"Unlit/SplatMap\"");
    splatMapSize = size;
    splatMap = std::make_shared<engine::RenderTexture>(size.x, size.y, 0, engine::RenderTextureFormat::ARGB32);
    splatMapTemp = std::make_shared<engine::RenderTexture>(size.x, size.y, 0, engine::RenderTextureFormat::ARGB32);
    drawMaterial = std::make_shared<engine::Material>(drawShader);
    if (mat) mat->SetTexture("_Splat", splatMap);
    if (inTex) drawMaterial->SetTexture("_SplatTex", std::move(inTex));
    return splatMap;
}

void SplatMapper::NewBrush(std::shared_ptr<engine::Texture> inTex) {
    if (drawMaterial) drawMaterial->SetTexture("_SplatTex", std::move(inTex));
}

void SplatMapper::SplatAtCoordinate(engine::Vector2 uvPosition, const engine::Color& color, float size) {
    if (!drawMaterial || !splatMap || !splatMapTemp) {
        engine::Log::Warning("SplatMapper: a stamp before Init (or after Dispose) is dropped");
        return;
    }
    drawMaterial->SetColor("_Color", color);
    drawMaterial->SetFloat("_SizeDivisor", size);
    drawMaterial->SetFloat("_Rotation", engine::Random::Range(0.0f, 6.4f));
    drawMaterial->SetVector("_Coordinate", engine::Vector4(uvPosition.x, uvPosition.y, 0, 0));
    // The copy must precede the draw, so that the source holds the earlier stamps while the map
    // itself is the target.
    engine::Graphics::CopyTexture(*splatMap, *splatMapTemp);
    engine::Graphics::Blit(splatMapTemp.get(), splatMap.get(), drawMaterial.get());
}

// Released explicitly because the caller of Init may still share the pointer. Clearing it makes
// later stamps drop out and a second Dispose do nothing.
void SplatMapper::Dispose() {
    if (!splatMap) return;
    splatMap->Release();
    splatMap.reset();
}
