/*
 * Keeps one ambient and one sky colour for the whole program, starting at the defaults that Reset
 * restores. The getters return references to these globals, so a held reference shows later
 * changes.
 */
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {
const Color kDefaultAmbient{0.21f, 0.23f, 0.26f, 1.0f};
const Color kDefaultSky{0.53f, 0.72f, 0.90f, 1.0f};
Color ambient = kDefaultAmbient;
Color sky = kDefaultSky;
} // namespace

const Color& RenderSettings::ambientLight() {
    return ambient;
}
void RenderSettings::SetAmbientLight(const Color& c) {
    ambient = c;
}
const Color& RenderSettings::skyboxColor() {
    return sky;
}
void RenderSettings::SetSkyboxColor(const Color& c) {
    sky = c;
}
void RenderSettings::Reset() {
    ambient = kDefaultAmbient;
    sky = kDefaultSky;
}

} // namespace engine
