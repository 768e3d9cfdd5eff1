#pragma once
// A buried chest: a one-cell site a Brewling digs up; the dug-up chest waits
// with a pointer and "TAP TO REVEAL" until the player taps it open. A plain
// chest unlocks the next loot ingredient (crystals once none is left); a video
// chest pays more crystals after a rewarded video.
#include "engine/core/GameObject.h"
#include "garden/GardenPOI.h"

class GardenBuriedTreasure : public GardenPOI {
public:
    struct GardenBuriedTreasureCellData {
        bool isRV = false;
        bool isReadyForClaiming = false;
        void VisitFields(engine::FieldVisitor& v) {
            v("isRV", isRV);
            v("isReadyForClaiming", isReadyForClaiming);
        }
        bool operator==(const GardenBuriedTreasureCellData&) const = default;
    };

    // The chest model on show, owned by the site.
    engine::Ref<engine::GameObject> chestObj;
    GardenBuriedTreasureCellData data;

    void OnValueChanged() override {}
    int pritority() override { return 1; }
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override { RemoveArrow(); }
    void Update() override;
    void LoadCellData(GardenGrid::CellData& cell) override;
    GardenGrid::CellData SaveCellData() override;
    void CancelExecute() override;
    void ExecuteDone() override;
    // The tap that sent no Brewling: a dug-up chest opens.
    TapOffer OfferForTap() override;
    bool TakeOffer(const TapOffer& offer) override;

    void SetBuriedChestMesh();
    void SetClaimableChestMesh();
    void ClaimReward();

private:
    // Replaces the model on show with a copy of tmpl at the site's centre.
    void ShowChestModel(engine::GameObject* tmpl);
    // The rising reward text over the chest.
    void FloatCrystals(int amount, bool scaleUp);
};
