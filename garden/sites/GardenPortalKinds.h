#pragma once
// The portal's gems, apart from the portal so the mesh catalogue can name them
// without the site class.
struct GardenPortalKinds {
    // Positions in the mesh catalogue's gem list, the portal's gem models and
    // the gem rocks' break effects.
    enum class PortalGems { Blue = 0, Green = 1, Purple = 2 };
};
