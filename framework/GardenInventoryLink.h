#pragma once
// What the framework's displays read of the garden's inventory. The garden
// fills the counters when its world loads and raises the event whenever its
// rocks or wood are set (its inventory's onInventoryUpdated is this event);
// until then the counters read 0 and nothing raises the event.
#include <functional>

#include "engine/core/Event.h"

struct GardenInventoryLink {
    inline static engine::Event<> onInventoryUpdated;
    // The current garden world's counters.
    inline static std::function<int()> rocks;
    inline static std::function<int()> wood;

    static int Rocks() { return rocks ? rocks() : 0; }
    static int Wood() { return wood ? wood() : 0; }
};
