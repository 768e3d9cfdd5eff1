/*
 * Keeps a panel in step with what a tap on its mana tree would do now. SetWorldPosition binds the
 * tree, writes the price and places the panel; Update then refreshes the time left and the
 * buttons. Button choice and greying come from a fresh OfferForTap on each update, while the price
 * text is written only in SetWorldPosition.
 */
#include "garden/sites/UpgradeObject.h"

#include <string>

#include "engine/serial/TypeRegistry.h"
#include "garden/GardenController.h"
#include "garden/RemainingTime.h"
#include "garden/sites/GardenManaTree.h"
#include "garden/GardenPanelInView.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"

BREW_REGISTER_COMPONENT(UpgradeObject)

void UpgradeObject::VisitFields(engine::FieldVisitor& v) {
    v("target", target);
    v("title", title);
    v("buyButton", buyButton);
    v("buyButtonPivot", buyButtonPivot);
    v("rvButtonPivot", rvButtonPivot);
    v("disabledCol", disabledCol);
    v("buyText", buyText);
}

void UpgradeObject::SetWorldPosition(engine::Vector3 position, GardenPOI& p, const std::string& text) {
    // Null when the site is not a mana tree; IsFullyUpgraded then answers true and both buttons
    // stay hidden.
    mt = engine::Ref<GardenManaTree>(dynamic_cast<GardenManaTree*>(&p));
    showBuyBtn = !IsFullyUpgraded();
    if (showBuyBtn && mt) {
        // The price a tap pays, as the tree offers it.
        const TapOffer offer = mt->OfferForTap();
        // Any other action leaves the earlier costs as they were; UpdateButtonState hides the
        // buttons in that case.
        if (offer.action == TapOffer::Action::Upgrade) {
            rockCost = offer.rock;
            woodCost = offer.wood;
        }
        if (buyButton) buyText = buyButton->GetComponentInChildren<engine::Text>(true);
        if (buyText)
            buyText->SetText("<sprite=0>" + std::to_string(woodCost) + " <sprite=1>" + std::to_string(rockCost));
    }
    poi = engine::Ref<GardenPOI>(&p);
    if (title) title->SetText(text);
    PlacePanel(*gameObject(), position + engine::Vector3(0, 2, 0));
    UpdateButtonState();
}

void UpgradeObject::Update() {
    // Replaces the text given to SetWorldPosition as soon as a tree is bound.
    if (title && mt) title->SetText(RemainingTimeText(mt->data.remainingProcessTime()));
    UpdateButtonState();
}

bool UpgradeObject::IsFullyUpgraded() const { return !mt || mt->IsFullyUpgraded(); }

bool UpgradeObject::CheckIfCanAfford() const {
    if (!mt) return false;
    const TapOffer offer = mt->OfferForTap();
    return offer.action == TapOffer::Action::Upgrade && offer.affordable;
}

void UpgradeObject::UpdateButtonState() {
    // What a tap on the tree would do now decides the buttons: the price, the
    // greyed price, or the video.
    const TapOffer offer = mt ? mt->OfferForTap() : TapOffer{};
    showBuyBtn = !IsFullyUpgraded() && offer.action == TapOffer::Action::Upgrade;
    if (!showBuyBtn) {
        if (buyButtonPivot) buyButtonPivot->SetActive(false);
        if (rvButtonPivot) rvButtonPivot->SetActive(false);
        return;
    }
    if (offer.video) ShowRVUpgrade();
    else ShowPurchaseUpgrade();
    // With the default disabledCol, an offer that cannot be afforded gives an alpha of 0.5, which
    // the button and the price text both take.
    const engine::Color c = offer.affordable ? engine::Color(1, 1, 1, 1) : disabledCol;
    if (buyButton) buyButton->color = c;
    // The price keeps its own colour on the white button, and greys with it.
    if (buyText) buyText->color.a = c.a;
}

void UpgradeObject::ShowPurchaseUpgrade() {
    if (buyButtonPivot) buyButtonPivot->SetActive(true);
    if (rvButtonPivot) rvButtonPivot->SetActive(false);
}

// The funnel has the last word: with its flag off, a video offer shows as the buy button, greyed
// if the stock falls short.
void UpgradeObject::ShowRVUpgrade() {
    if (!LevelAssets::CurrentFunnel().upgradeManatreeWithRV) {
        ShowPurchaseUpgrade();
        return;
    }
    if (rvButtonPivot) rvButtonPivot->SetActive(true);
    if (buyButtonPivot) buyButtonPivot->SetActive(false);
}
