#pragma once
// The ingredients overview popup: one row per ingredient that can be won,
// in catalogue order, each showing whether the player has it.
#include <string>
#include <vector>

#include "screens/IngredientsOverviewElement.h"
#include "screens/UI_ElementBase.h"

class UI_IngredientsOverview : public UI_Popup {
public:
    engine::Ref<IngredientsOverviewElement> elementTemplate;
    std::vector<engine::Ref<IngredientsOverviewElement>> overviewElements;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnClick(const std::string& ingrName) { (void)ingrName; }
};
