#pragma once
// An overgrown site that hides a building. So far only what the mesh
// catalogue needs: the blueprint pieces and which one a cell takes.
class HiddenBuilding {
public:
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
};
