#include "screens/UI_RateUs.h"

#include <utility>

#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/TimeScaleHold.h"

BREW_REGISTER_COMPONENT(UI_RateUs)

void UI_RateUs::VisitFields(engine::FieldVisitor& v) {
    UI_Popup::VisitFields(v);
    v("havingFunUI", havingFunUI);
    v("thankYouUI", thankYouUI);
}

void UI_RateUs::Awake() {
    UI_Popup::Awake();
    // Buttons of the scene templates call these by name.
    RegisterMessage("ClickedRateUd", std::function<void()>([this] { ClickedRateUd(); }));
    RegisterMessage("ClickedContinue", std::function<void()>([this] { ClickedContinue(); }));
    RegisterMessage("NoThanks", std::function<void()>([this] { NoThanks(); }));
}

void UI_RateUs::OnEnable() {
    // The freeze is a hold of its own: an advert ending meanwhile must not
    // restart the game under the popup, nor the popup end an advert's freeze.
    ReleaseTime();
    timeHold = TimeScaleHold::Begin("RateUs");
    if (havingFunUI) havingFunUI->SetActive(true);
    if (thankYouUI) thankYouUI->SetActive(false);
}

void UI_RateUs::OnDisable() {
    ReleaseTime();
    UI_Popup::OnDisable();
}

void UI_RateUs::ReleaseTime() {
    TimeScaleHold::End(std::exchange(timeHold, 0));
}

void UI_RateUs::ClickedRateUd() {
    GameManager::ShowRatingPrompt();
    if (havingFunUI) havingFunUI->SetActive(false);
    if (thankYouUI) thankYouUI->SetActive(true);
    PlayerData::SetDidRate(true);
}

void UI_RateUs::ClickedContinue() {
    ReleaseTime();
    Close();
}

void UI_RateUs::NoThanks() {
    engine::Ref<UI_RateUs> self(this);
    const int hold = timeHold;
    GameManager::ShowInterstitial("RateUs", [self, hold] {
        // Only the hold taken for the showing that asked for the advert; if
        // the popup went and came back meanwhile, that showing's hold is its own.
        TimeScaleHold::End(hold);
        if (!self) return;
        if (self->timeHold == hold) self->timeHold = 0;
        // Gone already (hidden by another popup): closing now would hide that one.
        if (self->gameObject()->activeInHierarchy()) self->Close();
    });
}
