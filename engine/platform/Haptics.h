#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class HapticType { Selection, Success, Failure, LightImpact, MediumImpact };

// One thing the vibrator was asked to do.
struct HapticEvent {
    enum class Kind { Tap, Vibrate, Pattern, DefaultVibration };
    Kind kind = Kind::Tap;
    HapticType tap = HapticType::Selection; // for taps
    bool force = false;                     // for taps
    std::int64_t milliseconds = 0;          // for Vibrate
    std::vector<std::int64_t> pattern;      // for Pattern: off, on, off, on… in ms
    int repeat = -1;                        // for Pattern: index to repeat from, -1 once
};

// The phone's haptic feedback and vibrator. This build has no motor, so every
// request is logged ("Haptic: ...") and kept, newest last, for tests and the
// debug view. A device backend can be attached as the output.
class Haptics {
public:
    static void Tap(HapticType type, bool force = false);
    static void Selection() { Tap(HapticType::Selection); }
    static void Success() { Tap(HapticType::Success); }
    static void Failure() { Tap(HapticType::Failure); }
    static void LightImpact() { Tap(HapticType::LightImpact); }
    static void MediumImpact() { Tap(HapticType::MediumImpact); }

    // Negative durations, or a repeat index outside the pattern, are refused with a warning.
    static void Vibrate(std::int64_t milliseconds);
    static void Vibrate(const std::vector<std::int64_t>& pattern, int repeat);
    // The system's own default buzz (asking for it also makes the system grant permission).
    static void DefaultVibration();

    // The most recent requests (at most a few thousand are kept).
    static const std::vector<HapticEvent>& history();
    static void ClearHistory();

    using Output = std::function<void(const HapticEvent&)>;
    static void SetOutput(Output output);

    static const char* TypeName(HapticType type);
};

} // namespace engine
