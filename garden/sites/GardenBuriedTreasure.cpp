/*
 * Shows a chest site as buried or dug up and pays out its reward. Two flags in data, saved as JSON
 * in the cell record, decide everything: which model stands there, whether a tap is offered, and
 * whether opening it costs a video. Loading or a finished dig picks the model; after that a tap
 * goes through OfferForTap and TakeOffer to ClaimReward, which takes the site off the garden
 * through the controller and pays the player.
 */
#include "garden/sites/GardenBuriedTreasure.h"

#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/platform/Publisher.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameManager.h"
#include "framework/HapticFeedback.h"
#include "framework/PlayerData.h"
#include "garden/GardenController.h"
#include "garden/sites/ArrowObject.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "screens/CanvasController.h"
#include "screens/UI_ChestReward.h"
#include "screens/UI_Garden.h"
#include "screens/UI_ManacrystalCollected.h"

BREW_REGISTER_COMPONENT(GardenBuriedTreasure)

using engine::Ref;

void GardenBuriedTreasure::Awake() {
    GardenPOI::Awake();
    const int layer = engine::LayerMask::NameToLayer("Garden");
    // A negative index means the layer name is unknown; the object then keeps the layer it has.
    if (layer >= 0) gameObject()->SetLayer(layer);
}

void GardenBuriedTreasure::OnDisable() {
    GardenPOI::OnDisable();
    RemoveArrow();
}

void GardenBuriedTreasure::Update() {
    // Only a video chest's label depends on the video being ready, and there is no label to update
    // until the chest has been dug up.
    if (!clickArrow || !data.isRV) return;
    if (auto label = clickArrow->GetComponent<ArrowObject>())
        label->HasRV(engine::Publisher::Get().IsRewardedVideoReady("ClaimBuriedChestRV"));
}

void GardenBuriedTreasure::LoadCellData(GardenGrid::CellData& cell) {
    // The record has to be read before either mesh call, since both choose between the plain and
    // the video model by data.isRV.
    data = ReadCellRecord<GardenBuriedTreasureCellData>(cell, "GardenBuriedTreasure", "a plain buried chest is shown");
    if (data.isReadyForClaiming)
        SetClaimableChestMesh();
    else
        SetBuriedChestMesh();
}

GardenGrid::CellData GardenBuriedTreasure::SaveCellData() {
    auto& record = baseData();
    record.data = engine::ToJson(data);
    return record;
}

void GardenBuriedTreasure::CancelExecute() {
    GardenPOI::CancelExecute();
    // A dig broken off leaves the chest open to another attempt.
    baseData().isReadyToExecute = true;
}

void GardenBuriedTreasure::ExecuteDone() {
    // Set whether or not an open model exists, because OfferForTap goes by this flag alone.
    // Without the model the buried chest simply stays on show and still opens on a tap.
    data.isReadyForClaiming = true;
    if (MeshAssets::Instance() && MeshAssets::Instance()->claimableChest.Get()) SetClaimableChestMesh();
}

TapOffer GardenBuriedTreasure::OfferForTap() {
    TapOffer offer;
    // While the chest is buried the default offer goes back, with no Open action for TakeOffer to
    // act on.
    if (!data.isReadyForClaiming) return offer;
    // Opened under its "TAP TO REVEAL", a video chest for a video.
    offer.action = TapOffer::Action::Open;
    offer.video = data.isRV;
    offer.panel = clickArrow;
    return offer;
}

bool GardenBuriedTreasure::TakeOffer(const TapOffer& offer) {
    if (offer.action == TapOffer::Action::Open) ClaimReward();
    return false;
}

void GardenBuriedTreasure::ShowChestModel(engine::GameObject* tmpl) {
    // The old model goes first, so at most one chest stands on the site. A null template therefore
    // leaves the site with no model at all.
    if (chestObj) engine::Destroy(chestObj);
    chestObj = {};
    if (!tmpl) return;
    chestObj = engine::Instantiate(*tmpl, centerPosition(), tmpl->transform()->rotation(), transform());
    // The copy is switched on explicitly, so a template kept inactive still gives a visible chest.
    if (chestObj) chestObj->SetActive(true);
}

void GardenBuriedTreasure::SetBuriedChestMesh() {
    MeshAssets* meshes = MeshAssets::Instance();
    ShowChestModel(meshes ? (data.isRV ? meshes->claimableChestBuriedRV : meshes->claimableChestBuried).Get()
                          : nullptr);
}

void GardenBuriedTreasure::SetClaimableChestMesh() {
    MeshAssets* meshes = MeshAssets::Instance();
    engine::GameObject* open = meshes ? (data.isRV ? meshes->claimableChestRV : meshes->claimableChest).Get() : nullptr;
    if (!open) {
        // Without an open model a reloaded chest keeps its buried look and no
        // label, as a freshly dug one does; it still opens on a tap.
        SetBuriedChestMesh();
        return;
    }
    AddArrow(false, -1);
    ShowChestModel(open);
    AddClickArrow("TAP TO REVEAL", 0, false, data.isRV, false);
}

void GardenBuriedTreasure::FloatCrystals(int amount, bool scaleUp) {
    FloatText("<sprite=2>" + std::to_string(amount), centerPosition(), scaleUp);
}

void GardenBuriedTreasure::ClaimReward() {
    auto c = controller();
    LevelAssets* assets = LevelAssets::Instance();
    const engine::Vector2Int cell = baseData().gridPosition;
    if (data.isRV) {
        // The video's result arrives through a callback, and the site may be gone by then. The
        // captured Ref is tested before anything is touched; a failed video or a vanished site
        // pays nothing, and after a failure the chest stays to be tapped again.
        Ref<GardenBuriedTreasure> self(this);
        GameManager::ShowRV("ClaimBuriedChestRV", [self, c, cell](bool success) {
            if (!success || !self) return;
            const int amount = LevelAssets::Instance() ? LevelAssets::Instance()->chestRVCrystalRewardAmount : 100;
            // Position and amount are held in locals because the collection effect runs after
            // RemoveGardenPOI, when the site's own members should no longer be relied on.
            const engine::Vector3 at = self->centerPosition();
            self->RemoveArrow();
            self->RemoveClickArrow();
            self->FloatCrystals(amount, true);
            if (c) c->RemoveGardenPOI(cell);
            HapticFeedback::Success();
            PlayerData::AddManaCrystals(amount);
            if (auto counter = UI_Garden::CrystalCounter()) counter->PlayCollectionEffect(amount, at);
        });
        // Nothing is paid or removed here for a video chest; that waits for the callback.
        return;
    }
    RemoveArrow();
    RemoveClickArrow();
    const int amount = assets ? assets->chestCrystalRewardAmount : 10;
    const auto loot = LevelAssets::GetIngredientLoot(1);
    // The floating text needs the site's position, so it comes before the removal. With no loot
    // left and no LevelAssets, for example, "10" floats up here and 10 crystals are added at the
    // end.
    if (loot.empty()) FloatCrystals(amount, false);
    if (c) c->RemoveGardenPOI(cell);
    if (!loot.empty()) {
        HapticFeedback::Selection();
        for (const auto& entry : loot) {
            engine::Log::Error("Show Unlock: " + entry.name);
            PlayerData::UnlockIngredient(entry.name, false, -1);
        }
        // Loot replaces the crystals: the unlocked ingredients go to the reward screen and the
        // return skips the crystal payout.
        UI_ChestReward::Queue(loot, {}, 0);
        return;
    }
    HapticFeedback::Success();
    PlayerData::AddManaCrystals(amount);
}
