#pragma once
// What one ingredient gives the Brewling brewed from it. Designer data and
// saved Brewlings name catalogue entries by value through these records, so a
// saved record never holds a catalogue object itself.
#include <string>

#include "engine/serial/Field.h"

// The mesh catalogue the ids resolve against (it includes this header, so the
// resolvers are templates that meet it only where they are called).
class MeshAssets;

// Rarity of an ingredient and of a Brewling. The garden worker declares it as
// its own nested enum by aliasing this one, so saved worker records and
// contributions share one type.
enum class BrewlingRarity { Common = 0, Rare = 1, Epic = 2, Mythical = 3 };

// The four colour slots of a palette and of a body's colour parts.
enum class PrizeColorLocation { Part1 = 0, Part2 = 1, Part3 = 2, Part4 = 3 };

// Where a feature sits. A tail feature hides the body's own tail.
enum class PrizeFeatureLocation { Head = 0, Face = 1, Tail = 2, Wings = 3, Horns = 4, Body = 5 };

enum class PrizeFeatureTheme {
    Mane = 0,
    Foxtail = 1,
    ButterflyWings = 2,
    LizardTail = 3,
    ArmWings = 4,
    DragonEars = 5,
    MothWings = 6,
    LongHorns = 7,
    CrystalGrowth = 8,
    DragonWings = 9,
    Mohawk = 10,
    FeatheryWings = 11,
    DragonTail = 12,
    MushroomCap = 13,
    SmallAntlers = 14,
    BigAntlers = 15,
    BullHorns = 16,
    RamHorns = 17,
    FlowerHat = 18,
    Insect_Wings = 19,
    Glowing_Wings = 20,
    FairyWings = 21,
    ButterflyWings_Blue = 22,
    ButterflyWings_sunset = 23,
    ButterflyWings_Green = 24,
    BlackSpikes = 25,
};

// A Brewling body template, by its object name in the mesh catalogue.
struct PrizeBodyId {
    std::string name;

    // The body template in the mesh catalogue (PrizeBody*), or none.
    template <typename Catalogue = MeshAssets> auto value() const { return Catalogue::GetPrizeBody(name); }

    void VisitFields(engine::FieldVisitor& v) { v("name", name); }
    bool operator==(const PrizeBodyId&) const = default;
};

// A colour palette, by its colour name; the location is only a designer label.
struct PrizeColorId {
    std::string name;
    PrizeColorLocation location = PrizeColorLocation::Part1;

    // The palette in the mesh catalogue (const MeshAssets::PrizeColorList*), or none.
    template <typename Catalogue = MeshAssets> auto value() const { return Catalogue::GetPrizeColor(name); }

    void VisitFields(engine::FieldVisitor& v) {
        v("name", name);
        v("location", location);
    }
    bool operator==(const PrizeColorId&) const = default;
};

// A feature is told apart by where it sits and its theme together, not by a name.
struct PrizeFeatureId {
    PrizeFeatureLocation location = PrizeFeatureLocation::Head;
    PrizeFeatureTheme theme = PrizeFeatureTheme::Mane;

    // The feature template in the mesh catalogue (PrizeFeature*), or none.
    template <typename Catalogue = MeshAssets> auto value() const {
        return Catalogue::GetPrizeFeatures(location, theme);
    }

    void VisitFields(engine::FieldVisitor& v) {
        v("location", location);
        v("theme", theme);
    }
    bool operator==(const PrizeFeatureId&) const = default;
};

struct IngredientPrizeContribution {
    enum class ContributionType { Body = 0, Color = 1, Feature = 2 };

    ContributionType contributionType = ContributionType::Body;
    // All three ids are always present; contributionType says which one counts.
    PrizeBodyId bodyId;
    PrizeColorId colorId;
    PrizeFeatureId featureId;
    std::string tribeName;
    BrewlingRarity rarity = BrewlingRarity::Common;

    void VisitFields(engine::FieldVisitor& v) {
        v("contributionType", contributionType);
        v("bodyId", bodyId);
        v("colorId", colorId);
        v("featureId", featureId);
        v("tribeName", tribeName);
        v("rarity", rarity);
    }
    bool operator==(const IngredientPrizeContribution&) const = default;
};
