/*
 * Answers the static settings accessors from the loaded asset, or from a default-built object when
 * there is none, looking the asset up afresh on each call.
 */
#include "framework/GameSettings.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_DATA_ASSET(GameSettings)

namespace {
const GameSettings& Defaults() {
    // Static, so the references the accessors hand out stay valid after they return.
    static const GameSettings defaults;
    return defaults;
}
const GameSettings& Current() {
    const GameSettings* loaded = GameSettings::Instance();
    return loaded ? *loaded : Defaults();
}
} // namespace

const GameSettings::InGameSettings& GameSettings::InGame() {
    return Current().ingame;
}
const GameSettings::PlayerSettings& GameSettings::Player() {
    return Current().player;
}
const GameSettings::CameraFocusSettings& GameSettings::CameraFocus() {
    return Current().cameraFocus;
}
const GameSettings::SoundSettings& GameSettings::Sound() {
    return Current().sound;
}

std::string GameSettings::TermsOfUseUrl() {
    return Current().termsOfUseUrl;
}

std::string GameSettings::PrivacyPolicyUrl() {
    return Current().privacyPolicyUrl;
}
