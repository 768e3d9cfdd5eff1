#pragma once
#include "framework/Singletons.h"

// Holds the number of the layer named "Default", and sets which layers' bodies
// meet: colliders on "NoCollision" (the liquid's surface) meet no body at all,
// so floating pieces pass through it while rays and the pour stream's drops
// still find it.
class LayerManager : public SingletonAsset<LayerManager> {
public:
    int defaultLayer = 0;

    void Init() override;
    static void ApplyLayerCollisions();
    static bool ContainsLayer(int layerGroup, int layer);
};
