#pragma once
// A gem rock: holds one of the portal's three gems. A Brewling mines it for a
// long while (a video finishes it at once); mined, it breaks, hands its gem to
// the portal and leaves the grid. While it stands it counts among the
// garden's uncollected gems.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "garden/GardenPOI.h"
#include "garden/sites/GardenPortal.h"

class UpgradePortalCanvas;

class GardenGemRock : public GardenPOI {
public:
    struct GemRockData {
        GardenPortal::PortalGems gemType = GardenPortal::PortalGems::Blue;
        void VisitFields(engine::FieldVisitor& v) { v("gemType", gemType); }
        bool operator==(const GemRockData&) const = default;
    };

    GemRockData data;
    engine::Vector2Int size{1, 1};
    engine::Ref<engine::GameObject> gemObj;
    float executeDuration = 350.0f;
    // By gem type.
    std::vector<engine::Ref<engine::ParticleSystem>> breakFX;
    engine::Ref<UpgradePortalCanvas> rvCompleteCanvas;
    void CollectPanels(std::vector<engine::GameObject*>& out) override;
    engine::Ref<engine::BoxCollider> col;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}
    int pritority() override { return 99; }
    engine::Ref<GardenBrewling> occupant() override;
    int MulticellPriority(Cell) override { return pritority(); }
    engine::Ref<GardenBrewling> GetMultiCellOccupant(Cell cell) override;
    void OnMultiCellExecuteStart(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void OnMultiCellExecuteResume(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void OnMultiCellExecuteCancel(Cell cell) override;
    void OnMultiCellExecuteDone(Cell cell) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { HideRVCompleteOption(); }
    void LoadCellData(GardenGrid::CellData& cell) override;
    GardenGrid::CellData SaveCellData() override;
    void ResumeExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void Execute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) override;
    void CancelExecute() override;
    void ExecuteDone() override;
    // The tap that sent no Brewling.
    TapOffer OfferForTap() override;
    bool TakeOffer(const TapOffer& offer) override;

    void TappedGemRock();
    void ShowRVCompleteOption();
    void HideRVCompleteOption();
    // The gem's position in the gem lists, or -1 for a gem that does not exist.
    int GemIndex() const;
};
