/*
 * Turns a tap on the cauldron into the start of the merge level and keeps the label over it up to
 * date. The label is decided on each load from the player's saved Brewlings, while the tap makes
 * its own count when the offer is taken. Both the garden cauldron and the stand-alone one end in
 * StartMergeLevel, which swaps the garden for a copy of the level.
 */
#include "garden/sites/GardenCauldron.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/RayCastUtil.h"
#include "garden/GardenController.h"
#include "garden/sites/ArrowObject.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "screens/CameraPositions.h"
#include "screens/UI_Garden.h"

BREW_REGISTER_COMPONENT(GardenCauldron)
BREW_REGISTER_COMPONENT(Temporary_GardenCauldron)

GardenCauldron::GardenCauldron() { baseData().size = size; }

void GardenCauldron::VisitFields(engine::FieldVisitor& v) {
    v("obj", obj);
    v("arrowCanvas", arrowCanvas);
}

void GardenCauldron::LoadCellData(GardenGrid::CellData& cell) {
    CauldronData read;
    if (!cell.data.empty() && !engine::FromJson(cell.data, read, "CauldronData"))
        engine::Log::Error("GardenCauldron: the saved record does not read; the cauldron starts anew");
    data = CauldronData{};
    if (obj) obj->transform()->SetPosition(centerPosition());
    // Once the player has merged, the method leaves before any label is made, so the invitation no
    // longer appears.
    if (PlayerData::HasMergedBrewling()) {
        RemoveArrow();
        return;
    }
    // The label is made again on every load, so its text follows the count of the moment.
    RemoveClickArrow();
    // Three saved Brewlings are the fewest that give "CLICK TO MERGE"; with two the label asks for
    // more.
    const bool enough = PlayerData::GetSavedBrewlings().brewlings.size() > 2;
    AddClickArrow(enough ? "CLICK TO MERGE" : "MIX MORE TO MERGE THEM", 0, false, false, !enough);
}

GardenGrid::CellData GardenCauldron::SaveCellData() {
    auto& record = baseData();
    record.data = engine::ToJson(data);
    return record;
}

TapOffer GardenCauldron::OfferForTap() {
    TapOffer offer;
    // The offer is made whatever the player owns; the count is checked only in TappedCauldron.
    offer.action = TapOffer::Action::Merge;
    return offer;
}

bool GardenCauldron::TakeOffer(const TapOffer& offer) {
    if (offer.action == TapOffer::Action::Merge) TappedCauldron();
    return false;
}

void GardenCauldron::TappedCauldron() {
    const auto& saved = PlayerData::GetSavedBrewlings().brewlings;
    // Only tier 0 counts. Saved tiers 0, 0 and 1 give a count of 2, so the tap does nothing; a
    // third tier 0 Brewling starts the level.
    const auto firstTier = std::count_if(saved.begin(), saved.end(), [](const auto& b) { return b.tier == 0; });
    if (firstTier <= 2) return;
    StartMergeLevel(false);
}

bool GardenCauldron::StartMergeLevel(bool loadAndStart) {
    LevelAssets* assets = LevelAssets::Instance();
    // The size is checked before indexing: a list of nine entries ends at index 8 and gives null
    // here, as does an empty entry.
    Level* merge = assets && static_cast<int>(assets->levels.size()) > kMergeLevelIndex
                       ? assets->levels[static_cast<std::size_t>(kMergeLevelIndex)].Get()
                       : nullptr;
    auto game = GameManager::Instance();
    // Both checks come before the garden is hidden or the camera moved, so a failure leaves the
    // player's view as it was.
    if (!merge || !game) {
        engine::Log::Error("GardenCauldron: there is no merge level (the tenth of the level list); staying in the garden");
        return false;
    }
    if (auto garden = GardenController::Find()) garden->gameObject()->SetActive(false);
    CameraPositions::ForcePosition(CameraPositions::CameraPosition::Merge);
    if (auto panel = UI_Garden::panel()) panel->Close();
    // The level list's entry serves as a template; the game loads and plays a copy of it.
    auto copy = engine::Instantiate(*merge->gameObject());
    if (loadAndStart) {
        game->LoadAndStartLevel(copy);
        return true;
    }
    game->LoadLevel(copy);
    game->StartLevel();
    return true;
}

void Temporary_GardenCauldron::Update() {
    // The press is tested first, so the search for a clicked object runs only on frames with one.
    if (!RayCastUtil::IsMouseDown()) return;
    if (RayCastUtil::GetClickedOnObject<Temporary_GardenCauldron>()) GardenCauldron::StartMergeLevel(true);
}
