/*
 * Runs a footprint of shrubs that are worked one cell at a time, then swaps in the hidden site
 * after the last one. LoadCellData fills data from the saved JSON, LoadMesh gives each uncleared
 * cell a kind and a pooled visual, and SaveCellData writes the kinds back. Work on a cell is
 * handed to the MultiCellPOI found there; OnMultiCellExecuteDone pays the reward, empties the
 * cell's slot and checks the other cells. Loading, taps and clearing share cellMesh, so a slot has
 * to be emptied whenever its visual leaves.
 */
#include "garden/sites/HiddenBuilding.h"

#include "engine/math/Random.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "garden/GardenController.h"
#include "garden/GardenPool.h"
#include "garden/MultiCellPOI.h"
#include "garden/sites/GardenShrub.h"
#include "garden/sites/ShrubObject.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "screens/FeedbackManager.h"

BREW_REGISTER_COMPONENT(HiddenBuilding)

using engine::Ref;
using CellType = GardenGrid::CellType;

namespace {
// The record of the site on a footprint cell: the owner's own or a secondary cell's.
GardenGrid::CellData* RecordAt(GardenPOI& owner, engine::Vector2Int cell) {
    // Without a controller no other cell can be looked up, so only the owner's own cell has a
    // record and the rest give null.
    auto c = owner.controller();
    if (!c) return cell == owner.baseData().gridPosition ? &owner.baseData() : nullptr;
    auto site = c->GetGardenPOI(cell);
    return site ? &site->baseData() : nullptr;
}
// A template's footprint: the size its site records carry, read from the
// template's cell record when it has one; 1 by 1 otherwise.
engine::Vector2Int TemplateSize(engine::GameObject* tmpl) {
    if (!tmpl) return {1, 1};
    auto poi = tmpl->GetComponent<GardenPOI>();
    if (!poi) return {1, 1};
    const auto s = poi->baseData().size;
    // Clamped so that a footprint has at least one cell: a stored size of 0 by 3 becomes 1 by 3.
    return {std::max(1, s.x), std::max(1, s.y)};
}
} // namespace

void HiddenBuilding::VisitFields(engine::FieldVisitor& v) { v("destroyFX", destroyFX); }

// Looks at this one cell's record, so a path can open through a partly cleared site. A cell
// without a record is not walkable.
bool HiddenBuilding::IsWalkableMultiCell(Cell cell) {
    auto* r = RecordAt(*this, cell);
    return r && r->isExecuteCompleted;
}

// With no MultiCellPOI on the cell nothing starts, and neither callback is called from here.
void HiddenBuilding::OnMultiCellExecuteStart(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    if (auto* multi = MultiCellPOI::AtCell(*this, cell)) multi->BaseExecute(brewling, std::move(onUpdate), std::move(onDone));
}

void HiddenBuilding::OnMultiCellExecuteResume(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    if (auto* multi = MultiCellPOI::AtCell(*this, cell)) multi->BaseResumeExecute(brewling, std::move(onUpdate), std::move(onDone));
}

void HiddenBuilding::OnMultiCellExecuteCancel(Cell cell) {
    auto* multi = MultiCellPOI::AtCell(*this, cell);
    if (!multi) return;
    multi->BaseCancelExecute();
    // Set after the base cancel, so the cell ends up ready to be worked again whatever that call
    // did to the flag.
    multi->baseData().isReadyToExecute = true;
}

void HiddenBuilding::CancelExecute() {
    GardenPOI::CancelExecute();
    baseData().isReadyToExecute = true;
}

// Returns a pointer into cellMesh so that callers can empty the slot; do not keep it across
// LoadMesh, which rebuilds the vectors. For a site at (4, 7), cell (5, 9) is slot [1][2]. The
// bounds are those of cellMesh, so before the first LoadMesh the result is null.
Ref<engine::GameObject>* HiddenBuilding::CellVisual(Cell cell) {
    const Cell d = cell - baseData().gridPosition;
    if (d.x < 0 || d.y < 0 || static_cast<std::size_t>(d.x) >= cellMesh.size()) return nullptr;
    auto& column = cellMesh[static_cast<std::size_t>(d.x)];
    if (static_cast<std::size_t>(d.y) >= column.size()) return nullptr;
    return &column[static_cast<std::size_t>(d.y)];
}

