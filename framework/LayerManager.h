#pragma once
#include "framework/Singletons.h"

// Holds the number of the layer named "Default".
class LayerManager : public SingletonAsset<LayerManager> {
public:
    int defaultLayer = 0;

    void Init() override;
    static bool ContainsLayer(int layerGroup, int layer);
};
