#pragma once
// The garden screen's rock and wood counter; it follows every change of the
// garden's stock.
#include "engine/core/Event.h"
#include "engine/ui/Text.h"

class GardenInventory : public engine::Behaviour {
public:
    engine::Ref<engine::Text> text;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdateText();

private:
    engine::Event<>::Handle handle = 0;
    bool subscribed = false;
};
