// The render components by class name, and the render assets by name.
#include "engine/render/Camera.h"
#include "engine/render/GltfImport.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTypesRegistry.h"
#include "engine/serial/Assets.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {

// Runs the registrations once: the static's initializer does the work on the first call, and later
// calls find it already set and do nothing.
void RegisterRenderTypes() {
    static const bool registered = [] {
        // Camera and Light pass their names explicitly, while the other components rely on the
        // registry's default.
        TypeRegistry::RegisterComponent<Camera>("Camera");
        TypeRegistry::RegisterComponent<Light>("Light");
        TypeRegistry::RegisterComponent<MeshFilter>();
        TypeRegistry::RegisterComponent<MeshRenderer>();
        TypeRegistry::RegisterComponent<SkinnedMeshRenderer>();
        // Loaders are registered per asset type, so a request for a Mesh and one for a Material go
        // to different functions.
        Assets::RegisterLoader<Mesh>(LoadMeshResource);
        Assets::RegisterLoader<Material>(LoadMaterialResource);
        Assets::RegisterLoader<Texture2D>(LoadTextureResource);
        Assets::RegisterLoader<RenderTexture>(LoadRenderTextureResource);
        return true;
    }();
    (void)registered;
}

} // namespace engine