HiddenBuilding::ShrubType HiddenBuilding::GetShrubType(engine::Vector2Int gridPosition) {
    const auto& own = baseData();
    const Cell d = gridPosition - own.gridPosition;
    if (d.x < 0 || d.y < 0 || d.x >= own.size.x || d.y >= own.size.y) return ShrubType::TallGrass;
    // In a footprint 2 wide and 3 high, offset (1, 2) gives 1 * 3 + 2 = 5, the last index.
    // LoadMesh has to use the same order.
    const std::size_t k = static_cast<std::size_t>(d.x * own.size.y + d.y);
    return k < data.shrubTypes.size() ? data.shrubTypes[k] : ShrubType::TallGrass;
}

engine::Vector2Int HiddenBuilding::GetSize(const HiddenBuildingData& d) {
    switch (d.hiddenBuildingType) {
    case HiddenBuildingType::Portal: return TemplateSize(LevelAssets::GetPOI(CellType::Portal));
    case HiddenBuildingType::ManaTree: return TemplateSize(LevelAssets::GetPOI(CellType::ManaTree));
    case HiddenBuildingType::Building: return MeshAssets::GetBuildingSize(d.buildingType);
    }
    // Reached when the type holds a value outside the three cases above.
    return {1, 1};
}

// Reads into a local first, so data is replaced in one step at the end. An empty record is not an
// error: it leaves the default building type and no kinds, and LoadMesh then draws them.
void HiddenBuilding::LoadCellData(GardenGrid::CellData& cell) {
    HiddenBuildingData read;
    if (!cell.data.empty() && !engine::FromJson(cell.data, read, "HiddenBuildingData")) {
        engine::Log::Error("HiddenBuilding at (" + std::to_string(cell.gridPosition.x) + ", " +
                           std::to_string(cell.gridPosition.y) +
                           "): the saved record does not read; its kinds are drawn again");
        // Drops whatever a failed read left half filled; the hidden type and the building type go
        // back to their defaults too.
        read = HiddenBuildingData{};
    }
    for (auto& kind : read.shrubTypes) kind = GardenShrub::CheckedKind(kind, cell.gridPosition, "HiddenBuilding");
    data = std::move(read);
}

// Updates the live record as well as returning a copy of it.
GardenGrid::CellData HiddenBuilding::SaveCellData() {
    auto& record = baseData();
    record.data = engine::ToJson(data);
    return record;
}

void HiddenBuilding::LoadMesh() {
    // Must come before cellMesh is reassigned: that drops the references, and the old visuals
    // could no longer be returned to the pool.
    ReturnPoolObjs();
    const auto own = baseData();
    const int w = std::max(own.size.x, 1), h = std::max(own.size.y, 1);
    cellMesh.assign(static_cast<std::size_t>(w), std::vector<Ref<engine::GameObject>>(static_cast<std::size_t>(h)));
    // Kinds sit by cell index, so a cell cleared before the first display, or a
    // short saved list, never shifts the kinds of the others.
    const std::size_t cells = static_cast<std::size_t>(w * h);
    // Remembers which cells have a saved kind, because after the resize below a filler TallGrass
    // looks the same as a saved one. With 4 cells and 3 saved kinds, only index 3 is drawn anew.
    std::vector<bool> drawn(cells, false);
    for (std::size_t k = 0; k < std::min(cells, data.shrubTypes.size()); ++k) drawn[k] = true;
    if (data.shrubTypes.size() < cells) data.shrubTypes.resize(cells, ShrubType::TallGrass);
    auto c = controller();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const std::size_t k = static_cast<std::size_t>(x * h + y);
            const Cell cell = own.gridPosition + Cell(x, y);
            auto* record = RecordAt(*this, cell);
            // A cleared cell takes its blueprint piece and leaves its slot empty; its kind stays
            // in the list only to hold the index.
            if (record && record->isExecuteCompleted) {
                SetBluePrintMesh(cell);
                continue;
            }
            // Only a cell without a saved kind draws one, so a reload keeps the look. The work
            // duration depends on the kind and is set with it; a saved kind leaves the record's
            // duration alone.
            if (!drawn[k]) {
                const ShrubType kinds[] = {ShrubType::TallGrass, ShrubType::Trunk_01, ShrubType::Trunk_02};
                const ShrubType kind = kinds[engine::Random::Range(0, 3)];
                data.shrubTypes[k] = kind;
                if (record && c) record->executeDuration = c->GetShrubExecuteDuration(kind);
            }
            auto visual = GardenPool::GetShrub(data.shrubTypes[k]);
            if (!visual) continue;
            visual->transform()->SetParent(transform(), false);
            visual->transform()->SetPosition(c ? c->grid.GridPosToWorld(cell) : transform()->position());
            cellMesh[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = visual->gameObject();
        }
    // LoadMesh can run again, so the check on cols keeps it from adding a second collider. The box
    // is one grid cell in size, or 2 without a controller, and sits at the site's own position.
    if (w * h > 1 && cols.empty()) {
        auto go = engine::GameObject::Create("Col");
        const int layer = engine::LayerMask::NameToLayer("Garden");
        if (layer >= 0) go->SetLayer(layer);
        go->transform()->SetParent(transform(), false);
        go->transform()->SetPosition(transform()->position());
        auto box = go->AddComponent<engine::BoxCollider>();
        const float size = c ? c->grid.cellSize : 2.0f;
        box->SetSize({size, size, size});
        box->SetIsTrigger(true);
        cols.push_back(box);
    }
}

