/*
 * Checks the player's vibration setting at the moment of each request, then forwards to the
 * engine's haptics service. SetVibrator has no check of its own because each of its branches ends
 * in WubVibrator::Vibrate, which makes it.
 */
#include "framework/HapticFeedback.h"

#include "framework/PlayerData.h"

void HapticFeedback::Tap(engine::HapticType type) {
    if (!PlayerData::VibrateEnabled()) return;
    engine::Haptics::Tap(type, false);
}

void GameVibration::GetPermission() {
    if (!PlayerData::VibrateEnabled()) return;
    engine::Haptics::DefaultVibration();
}

void GameVibration::SetVibrator(int i) {
    switch (i) {
    case 0:
        WubVibrator::Vibrate(25);
        break;
    case 1:
        WubVibrator::Vibrate(75);
        break;
    case 2:
        WubVibrator::Vibrate(150);
        break;
    default:
        WubVibrator::Vibrate(100);
        break;
    }
}

void WubVibrator::Vibrate(long long milliseconds) {
    if (!PlayerData::VibrateEnabled()) return;
    engine::Haptics::Vibrate(static_cast<std::int64_t>(milliseconds));
}

void WubVibrator::Vibrate(const std::vector<long long>& pattern, int repeat) {
    if (!PlayerData::VibrateEnabled()) return;
    // The engine takes std::int64_t elements, which need not be the same type as long long, so the
    // pattern is copied element by element.
    engine::Haptics::Vibrate(std::vector<std::int64_t>(pattern.begin(), pattern.end()), repeat);
}
