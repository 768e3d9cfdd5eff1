#pragma once
// The portal to the second world. So far only its gems, whose values are
// positions in the mesh catalogue's gem list.
class GardenPortal {
public:
    enum class PortalGems { Blue = 0, Green = 1, Purple = 2 };
};
