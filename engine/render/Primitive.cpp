/*
 * Builds ready-to-draw primitive objects whose meshes and material are shared, so editing either
 * through one object shows on the others that still use it.
 */
#include "engine/render/Primitive.h"

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace engine {

std::shared_ptr<Material> DefaultMaterial() {
    static std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>("Standard");
        mat->SetName("Default-Material");
        return mat;
    }();
    return m;
}

Ref<GameObject> CreatePrimitive(PrimitiveType type, const std::string& name) {
    // Indexed by the enum's value, so the order must follow PrimitiveType.
    static const char* names[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    Ref<GameObject> go = GameObject::Create(name.empty() ? names[static_cast<int>(type)] : name);
    go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreatePrimitive(type));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(DefaultMaterial());
    return go;
}

} // namespace engine
