#pragma once
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"

namespace engine {

// A new object with a MeshFilter holding the shared primitive and a MeshRenderer
// with the default material. No collider: physics adds its own.
Ref<GameObject> CreatePrimitive(PrimitiveType type, const std::string& name = "");

// The white lit material new primitives share.
std::shared_ptr<Material> DefaultMaterial();

} // namespace engine
