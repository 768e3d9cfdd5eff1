/*
 * Carries a shrub from its saved record to its clearing. LoadCellData reads the record, borrows a
 * visual for its kind and fits the collider to the cells. Work on a cell is passed to the
 * MultiCellPOI there, while occupant and saved progress are settled across all the cells.
 * ExecuteDone then pays the reward, takes the site off the grid and puts in place what the shrub
 * leaves behind. The borrowed visual goes back to the pool on a reload or when the shrub is
 * destroyed.
 */
#include "garden/sites/GardenShrub.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/PlayerData.h"
#include "garden/GardenController.h"
#include "garden/GardenPool.h"
#include "garden/MultiCellPOI.h"
#include "garden/sites/ShrubObject.h"
#include "level/MeshAssets.h"

BREW_REGISTER_COMPONENT(GardenShrub)

using engine::Ref;
using CellType = GardenGrid::CellType;

namespace {
std::string CellText(engine::Vector2Int c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }
} // namespace

// The check relies on the kinds being numbered without gaps from TallGrass (0) to Cauldron (29):
// -1 and 30 are both refused. A kind added after Cauldron is refused too until the upper bound
// here is moved to it.
bool GardenShrub::IsKnownKind(ShrubType kind) {
    const int k = static_cast<int>(kind);
    return k >= static_cast<int>(ShrubType::TallGrass) && k <= static_cast<int>(ShrubType::Cauldron);
}

GardenShrub::ShrubType GardenShrub::CheckedKind(ShrubType kind, engine::Vector2Int cell, const char* what) {
    if (IsKnownKind(kind)) return kind;
    // The first text leaves out the cell and the number, so it is the same for every bad record
    // from one caller; the second carries the details.
    engine::Log::Repeated(engine::LogLevel::Error, std::string(what) + ": unknown shrub kind",
                          std::string(what) + " at " + CellText(cell) + ": unknown shrub kind " +
                              std::to_string(static_cast<int>(kind)) + "; taking TallGrass");
    return ShrubType::TallGrass;
}

void GardenShrub::VisitFields(engine::FieldVisitor& v) {
    v("destroyFX", destroyFX);
    v("destroyFXWood", destroyFXWood);
    v("destroyFXRock", destroyFXRock);
    v("col", col);
}

void GardenShrub::Awake() {
    GardenPOI::Awake();
    // Only a collider made here is turned into a trigger; one read from the serialized fields
    // keeps its own setting.
    if (!col) {
        col = gameObject()->AddComponent<engine::BoxCollider>();
        col->SetIsTrigger(true);
    }
}

Ref<GardenBrewling> GardenShrub::occupant() { return GetMultiCellOccupant(baseData().gridPosition); }

// The cell asked about is ignored, so the answer is the same for each cell of the shrub: the first
// occupant found, or an empty reference.
Ref<GardenBrewling> GardenShrub::GetMultiCellOccupant(Cell) {
    // One worker on any cell holds the whole shrub.
    for (auto& site : GetMultiCells())
        if (site)
            if (auto b = site->GetOccupant(site->baseData().gridPosition)) return b;
    return {};
}

void GardenShrub::OnMultiCellExecuteStart(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    auto* multi = MultiCellPOI::AtCell(*this, cell);
    // Without a MultiCellPOI on the cell no work starts, and neither callback is called.
    if (!multi) return;
    // The whole shrub clears in the shrub's own time, whichever cell is worked.
    if (baseData().cellType == CellType::Shrub) multi->baseData().executeDuration = baseData().executeDuration;
    multi->BaseExecute(brewling, std::move(onUpdate), std::move(onDone));
}

void GardenShrub::OnMultiCellExecuteResume(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    if (auto* multi = MultiCellPOI::AtCell(*this, cell)) multi->BaseResumeExecute(brewling, std::move(onUpdate), std::move(onDone));
}

void GardenShrub::OnMultiCellExecuteCancel(Cell cell) {
    auto* multi = MultiCellPOI::AtCell(*this, cell);
    if (!multi) return;
    multi->BaseCancelExecute();
    multi->baseData().isReadyToExecute = true;
    // Progress made on any cell carries over to whichever cell is worked next.
    float most = 0.0f;
    // Two passes, because the highest value must be known before any cell is written. Cells saved
    // at 0.2, 0.5 and 0 all end at 0.5.
    const auto sites = GetMultiCells();
    for (auto& site : sites)
        if (site) most = std::max(most, site->baseData().savedProgress);
    for (auto& site : sites)
        if (site) site->baseData().savedProgress = most;
}

void GardenShrub::ReturnPoolObjs() {
    if (!shrubObject) return;
    GardenPool::ReturnShrub(shrubObject);
    // Clearing the reference makes a second call do nothing, so a visual is not returned twice
    // when a reload is followed by OnDestroy.
    shrubObject = {};
}

