#include "framework/LayerManager.h"

#include "engine/core/Layers.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_DATA_ASSET(LayerManager)

void LayerManager::Init() {
    defaultLayer = engine::LayerMask::NameToLayer("Default");
}

bool LayerManager::ContainsLayer(int layerGroup, int layer) {
    int bit = ((layer % 32) + 32) % 32;
    return (static_cast<unsigned>(layerGroup) >> bit) & 1u;
}
