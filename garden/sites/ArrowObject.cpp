/*
 * Fills in and places the label over a site, then keeps its buy button in step with the garden's
 * stock. SetWorldPosition picks the form of the label and stores the building's price, and Update
 * compares that price with the inventory for as long as the button is shown.
 */
#include "garden/sites/ArrowObject.h"

#include "engine/serial/TypeRegistry.h"
#include "garden/GardenController.h"
#include "garden/GardenPanelInView.h"
#include "level/MeshAssets.h"

BREW_REGISTER_COMPONENT(ArrowObject)

namespace {
// The factor goes into alpha as well, so 0.5 gives a grey that is also half transparent.
engine::Color Scaled(float f) { return {f, f, f, f}; }
} // namespace

void ArrowObject::VisitFields(engine::FieldVisitor& v) {
    v("target", target);
    v("title", title);
    v("arrow", arrow);
    v("rvIcon", rvIcon);
    v("rvText", rvText);
    v("buyButton", buyButton);
    v("disabledCol", disabledCol);
    v("buyText", buyText);
}

void ArrowObject::SetWorldPosition(engine::Vector3 position, const std::string& text, bool showBuyButton, bool free,
                                   GardenBuilding::BuildingType bt, bool greyText) {
    if (rvIcon) rvIcon->SetActive(false);
    if (arrow) arrow->SetActive(!showBuyButton);
    if (buyButton) buyButton->gameObject()->SetActive(showBuyButton);
    showBuyBtn = showBuyButton;
    if (title) {
        title->gameObject()->SetActive(true);
        title->color = greyText ? Scaled(0.75f) : Scaled(1.0f);
    }
    if (free) {
        if (rvIcon) rvIcon->SetActive(true);
        if (title) title->gameObject()->SetActive(false);
    } else if (showBuyButton) {
        if (const auto* row = MeshAssets::GetBuildingData(bt)) {
            rockCost = row->rockCost;
            woodCost = row->woodCost;
        }
        if (buyButton) buyText = buyButton->GetComponentInChildren<engine::Text>(true);
        // The title names the price; the button says what a tap on it does.
        if (buyText) buyText->SetText("BUY");
    }
    if (title) title->SetText(text);
    PlacePanel(*gameObject(), position + engine::Vector3(0, 2, 0));
}

void ArrowObject::Update() {
    // Set by SetWorldPosition; labels without a button skip the inventory check.
    if (!showBuyBtn) return;
    const engine::Color c = CheckIfCanAfford() ? Scaled(1.0f) : disabledCol;
    if (buyButton) buyButton->color = c;
    // The text keeps its own colour on the white button, and greys with it.
    if (buyText) buyText->color.a = c.a;
}

// Both stocks must cover their part of the price, and an equal count is enough: 5 wood pays a
// price of 5. Without a controller the answer is no, so the button greys.
bool ArrowObject::CheckIfCanAfford() const {
    auto c = GardenController::Find();
    if (!c) return false;
    return c->grid.inventory.wood() >= woodCost && c->grid.inventory.rocks() >= rockCost;
}

void ArrowObject::HasRV(bool v) {
    if (rvText) rvText->color = v ? Scaled(1.0f) : Scaled(0.5f);
}
