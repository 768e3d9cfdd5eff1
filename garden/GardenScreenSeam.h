#pragma once
// What the garden's touch input and camera ask of the garden screen: its
// Brewling card strip, the cards it shows and putting a card back. The garden
// screen fills these in when it comes; until then there is no strip to drop
// a Brewling on and no card to count.
#include <functional>

#include "engine/ui/RectTransform.h"

struct GardenScreenSeam {
    // The card strip's rectangle, or none.
    inline static std::function<engine::Ref<engine::RectTransform>()> cardStrip;
    // Shows or hides the card strip.
    inline static std::function<void(bool active)> setCardStripActive;
    // Adds a card for every saved Brewling that is not in the garden.
    inline static std::function<void()> addMissingBrewlings;
    inline static std::function<int()> brewlingCardCount;

    static engine::Ref<engine::RectTransform> CardStrip() { return cardStrip ? cardStrip() : engine::Ref<engine::RectTransform>{}; }
    static void SetCardStripActive(bool active) {
        if (setCardStripActive) setCardStripActive(active);
    }
    static void AddMissingBrewlings() {
        if (addMissingBrewlings) addMissingBrewlings();
    }
    static int BrewlingCardCount() { return brewlingCardCount ? brewlingCardCount() : 0; }
};
