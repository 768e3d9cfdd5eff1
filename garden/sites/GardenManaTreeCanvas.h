#pragma once
// The bubble over the mana tree: "COLLECT" while it is ripe. It can also show
// a progress bar or a countdown, which the tree itself does not use.
#include "garden/sites/GardenSiteBubble.h"

class GardenManaTreeCanvas : public GardenSiteBubble {
public:
    void Start() override;
};
