/*
 * Stands for a secondary cell of a site that covers several cells: priority, walkability,
 * occupant, work and taps go to the owning site along with this cell's position. The owner is
 * looked up through the controller from the position in the saved data, then remembered until a
 * record is loaded again.
 */
#include "garden/MultiCellPOI.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"

BREW_REGISTER_COMPONENT(MultiCellPOI)

engine::Ref<GardenPOI> MultiCellPOI::owner() {
    if (_owner) return _owner;
    // A lookup that finds nothing is not remembered, so the next call tries again.
    if (auto c = controller()) _owner = c->GetGardenPOI(data.ownerGridPosition);
    // A secondary cell never owns itself; without an owner it answers as an empty cell would.
    if (_owner.Get() == this) _owner = {};
    return _owner;
}

// Null without a controller, without a site at the cell, or when the site there is of another
// type.
MultiCellPOI* MultiCellPOI::AtCell(GardenPOI& owner, Cell cell) {
    auto c = owner.controller();
    auto site = c ? c->GetGardenPOI(cell) : engine::Ref<GardenPOI>{};
    return site ? dynamic_cast<MultiCellPOI*>(site.Get()) : nullptr;
}

int MultiCellPOI::pritority() {
    auto o = owner();
    return o ? o->MulticellPriority(cell()) : 0;
}

bool MultiCellPOI::isWalkable() {
    auto o = owner();
    return o ? o->IsWalkableMultiCell(cell()) : false;
}

engine::Ref<GardenBrewling> MultiCellPOI::occupant() {
    auto o = owner();
    return o ? o->GetMultiCellOccupant(cell()) : engine::Ref<GardenBrewling>{};
}

void MultiCellPOI::LoadCellData(GardenGrid::CellData& record) {
    MultiCellData read;
    // A failed read may have filled some fields already, so the data goes back to its defaults.
    if (!record.data.empty() && !engine::FromJson(record.data, read, "MultiCellData"))
        read = MultiCellData{};
    data = read;
    // The new record may name another owner.
    _owner = {};
    auto c = controller();
    const float cellSize = c ? c->grid.cellSize : 2.0f;
    // A later load reuses the collider and only sizes it again. With cellSize 2, a record of size
    // 2 by 1 gives a box 4 wide, 2 high and 2 deep.
    if (!col) {
        col = gameObject()->AddComponent<engine::BoxCollider>();
        col->SetIsTrigger(true);
    }
    col->SetSize({cellSize * static_cast<float>(record.size.x), cellSize, cellSize * static_cast<float>(record.size.y)});
    col->SetCenter(centerPosition() - transform()->position());
    const int layer = engine::LayerMask::NameToLayer("Garden");
    // A negative number means no layer has that name; the object then keeps its own.
    if (layer >= 0) gameObject()->SetLayer(layer);
}

// Writes through the reference, so the stored record is updated as well as the returned one.
GardenGrid::CellData MultiCellPOI::SaveCellData() {
    auto& record = baseData();
    record.data = engine::ToJson(data);
    return record;
}

void MultiCellPOI::ResumeExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    if (auto o = owner()) o->OnMultiCellExecuteResume(cell(), brewling, onUpdate, onDone);
}

void MultiCellPOI::Execute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    if (auto o = owner()) o->OnMultiCellExecuteStart(cell(), brewling, onUpdate, onDone);
}

void MultiCellPOI::CancelExecute() {
    if (auto o = owner()) o->OnMultiCellExecuteCancel(cell());
}

void MultiCellPOI::ExecuteDone() {
    if (auto o = owner()) o->OnMultiCellExecuteDone(cell());
}

void MultiCellPOI::WasTapped() {
    if (auto o = owner()) o->MultiCellWasTapped(cell());
}

// Runs the plain work on this cell. Execute would hand the call to the owner again.
void MultiCellPOI::BaseExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    GardenPOI::Execute(brewling, std::move(onUpdate), std::move(onDone));
}

void MultiCellPOI::BaseResumeExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    GardenPOI::ResumeExecute(brewling, std::move(onUpdate), std::move(onDone));
}

void MultiCellPOI::BaseCancelExecute() { GardenPOI::CancelExecute(); }
