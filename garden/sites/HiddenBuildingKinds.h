#pragma once
// The kinds an overgrown site names: which blueprint piece a footprint cell
// takes, the pieces themselves, and the site hidden under it. The work-site
// base lays out blueprint pieces, so it names these without the site class.
struct HiddenBuildingKinds {
    // Which blueprint piece a footprint cell needs.
    enum class Direction {
        none = 0,
        horizontal = 1,
        vertical = 2,
        bottomRighCorner = 3,
        bottomLeftCorner = 4,
        topLeftCorner = 5,
        topRightCorner = 6,
    };
    enum class BuildingBlueprintType { cornerPiece = 0, straightPiece = 1, middlePiece = 2 };
    // The site placed when every cell of an overgrown site is cleared.
    enum class HiddenBuildingType { Building = 0, ManaTree = 1, Portal = 2 };
};
