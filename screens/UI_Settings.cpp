/*
 * Connects the settings popup's buttons to the stored preferences and to the publisher's privacy
 * features. Awake registers the handlers by name, and OnEnable redraws the switches and picks the
 * link button to show, so changes made elsewhere appear at the next opening. Each toggle flips the
 * value in PlayerData first and then paints its icon from what is stored. The toggling itself sits
 * in static methods that take the icon as an argument, so it needs no popup instance.
 */
#include "screens/UI_Settings.h"

#include "engine/platform/Publisher.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameSettings.h"
#include "framework/PlayerData.h"
#include "framework/SoundManager.h"
#include "screens/ButtonBase.h"

BREW_REGISTER_COMPONENT(UI_Settings)

namespace {
// An empty icon is skipped, which lets the toggles change a preference even when there is no icon
// to paint.
void Recolour(const engine::Ref<engine::Image>& icon, bool on) {
    if (!icon) return;
    icon->color = on ? engine::Color{1, 1, 1, 1} : UI_Settings::transparentWhite;
    // What the icon holds (its tick) shows only while on: a dimmed tick still
    // reads as "on", so off is an empty box.
    engine::Transform* box = icon->transform().Get();
    // Switches direct children only; the box itself stays active and is merely tinted, so it
    // remains visible while off.
    for (int i = 0; i < box->childCount(); ++i)
        box->GetChildPtr(i)->owner()->SetActive(on);
}
} // namespace

void UI_Settings::VisitFields(engine::FieldVisitor& v) {
    UI_Popup::VisitFields(v);
    v("soundToggleAnim", soundToggleAnim);
    v("musicToggleAnim", musicToggleAnim);
    v("vibrateToggleAnim", vibrateToggleAnim);
    v("privacy", privacy);
    v("termsOfUse", termsOfUse);
}

void UI_Settings::Awake() {
    UI_Popup::Awake();
    // Buttons of the scene templates call these by name.
    RegisterMessage("ToggleSound", std::function<void()>([this] { ToggleSound(); }));
    RegisterMessage("ToggleMusic", std::function<void()>([this] { ToggleMusic(); }));
    RegisterMessage("ToggleVibrate", std::function<void()>([this] { ToggleVibrate(); }));
    RegisterMessage("ClickedPrivacyPolicy", std::function<void()>([this] { ClickedPrivacyPolicy(); }));
    RegisterMessage("ClickedTermsOfUse", std::function<void()>([this] { ClickedTermsOfUse(); }));
    RegisterMessage("ClickedPrivacySettings", std::function<void()>([this] { ClickedPrivacySettings(); }));
    RegisterMessage("ClickedRateUs", std::function<void()>([this] { ClickedRateUs(); }));
    RegisterMessage("ClickedAppsLikeThis", std::function<void()>([this] { ClickedAppsLikeThis(); }));
    RegisterMessage("ClickedRestorePurchase", std::function<void()>([this] { ClickedRestorePurchase(); }));
}

void UI_Settings::OnEnable() {
    UI_Popup::OnEnable();
    // Preferences may have changed while the popup was hidden, so the icons are repainted at each
    // opening.
    SetToggles(soundToggleAnim, musicToggleAnim, vibrateToggleAnim);
    // One answer drives both buttons with opposite values, which keeps them from showing together:
    // privacy while consent applies, the terms of use otherwise.
    const bool consentApplies = ShowPrivacySettings();
    if (privacy) privacy->SetActive(consentApplies);
    if (termsOfUse) termsOfUse->SetActive(!consentApplies);
}

void UI_Settings::ToggleSound() {
    ToggledSound(soundToggleAnim);
}
void UI_Settings::ToggleMusic() {
    ToggledMusic(musicToggleAnim);
}
void UI_Settings::ToggleVibrate() {
    ToggledVibrate(vibrateToggleAnim);
}

void UI_Settings::ClickedPrivacyPolicy() {
    ButtonUrl::OpenAddress(GameSettings::PrivacyPolicyUrl(), "the privacy policy");
}

void UI_Settings::ClickedTermsOfUse() {
    ButtonUrl::OpenAddress(GameSettings::TermsOfUseUrl(), "the terms of use");
}

void UI_Settings::ClickedPrivacySettings() {
    engine::Publisher::Get().ShowPrivacySettings();
}

void UI_Settings::SetToggles(const engine::Ref<engine::Image>& sound, const engine::Ref<engine::Image>& music,
                             const engine::Ref<engine::Image>& vibrate) {
    Recolour(sound, PlayerData::SoundEnabled());
    Recolour(music, PlayerData::MusicEnabled());
    Recolour(vibrate, PlayerData::VibrateEnabled());
}

// The icon is painted from a fresh read rather than from the negated value, so it shows what
// PlayerData actually holds.
void UI_Settings::ToggledSound(const engine::Ref<engine::Image>& sound) {
    PlayerData::SetSoundEnabled(!PlayerData::SoundEnabled());
    Recolour(sound, PlayerData::SoundEnabled());
}

// Unlike the other two switches, this one also acts on playback at once: turning it on starts the
// main track, turning it off stops the music.
void UI_Settings::ToggledMusic(const engine::Ref<engine::Image>& music) {
    PlayerData::SetMusicEnabled(!PlayerData::MusicEnabled());
    // Read after the preference is set, so playback and icon follow the same stored value.
    const bool on = PlayerData::MusicEnabled();
    if (on)
        SoundManager::PlayMusic(MusicNames::MainTrack);
    else
        SoundManager::StopMusic();
    Recolour(music, on);
}

void UI_Settings::ToggledVibrate(const engine::Ref<engine::Image>& vibrate) {
    PlayerData::SetVibrateEnabled(!PlayerData::VibrateEnabled());
    Recolour(vibrate, PlayerData::VibrateEnabled());
}

// Granted and denied both count, since either is an answer the player may want to change; any
// other consent state gives false and hides the privacy button.
bool UI_Settings::ShowPrivacySettings() {
    const int state = engine::Publisher::Get().consentState();
    return state == engine::Publisher::ConsentGranted || state == engine::Publisher::ConsentDenied;
}
