/*
 * Offers one ingredient for crystals and carries out the purchase. The popup's static Show finds
 * the popup and hands over to Setup, which activates it and lets IngredientOffer fill the icon,
 * price and button. The button's listener calls Buy, which checks lock state and balance again
 * before changing the player's data.
 */
#include "screens/UI_IngredientPurchase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/PlayerData.h"
#include "framework/SaveCommit.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"
#include "screens/CanvasController.h"

BREW_REGISTER_COMPONENT(UI_IngredientPurchase)

IngredientBase* IngredientOffer::Find(const std::string& ingredientName) {
    engine::GameObject* go = LevelAssets::GetIngredient(ingredientName);
    if (!go) return nullptr;
    return go->GetComponent<IngredientBase>().Get();
}

bool IngredientOffer::Buy(const std::string& ingredientName, const std::function<void()>& onClick) {
    IngredientBase* ingredient = Find(ingredientName);
    if (!ingredient) {
        engine::Log::Error("IngredientPurchase: no ingredient \"" + ingredientName + "\" to buy");
        return false;
    }
    const int price = ingredient->crystalPurchasePrice;
    // Checked at the press, because the balance or lock may have changed since the offer was
    // drawn. The price itself is enough: at a price of 30, a balance of 30 buys and 29 does not.
    if (PlayerData::IsIngredientUnlocked(ingredientName) || PlayerData::ManaCrystals() < price) return false;
    // Lives until the function returns, so the unlock, the payment and whatever onClick changes
    // all fall within its lifetime.
    const SaveCommit commit;
    PlayerData::UnlockIngredient(ingredientName, false, -1);
    PlayerData::SetManaCrystals(PlayerData::ManaCrystals() - price);
    if (onClick) onClick();
    return true;
}

void IngredientOffer::Show(const std::string& ingredientName, const engine::Ref<engine::Image>& image,
                           const engine::Ref<engine::Text>& text, const engine::Ref<engine::Button>& btn,
                           std::function<void()> onClick) {
    IngredientBase* ingredient = Find(ingredientName);
    if (!ingredient) engine::Log::Error("IngredientPurchase: no ingredient \"" + ingredientName + "\" to offer");
    // An unknown ingredient is shown with price 0 and no icon, and its button is disabled, so the
    // 0 never makes it free.
    const int price = ingredient ? ingredient->crystalPurchasePrice : 0;
    if (image) image->sprite = ingredient ? ingredient->icon : nullptr;
    if (btn) {
        btn->SetInteractable(ingredient && !PlayerData::IsIngredientUnlocked(ingredientName) &&
                             PlayerData::ManaCrystals() >= price);
        // The button is reused between offers; an old listener left on it would buy the earlier
        // ingredient as well.
        btn->onClick.RemoveAllListeners();
        // The ingredient shown is the one bought, whatever name the caller gave.
        btn->onClick.AddListener([ingredientName, onClick = std::move(onClick), btn] {
            // The button is checked after Buy because onClick has run by then and may have
            // destroyed it. A refused purchase leaves the button as it was.
            if (Buy(ingredientName, onClick) && btn) btn->SetInteractable(false);
        });
    }
    if (text) text->SetText(PriceText(price));
}

void UI_IngredientPurchase::VisitFields(engine::FieldVisitor& v) {
    UI_Popup::VisitFields(v);
    v("image", image);
    v("text", text);
    v("btn", btn);
    v("ingredientName", ingredientName);
}

void UI_IngredientPurchase::Show(const std::string& n, std::function<void()> onClick, std::function<void()> onCancel) {
    auto popup = CanvasController::GetPopup<UI_IngredientPurchase>();
    if (!popup) {
        engine::Log::Error("UI_IngredientPurchase.Show: no purchase popup in the scene");
        return;
    }
    popup->Setup(n, std::move(onClick), std::move(onCancel));
}

void UI_IngredientPurchase::Setup(const std::string& n, std::function<void()> onClick, std::function<void()> cancel) {
    // Replaced even when null, so an earlier caller's callback cannot run for this offer.
    onCancel = std::move(cancel);
    if (!n.empty()) ingredientName = n;
    gameObject()->SetActive(true);
    IngredientOffer::Show(ingredientName, image, text, btn, std::move(onClick));
}

void UI_IngredientPurchase::Close(std::function<void()> onComplete) {
    // Runs before the base class begins closing, and after a purchase as well as after a plain
    // dismissal.
    if (onCancel) onCancel();
    UI_Popup::Close(std::move(onComplete));
}