void GardenShrub::LoadCellData(GardenGrid::CellData& cell) {
    // Read into a local first, so the shrub's own data changes only once the record is settled. An
    // empty record is no error and keeps the defaults.
    ShrubCellData read;
    if (!cell.data.empty() && !engine::FromJson(cell.data, read, "ShrubCellData")) {
        engine::Log::Error("GardenShrub at " + CellText(cell.gridPosition) +
                           ": the saved record does not read; the shrub starts as tall grass");
        // A failed read may already have filled some fields; starting afresh drops them.
        read = ShrubCellData{};
    }
    // A record can read well and still hold a number outside the enum, so the kind is checked
    // before the pool and the mesh catalogue are asked for it.
    read.shrubType = CheckedKind(read.shrubType, cell.gridPosition, "GardenShrub");
    data = read;

    // The visual of an earlier load goes back before another is borrowed, or it would be lost to
    // the pool.
    ReturnPoolObjs();
    shrubObject = GardenPool::GetShrub(data.shrubType);
    if (shrubObject) {
        auto t = shrubObject->transform();
        t->SetParent(transform(), false);
        if (isMultiCell())
            t->SetPosition(centerPosition());
        else
            t->SetLocalPosition({0, 0, 0});
    }
    if (col) {
        auto c = controller();
        const float size = c ? c->grid.cellSize : 2.0f;
        // The grid's y runs along the world's z. With a cell size of 2, a shrub of 2 by 3 cells
        // gets a box 4 wide, 2 high and 6 deep.
        col->SetSize({size * static_cast<float>(cell.size.x), size, size * static_cast<float>(cell.size.y)});
        col->SetCenter(centerPosition() - transform()->position());
    }
}

GardenGrid::CellData GardenShrub::SaveCellData() {
    auto& record = baseData();
    // The live record is brought up to date as well as the copy returned.
    record.data = engine::ToJson(data);
    return record;
}

void GardenShrub::CancelExecute() {
    GardenPOI::CancelExecute();
    // Set after the base cancel, so the shrub can be worked again whatever that left in the flag.
    baseData().isReadyToExecute = true;
}

void GardenShrub::MakeNeigborInteractable(engine::Vector2Int gridPos) {
    auto c = controller();
    if (!c || !c->grid.IsInsideGrid(gridPos)) return;
    auto site = c->GetGardenPOI(gridPos);
    if (site && site->baseData().cellType == CellType::Shrub) site->baseData().isReadyToExecute = true;
}

void GardenShrub::ExecuteDone() {
    for (auto& site : GetMultiCells())
        if (site) site->baseData().ExecuteComplete();
    // Copied before the removal below, since the neighbours, the chest and the decoration are all
    // placed from it afterwards.
    const engine::Vector2Int origin = baseData().gridPosition;
    if (const auto* row = MeshAssets::GetShrubData(data.shrubType)) GiveReward(row->rockReward, row->woodReward);

    auto c = controller();
    // The objects go at the end of the frame; this one still runs what follows.
    if (c) c->RemoveGardenPOI(origin);
    MakeNeigborInteractable(origin + engine::Vector2Int(0, 1));
    MakeNeigborInteractable(origin + engine::Vector2Int(0, -1));
    MakeNeigborInteractable(origin + engine::Vector2Int(-1, 0));
    MakeNeigborInteractable(origin + engine::Vector2Int(1, 0));
    // The chest count must be strictly below the ingredients remaining: with two remaining, one
    // chest allows another and two do not.
    if (c && data.spawnChest && c->ChestCount() < PlayerData::LootTableIngredientCountRemaining())
        c->AddBuriedTreasurePOI(origin, true);
    if (c && data.decorationType != DecorationType::None) c->AddDecoration(origin, data.decorationType);

    if (MeshAssets* meshes = MeshAssets::Instance()) {
        const bool grass = data.shrubType == ShrubType::TallGrass;
        const bool rock = data.shrubType == ShrubType::Rock_01 || data.shrubType == ShrubType::Rock_02 ||
                          data.shrubType == ShrubType::Rock_03_large;
        const auto& tmpl = grass ? meshes->breakShrub_Leaves : rock ? meshes->breakShrub_Rock : meshes->breakShrub_Wood;
        if (engine::GameObject* fx = tmpl.Get()) {
            // Free-standing: it outlives the shrub and goes when it has played.
            auto copy = engine::Instantiate(*fx, centerPosition(), fx->transform()->rotation());
            if (copy) {
                copy->transform()->SetParent(nullptr, true);
                copy->SetActive(true);
                // The same choice that picked the template picks the field, which from here on
                // refers to the playing copy.
                auto ps = copy->GetComponent<engine::ParticleSystem>();
                (grass ? destroyFX : rock ? destroyFXRock : destroyFXWood) = ps;
            }
        }
    }
    ShowExecuteCompleteIntersitial("Idle_ClearedBush", [] {});
}
