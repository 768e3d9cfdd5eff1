// The render components by class name, and the render assets by name.
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTypesRegistry.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {

void RegisterRenderTypes() {
    static const bool registered = [] {
        TypeRegistry::RegisterComponent<Camera>("Camera");
        TypeRegistry::RegisterComponent<Light>("Light");
        TypeRegistry::RegisterComponent<MeshFilter>();
        TypeRegistry::RegisterComponent<MeshRenderer>();
        TypeRegistry::RegisterComponent<SkinnedMeshRenderer>();
        return true;
    }();
    (void)registered;
}

} // namespace engine
