#pragma once
// The merge cauldron: no Brewling works on it. A tap, with more than two
// first-tier Brewlings saved, leaves the garden and starts the merge level.
// Until the first merge its label invites the player to merge or to brew more.
#include "engine/core/GameObject.h"
#include "garden/GardenPOI.h"

class ArrowObject;

class GardenCauldron : public GardenPOI {
public:
    struct CauldronData {
        void VisitFields(engine::FieldVisitor&) {}
        bool operator==(const CauldronData&) const = default;
    };

    engine::Ref<engine::GameObject> obj;
    engine::Ref<ArrowObject> arrowCanvas;
    CauldronData data;
    engine::Vector2Int size{2, 2};

    GardenCauldron();
    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}
    void LoadCellData(GardenGrid::CellData& cell) override;
    GardenGrid::CellData SaveCellData() override;
    void ExecuteDone() override {}
    TapOffer OfferForTap() override;
    bool TakeOffer(const TapOffer& offer) override;

    void TappedCauldron();

    // The merge level's place in the level list: always the tenth entry.
    static constexpr int kMergeLevelIndex = 9;
    // Puts the garden away and starts a copy of the merge level. With no such
    // level nothing is touched and false comes back (logged), so the player
    // stays in the garden.
    static bool StartMergeLevel(bool loadAndStart);
};

// A stand-alone cauldron that starts the merge level on any press over it,
// with no count of the Brewlings.
class Temporary_GardenCauldron : public engine::Behaviour {
public:
    void Update() override;
};
