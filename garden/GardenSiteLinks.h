#pragma once
// What the work sites reach of parts of the garden not built yet: the portal.
// Until it exists a site runs no portal check.
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"

class GardenPOI;

struct GardenSiteLinks {
    // The portal's check whether a freed neighbour makes it repairable.
    inline static std::function<void(GardenPOI& portal)> checkIfUpgradable;
};
