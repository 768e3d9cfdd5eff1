#pragma once
// A building of the garden. So far only its kinds, which key the mesh
// catalogue's building rows and the building loot table.
class GardenBuilding {
public:
    enum class BuildingType {
        treeWithSwing = 0,
        rainbowCastle = 1,
        candyFactory = 2,
        docks = 3,
        hammock = 4,
        butterflyField = 5,
        mushroomGarden = 6,
    };
};
