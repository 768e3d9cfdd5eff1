#pragma once
// Stand-ins for classes of later parts of the game that the geometry tools
// call. Each is one line to switch once its class exists.
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace tool_seams {

// MeshAssets.Utility.EnsureComponent replaces this.
template <typename T> engine::Ref<T> EnsureComponent(engine::GameObject& go) {
    if (auto existing = go.GetComponent<T>()) return existing;
    return go.AddComponent<T>();
}

// The brewed Brewling's MeshObject replaces this: the component a road child
// shows its mesh through, and how its material is set.
using MeshObject = engine::MeshRenderer;
inline void SetMeshObjectMaterial(MeshObject& meshObject, std::shared_ptr<engine::Material> material) {
    meshObject.SetSharedMaterial(std::move(material));
}

} // namespace tool_seams
