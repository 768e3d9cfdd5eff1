#pragma once
// The rating popup: asks whether the player has fun, offers the platform's
// rating prompt and thanks them. The game stands still while it is up.
#include "engine/core/GameObject.h"
#include "screens/UI_ElementBase.h"

class UI_RateUs : public UI_Popup {
public:
    // The question page and the thank-you page.
    engine::Ref<engine::GameObject> havingFunUI;
    engine::Ref<engine::GameObject> thankYouUI;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    // Shown straight away (no open animation, count or sound) and freezes the game.
    void OnEnable() override;
    void OnDisable() override;

    void ClickedRateUd();
    void ClickedContinue();
    void NoThanks();

    // Whether this popup's freeze is in force.
    bool holdsTime() const { return timeHold != 0; }

private:
    void ReleaseTime();
    int timeHold = 0;
};
