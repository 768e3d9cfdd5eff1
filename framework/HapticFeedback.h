#pragma once
// The game's haptic taps. Every tap goes through here rather than to the
// haptics service directly, so the player's vibration switch in the settings
// (PlayerData::VibrateEnabled) silences all of them.
#include <vector>

#include "engine/platform/Haptics.h"

class HapticFeedback {
public:
    // Always without the force flag: the system may drop a tap it finds too close to the last.
    static void Tap(engine::HapticType type);
    static void Selection() { Tap(engine::HapticType::Selection); }
    static void Success() { Tap(engine::HapticType::Success); }
    static void Failure() { Tap(engine::HapticType::Failure); }
    static void LightImpact() { Tap(engine::HapticType::LightImpact); }
    static void MediumImpact() { Tap(engine::HapticType::MediumImpact); }
};

// Direct vibrator buzzes of a set length. Nothing in the game asks for them;
// they too stay silent while the player has vibration switched off.
class GameVibration {
public:
    // Makes the system grant vibration (its own default buzz, once).
    static void GetPermission();
    // 25 ms for 0, 75 ms for 1, 150 ms for 2, 100 ms for anything else.
    static void SetVibrator(int i);
};

class WubVibrator {
public:
    static void Vibrate(long long milliseconds);
    static void Vibrate(const std::vector<long long>& pattern, int repeat);
};
