#pragma once
// The building purchase popup: the building's price in rock and wood, a
// confirm that pays it and a cancel.
#include <functional>

#include "engine/ui/Text.h"
#include "screens/UI_ElementBase.h"

class BuildingMesh;

class UI_PurchaseBuilding : public UI_Popup {
public:
    inline static engine::Ref<BuildingMesh> building;
    inline static std::function<void()> onConfirm;
    inline static std::function<void()> onCancel;
    engine::Ref<engine::Text> rockPrice;
    engine::Ref<engine::Text> woodPrice;

    // Opens the popup for that building; confirm runs only once the price is paid.
    static void TryPurchaseBuilding(const engine::Ref<BuildingMesh>& b, std::function<void()> confirm,
                                    std::function<void()> cancel);

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void ClickedPurchase();
    void ClickedCancel();
};
