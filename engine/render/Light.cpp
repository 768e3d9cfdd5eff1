#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"

namespace engine {

Light::Light() {
    RenderSystem::Get().RegisterLight(this);
}
Light::~Light() {
    RenderSystem::Get().UnregisterLight(this);
}

} // namespace engine
