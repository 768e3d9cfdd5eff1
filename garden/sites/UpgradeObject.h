#pragma once
// The panel over a ripening mana tree: the time left and the price of the
// next tree level, as a buy button (greyed while the stock falls short) or a
// video button where the funnel allows one.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class GardenPOI;
class GardenManaTree;

class UpgradeObject : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Image> buyButton;
    engine::Ref<engine::GameObject> buyButtonPivot;
    engine::Ref<engine::GameObject> rvButtonPivot;
    engine::Color disabledCol{1, 1, 1, 0.5f};
    int woodCost = 0;
    int rockCost = 0;
    engine::Ref<engine::Text> buyText;
    bool showBuyBtn = false;
    engine::Ref<GardenPOI> poi;
    engine::Ref<GardenManaTree> mt;

    void VisitFields(engine::FieldVisitor& v) override;
    void SetWorldPosition(engine::Vector3 position, GardenPOI& p, const std::string& text);
    void Update() override;
    bool IsFullyUpgraded() const;
    bool CheckIfCanAfford() const;
    void UpdateButtonState();
    void ShowPurchaseUpgrade();
    void ShowRVUpgrade();
};
