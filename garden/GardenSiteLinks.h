#pragma once
// What the work sites reach of parts of the garden not built yet: the reward
// popups and the portal. Until they exist a site counts no popup as open and
// runs no portal check.
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"

class GardenPOI;

struct GardenSiteLinks {
    // Whether the building or chest reward popup is open.
    inline static std::function<bool()> rewardPopupOpen;
    // The portal's check whether a freed neighbour makes it repairable.
    inline static std::function<void(GardenPOI& portal)> checkIfUpgradable;
};
