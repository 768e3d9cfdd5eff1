#pragma once
// The world portal: a multi-cell site no Brewling works on. It starts broken;
// once a free cell beside it exists it shows a repair panel, and the player
// repairs it for wood, rock and crystals or with a video. Repaired and holding
// the three gems mined from the gem rocks, a tap takes the player to the other
// world.
#include <optional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "garden/GardenPOI.h"
#include "garden/sites/GardenPortalKinds.h"

class UpgradePortalCanvas;

class GardenPortal : public GardenPOI, public GardenPortalKinds {
public:
    struct GardenPortalData {
        bool isAccessible = false;
        bool purchased = false;
        // In the order collected, no repeats.
        std::vector<PortalGems> collectedGems;
        void VisitFields(engine::FieldVisitor& v) {
            v("isAccessible", isAccessible);
            v("purchased", purchased);
            v("collectedGems", collectedGems);
        }
        bool operator==(const GardenPortalData&) const = default;
        bool HasAllGems() const;
        bool Has(PortalGems gem) const;
    };

    GardenPortalData data;
    engine::Vector2Int size{2, 2};
    std::vector<engine::Ref<engine::GameObject>> gems;
    float executeDuration = 60.0f;
    engine::Ref<engine::GameObject> portalObjBroken, portalObjUpgraded;
    engine::Ref<engine::BoxCollider> col;
    engine::Ref<UpgradePortalCanvas> upgradeRVCanvas;
    void CollectPanels(std::vector<engine::GameObject*>& out) override;
    std::vector<engine::Ref<engine::GameObject>> activatedPortalparts;
    int crystalPrice = 0, rockPrice = 0, woodPrice = 0;
    engine::Ref<engine::Animator> objectiveAnim;
    engine::Ref<engine::GameObject> gemProgress;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}
    void Awake() override;
    void OnDisable() override;
    void LoadCellData(GardenGrid::CellData& cell) override;
    GardenGrid::CellData SaveCellData() override;
    void ExecuteDone() override {}
    // The tap that sent no Brewling.
    TapOffer OfferForTap() override;
    bool TakeOffer(const TapOffer& offer) override;

    bool HasAllGems() const { return data.HasAllGems(); }
    // Virtual so a test can count the controller's checks.
    virtual void CheckIfUpgradable();
    bool HasWalkableNeigbor();
    bool CanAffordUpgrade();
    void TappedPortal();
    void CollectedGem(PortalGems gem);
    void UpdateMesh();
    void ShowGemProgress();
    void SetupGems();
    void PlayObjectiveAnim();

    void Update() override;

private:
    // The repair panel set up for the offer, when it changed since shown.
    void ShowRepairOffer();
    std::optional<bool> shownRepair; // whether the panel shows the video, once set up
    void Repaired(bool byVideo);
    void PlaceEffect(engine::GameObject* tmpl);
};
