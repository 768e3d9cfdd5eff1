#pragma once
// The ingredient purchase popup: one ingredient offered for crystals, bought
// with its button while it is locked and the balance covers its price.
#include <functional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/UI_ElementBase.h"

class IngredientBase;

// What the popup and its list-row twin share: the icon, the price with its
// crystal, and the buy button's rule.
struct IngredientOffer {
    // The ingredient's behaviour on its catalogue template, or none.
    static IngredientBase* Find(const std::string& ingredientName);
    // Shows the offer for name on the given parts and makes the button buy it.
    static void Show(const std::string& ingredientName, const engine::Ref<engine::Image>& image,
                     const engine::Ref<engine::Text>& text, const engine::Ref<engine::Button>& btn,
                     std::function<void()> onClick);
    // Locked and affordable: unlocks it, takes the price, runs onClick. Otherwise nothing.
    static bool Buy(const std::string& ingredientName, const std::function<void()>& onClick);
    // The price as shown: the number and the crystal.
    static std::string PriceText(int price) { return std::to_string(price) + " <sprite=0>"; }
};

class UI_IngredientPurchase : public UI_Popup {
public:
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Button> btn;
    // The ingredient on offer; kept when a caller gives no name.
    std::string ingredientName;
    // Runs whenever the popup closes.
    std::function<void()> onCancel;

    void VisitFields(engine::FieldVisitor& v) override;

    // Opens the popup of the screen controller with this offer.
    static void Show(const std::string& n, std::function<void()> onClick, std::function<void()> onCancel);
    void Setup(const std::string& n, std::function<void()> onClick, std::function<void()> onCancel);
    void Close() override { Close(nullptr); }
    void Close(std::function<void()> onComplete) override;
};
