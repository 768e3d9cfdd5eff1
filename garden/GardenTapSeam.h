#pragma once
// A site's own answer to a tap that sent no Brewling to work: a chest opens,
// a building is bought, finished or emptied, the mana tree is harvested, the
// portal used, a gem mined, a merge started. The site classes fill this in
// when they come; until then a tap only plays the tap feedback.
#include <functional>

class GardenPOI;

struct GardenTapSeam {
    // Answers true when the tapped building wants a Brewling sent to a free slot.
    inline static std::function<bool(GardenPOI& site)> tapped;

    static bool Tapped(GardenPOI& site) { return tapped ? tapped(site) : false; }
};
