/*
 * Sells one garden building at a time through static state: TryPurchaseBuilding stores the
 * building and both callbacks, then opens the popup, whose OnEnable looks up the price. Buying
 * takes rock and wood from the current garden's inventory before onConfirm runs; cancelling runs
 * onCancel and takes nothing.
 */
#include "screens/UI_PurchaseBuilding.h"

#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/SaveCommit.h"
#include "garden/GardenController.h"
#include "garden/sites/BuildingMesh.h"
#include "level/MeshAssets.h"
#include "screens/CanvasController.h"

BREW_REGISTER_COMPONENT(UI_PurchaseBuilding)

namespace {
// Null when no building is set or the catalogue has no row for its type, so callers must check
// before reading a cost.
const MeshAssets::BuildingMesh* RowOfBuilding() {
    auto b = UI_PurchaseBuilding::building;
    return b ? MeshAssets::GetBuildingData(b->buildingType) : nullptr;
}
} // namespace

void UI_PurchaseBuilding::VisitFields(engine::FieldVisitor& v) {
    UI_Popup::VisitFields(v);
    v("rockPrice", rockPrice);
    v("woodPrice", woodPrice);
}

void UI_PurchaseBuilding::TryPurchaseBuilding(const engine::Ref<BuildingMesh>& b, std::function<void()> confirm,
                                              std::function<void()> cancel) {
    // Filled before Open, because OnEnable reads building to show the price.
    onCancel = std::move(cancel);
    onConfirm = std::move(confirm);
    building = b;
    CanvasController::Open(CanvasController::Popups::PurchaseBuilding);
}

void UI_PurchaseBuilding::Awake() {
    UI_Popup::Awake();
    RegisterMessage("ClickedPurchase", std::function<void()>([this] { ClickedPurchase(); }));
    RegisterMessage("ClickedCancel", std::function<void()>([this] { ClickedCancel(); }));
}

void UI_PurchaseBuilding::OnEnable() {
    UI_Popup::OnEnable();
    const auto* row = RowOfBuilding();
    // A missing row is logged and shown as a price of 0, but ClickedPurchase still refuses it.
    if (!row) engine::Log::Error("UI_PurchaseBuilding: no building, or no catalogue row for it");
    if (rockPrice) rockPrice->SetText(std::to_string(row ? row->rockCost : 0));
    if (woodPrice) woodPrice->SetText(std::to_string(row ? row->woodCost : 0));
}

void UI_PurchaseBuilding::ClickedPurchase() {
    // Lives until the method returns, so it spans both payments, the callback and the close.
    const SaveCommit commit;
    const auto* row = RowOfBuilding();
    auto garden = GardenController::Current();
    // Both stocks are checked before either is touched, so a shortage of wood never costs rock. An
    // exact match is enough: 5 rocks pay a cost of 5 and leave 0.
    if (row && garden && garden->grid.inventory.rocks() >= row->rockCost &&
        garden->grid.inventory.wood() >= row->woodCost) {
        garden->grid.inventory.rocks(garden->grid.inventory.rocks() - row->rockCost);
        garden->grid.inventory.wood(garden->grid.inventory.wood() - row->woodCost);
        if (onConfirm) onConfirm();
    } else {
        engine::Log::Info("Cant afford");
    }
    Close();
}

void UI_PurchaseBuilding::ClickedCancel() {
    if (onCancel) onCancel();
    Close();
}
