/*
 * Registers each light with the render system for exactly as long as it exists, and hands its
 * settings to a field visitor under fixed names.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"
#include "engine/serial/Field.h"

namespace engine {

Light::Light() {
    RenderSystem::Get().RegisterLight(this);
}
Light::~Light() {
    RenderSystem::Get().UnregisterLight(this);
}

void Light::VisitFields(FieldVisitor& v) {
    v("type", lightType);
    v("color", lightColor);
    v("intensity", lightIntensity);
    v("range", lightRange);
    v("shadows", shadowType);
    v("shadowStrength", strength);
    v("cullingMask", mask);
}

} // namespace engine
