#pragma once
// The world-space tap label over a site: a title with an arrow, or a buy
// button with the building's price, or a video mark.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "garden/sites/GardenBuilding.h"

class ArrowObject : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::GameObject> arrow;
    engine::Ref<engine::GameObject> rvIcon;
    engine::Ref<engine::Text> rvText;
    engine::Ref<engine::Image> buyButton;
    engine::Color disabledCol{1, 1, 1, 0.5f};
    int woodCost = 0;
    int rockCost = 0;
    engine::Ref<engine::Text> buyText;
    bool showBuyBtn = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void SetWorldPosition(engine::Vector3 position, const std::string& text, bool showBuyButton, bool free,
                          GardenBuilding::BuildingType bt, bool greyText);
    void Update() override;
    // Whether the garden's stock pays the price.
    bool CheckIfCanAfford() const;
    void HasRV(bool v);
};
