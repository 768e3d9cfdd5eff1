/*
 * Fills one row from its ingredient name and leaves image, text, button and click handling to
 * IngredientOffer::Show.
 */
#include "screens/PurchasableIngredientElement.h"

#include "engine/core/GameObject.h"
#include "engine/serial/TypeRegistry.h"
#include "screens/UI_IngredientPurchase.h"

BREW_REGISTER_COMPONENT(PurchasableIngredientElement)

void PurchasableIngredientElement::VisitFields(engine::FieldVisitor& v) {
    v("image", image);
    v("text", text);
    v("btn", btn);
    v("ingredientName", ingredientName);
}

void PurchasableIngredientElement::Setup(const std::string& n, std::function<void()> onClick) {
    // An empty name keeps the current one, so a name loaded with the fields still applies.
    if (!n.empty()) ingredientName = n;
    gameObject()->SetActive(true);
    IngredientOffer::Show(ingredientName, image, text, btn, std::move(onClick));
}
