#pragma once
// The GL state the device last set (framebuffer, program, vertex array,
// material values, blend, depth, culling, scissor) and the calls that change
// it only when it differs.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Shader.h"
#include "engine/render/backend/GlObjects.h"
#include "engine/render/backend/RenderDevice.h"

namespace engine {
class Material;
class RenderTexture;
class Texture;
} // namespace engine

namespace engine::gl {

class GlStateCache {
public:
    DeviceSettings settings;
    Vector2Int screen;

    // What is bound and set now, so redundant calls are skipped.
    RenderTexture* target = nullptr;
    bool targetIsScreen = true;
    // The screen's scaled scene is bound: viewports and scissors given in
    // screen pixels shrink to it.
    bool targetScaled = false;
    GLuint boundFbo = 0;
    Vector2Int targetSize{0, 0};
    GLuint program = 0;
    GLuint vao = 0;
    const Material* lastMaterial = nullptr;
    std::uint64_t lastMaterialVersion = 0;
    GLuint lastMaterialProgram = 0;
    const Texture* lastMainTexOverride = nullptr;
    int blend = -1, zWrite = -1, zTest = -1, cull = -1, frontCw = -1;
    bool scissorDirty = false;
    bool scissorOn = false;
    RectInt scissorRect;
    bool inShadowPass = false;
    // The camera's constants, uploaded to each program once per pass.
    PassConstants pass;
    std::uint64_t passSerial = 1;

    float scale() const { return settings.renderScale; }
    Vector2Int renderSize() const {
        return {std::max(1, static_cast<int>(std::lround(screen.x * scale()))),
                std::max(1, static_cast<int>(std::lround(screen.y * scale())))};
    }

    void RestoreDrawFbo();
    void ApplyScissor();
    RectInt Scaled(const RectInt& r) const;
    void UseProgram(GlProgram& p);
    void ApplyState(const RenderState& s, bool flip, bool blitState);
};

} // namespace engine::gl
