#pragma once
#include "engine/math/MathTypes.h"

namespace engine {

// Scene-wide lighting values.
class RenderSettings {
public:
    // Added to every lit surface, times its albedo.
    static const Color& ambientLight();
    static void SetAmbientLight(const Color& c);
    // What cameras with the Skybox clear flag clear to: we draw the sky as a colour.
    static const Color& skyboxColor();
    static void SetSkyboxColor(const Color& c);
    // Back to the defaults (tests and scene loads).
    static void Reset();
};

} // namespace engine
