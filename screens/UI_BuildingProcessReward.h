#pragma once
// The building reward popup: the ingredient a building's claim unlocked,
// standing still in the popup with the badge of its rarity.
#include <string>

#include "engine/core/GameObject.h"
#include "screens/UI_ElementBase.h"

class IngredientBase;

class UI_BuildingProcessReward : public UI_Popup {
public:
    engine::Ref<engine::Transform> ingredientPivot;
    // Children 0 to 3: the badges of Common, Rare, Epic and Mythical.
    engine::Ref<engine::GameObject> rarity;
    std::string unlockedIngredient;
    engine::Ref<IngredientBase> ingredient;
    // The copy on show, owned by the popup.
    engine::Ref<IngredientBase> currenRewardIngredient;

    // Opens the popup with that ingredient.
    static void Show(const std::string& ingrName);

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Claim() { Close(); }

private:
    // The whole copy, which the popup owns whatever components it carries.
    engine::Ref<engine::GameObject> copyObject;
};
