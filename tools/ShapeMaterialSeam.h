#pragma once
// The material the 2D template shapes are themed with. The level catalogue's
// LevelAssets.shapeMaterial replaces this; until it exists, one vertex-coloured
// material is made here and shared.
#include <memory>

#include "engine/render/Material.h"

namespace tool_seams {

inline std::shared_ptr<engine::Material> ShapeMaterial() {
    static std::weak_ptr<engine::Material> shared;
    auto material = shared.lock();
    if (!material) {
        material = std::make_shared<engine::Material>("Unlit/Transparent");
        material->SetName("ShapeMaterial");
        shared = material;
    }
    return material;
}

} // namespace tool_seams