// Empties each slot as it goes, so a second call, such as OnDestroy after an earlier return,
// cannot hand the same shrub back twice.
void HiddenBuilding::ReturnPoolObjs() {
    for (auto& column : cellMesh)
        for (auto& visual : column) {
            if (!visual) continue;
            if (auto shrub = visual->GetComponent<ShrubObject>()) GardenPool::ReturnShrub(shrub);
            visual = {};
        }
}

// ExecuteDone comes here too, with the origin cell. The reward depends on a visual still being in
// the slot, so a repeated call for a cleared cell pays nothing more.
void HiddenBuilding::OnMultiCellExecuteDone(Cell cell) {
    if (auto* slot = CellVisual(cell); slot && *slot) {
        auto shrub = (*slot)->GetComponent<ShrubObject>();
        // Read before the shrub goes back to the pool; a visual without a ShrubObject falls back
        // to the kind stored for the cell.
        const ShrubType kind = shrub ? shrub->shrubType : GetShrubType(cell);
        if (const auto* row = MeshAssets::GetShrubData(kind)) GiveReward(row->rockReward, row->woodReward);
        if (shrub)
            GardenPool::ReturnShrub(shrub);
        else
            engine::Destroy(*slot);
        *slot = {};
    }
    SetBluePrintMesh(cell);
    auto c = controller();
    const engine::Vector3 at = c ? c->grid.GridPosToWorld(cell) : transform()->position();
    if (destroyFX) {
        if (auto copy = engine::Instantiate(*destroyFX->gameObject(), at, destroyFX->transform()->rotation())) {
            copy->SetActive(true);
            if (auto ps = copy->GetComponent<engine::ParticleSystem>()) ps->Play(true);
        }
    }
    ShowExecuteCompleteIntersitial("Idle_ClearedBush", [] {});

    if (!c) return;
    // One missing or unfinished site is enough to keep the overgrown site in place.
    for (auto& site : GetMultiCells())
        if (!site || !site->baseData().isExecuteCompleted) return;
    // Both values are copied because removing the site may destroy this object; after the removal
    // use only these locals and c.
    const Cell origin = baseData().gridPosition;
    const HiddenBuildingData hidden = data;
    c->RemoveGardenPOI(origin);
    switch (hidden.hiddenBuildingType) {
    case HiddenBuildingType::Portal: c->AddPortalPOI(origin, true); break;
    case HiddenBuildingType::ManaTree: c->AddManaTreePOI(origin, true); break;
    case HiddenBuildingType::Building: c->AddBuildingPOI(origin, hidden.buildingType, true); break;
    }
}

void HiddenBuilding::TapFeedback(const Ref<engine::GameObject>& visual) {
    // The slot of a cleared cell is empty, so a tap there shows nothing.
    if (!visual) return;
    FeedbackManager::Scale(visual, 0.55f, 1.0f);
    FeedbackManager::Flash(visual, FeedbackManager::FlashAnimation::Quick, FeedbackManager::FlashMaterial::Additive,
                           engine::Color(0.25f, 0.25f, 0.25f, 0.5f), 0.3f, true);
}

void HiddenBuilding::WasTapped() {
    if (auto* slot = CellVisual(baseData().gridPosition)) TapFeedback(*slot);
}

void HiddenBuilding::MultiCellWasTapped(Cell cell) {
    if (auto* slot = CellVisual(cell)) TapFeedback(*slot);
}
