#pragma once
// The settings popup: sound, music and vibration switches, and the links to
// the privacy policy, the terms of use and the publisher's privacy screen.
#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/Image.h"
#include "screens/UI_ElementBase.h"

class UI_Settings : public UI_Popup {
public:
    // The switch icons: white while on, see-through while off.
    engine::Ref<engine::Image> soundToggleAnim;
    engine::Ref<engine::Image> musicToggleAnim;
    engine::Ref<engine::Image> vibrateToggleAnim;
    // The two link buttons; only one of them is shown at a time.
    engine::Ref<engine::GameObject> privacy;
    engine::Ref<engine::GameObject> termsOfUse;

    inline static const engine::Color transparentWhite{1, 1, 1, 0.2f};

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override;

    void ToggleSound();
    void ToggleMusic();
    void ToggleVibrate();
    void ClickedPrivacyPolicy();
    void ClickedTermsOfUse();
    void ClickedPrivacySettings();
    void ClickedRateUs() {}
    void ClickedAppsLikeThis() {}
    void ClickedRestorePurchase() {}

    // Each icon may be empty; an empty one is skipped.
    static void SetToggles(const engine::Ref<engine::Image>& sound, const engine::Ref<engine::Image>& music,
                           const engine::Ref<engine::Image>& vibrate);
    static void ToggledSound(const engine::Ref<engine::Image>& sound);
    static void ToggledMusic(const engine::Ref<engine::Image>& music);
    static void ToggledVibrate(const engine::Ref<engine::Image>& vibrate);
    // The publisher's privacy screen only means something while consent applies.
    static bool ShowPrivacySettings();
};
