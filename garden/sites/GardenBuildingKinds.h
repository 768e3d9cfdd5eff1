#pragma once
// The kinds of garden building, which key the mesh catalogue's building rows
// and the building loot table. Apart from the building so the catalogues and
// the models can name a kind without the site class.
struct GardenBuildingKinds {
    enum class BuildingType {
        treeWithSwing = 0,
        rainbowCastle = 1,
        candyFactory = 2,
        docks = 3,
        hammock = 4,
        butterflyField = 5,
        mushroomGarden = 6,
    };
    static constexpr int kBuildingTypeCount = 7;
};
