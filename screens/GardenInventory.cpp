/*
 * Listens for stock changes while enabled and rewrites both counts in one text.
 */
#include "screens/GardenInventory.h"

#include <string>

#include "engine/serial/TypeRegistry.h"
#include "garden/GardenController.h"
#include "garden/GardenGrid.h"

BREW_REGISTER_COMPONENT(GardenInventory)

void GardenInventory::VisitFields(engine::FieldVisitor& v) { v("text", text); }

void GardenInventory::OnEnable() {
    if (!subscribed) {
        // The listener holds a checked reference, so an event arriving after this component is
        // gone does nothing.
        engine::Ref<GardenInventory> self(this);
        handle = GardenGrid::Inventory::onInventoryUpdated.AddListener([self] {
            if (self) self->UpdateText();
        });
        subscribed = true;
    }
    // Changes made while disabled were not heard, so the text is refreshed at once.
    UpdateText();
}

// The flag keeps removal and adding paired, one listener at most.
void GardenInventory::OnDisable() {
    if (subscribed) GardenGrid::Inventory::onInventoryUpdated.RemoveListener(handle);
    subscribed = false;
}

void GardenInventory::UpdateText() {
    if (!text) return;
    auto garden = GardenController::Current();
    // Without a current garden both counts show 0.
    const int rocks = garden ? garden->grid.inventory.rocks() : 0;
    const int wood = garden ? garden->grid.inventory.wood() : 0;
    text->SetText(std::to_string(rocks) + "<sprite=6>\n" + std::to_string(wood) + "<sprite=2>");
}
