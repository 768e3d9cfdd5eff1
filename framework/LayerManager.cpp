/*
 * Looks up layers by name and switches off collisions for one of them; Init does both when the
 * asset is set up.
 */
#include "framework/LayerManager.h"

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_DATA_ASSET(LayerManager)

void LayerManager::Init() {
    defaultLayer = engine::LayerMask::NameToLayer("Default");
    ApplyLayerCollisions();
}

void LayerManager::ApplyLayerCollisions() {
    const int none = engine::LayerMask::NameToLayer("NoCollision");
    // A project without that layer gives a negative number, and no collision pair is touched.
    if (none < 0) return;
    for (int layer = 0; layer < 32; ++layer)
        engine::Physics::IgnoreLayerCollision(none, layer, true);
}

bool LayerManager::ContainsLayer(int layerGroup, int layer) {
    // Wraps any layer number into 0..31, negatives included: 33 becomes 1 and -1 becomes 31, so
    // the shift stays in range.
    int bit = ((layer % 32) + 32) % 32;
    return (static_cast<unsigned>(layerGroup) >> bit) & 1u;
}
