/*
 * Checks haptic requests, writes them to the log and keeps them in a bounded history. Taps and
 * vibrations are built into a HapticEvent and go through Record, which logs, stores and then
 * forwards to the attached output. Refused requests stop before Record, so they leave a warning
 * but no history entry and no output call. History and output share one lazily made state; a world
 * reset clears the history and leaves the output attached.
 */
#include "engine/platform/Haptics.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// On reaching the cap the oldest half goes in one erase: the 4097th event drops 2048 and leaves
// 2049, so the shifting cost is not paid per event.
constexpr std::size_t kMaxHistory = 4096;

struct State {
    std::vector<HapticEvent> history;
    Haptics::Output output;
};

State& S() {
    static State s;
    // The record belongs to one run of the world: a reset (every test starts
    // with one) starts it afresh.
    static const bool listening =
        (World::Get().onReset.AddListener([] { s.history.clear(); }), true);
    (void)listening;
    return s;
}

void Record(HapticEvent e, const std::string& line) {
    State& s = S();
    Log::Info(line);
    if (s.history.size() >= kMaxHistory)
        s.history.erase(s.history.begin(), s.history.begin() + kMaxHistory / 2);
    s.history.push_back(e);
    // The output gets a reference into the history, which the next record or clear may invalidate;
    // a backend that needs the event longer must copy it.
    if (s.output) s.output(s.history.back());
}

} // namespace

const char* Haptics::TypeName(HapticType type) {
    switch (type) {
    case HapticType::Selection:
        return "selection";
    case HapticType::Success:
        return "success";
    case HapticType::Failure:
        return "failure";
    case HapticType::LightImpact:
        return "light impact";
    case HapticType::MediumImpact:
        return "medium impact";
    }
    return "?";
}

void Haptics::Tap(HapticType type, bool force) {
    HapticEvent e;
    e.kind = HapticEvent::Kind::Tap;
    e.tap = type;
    e.force = force;
    Record(e, std::string("Haptic: ") + TypeName(type) + (force ? " (forced)" : ""));
}

void Haptics::Vibrate(std::int64_t milliseconds) {
    if (milliseconds < 0) {
        Log::Warning("Haptic: vibration of " + std::to_string(milliseconds) + " ms refused");
        return;
    }
    HapticEvent e;
    e.kind = HapticEvent::Kind::Vibrate;
    e.milliseconds = milliseconds;
    Record(e, "Haptic: vibrate " + std::to_string(milliseconds) + " ms");
}

void Haptics::Vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
    // The cast keeps the comparison signed; against an unsigned size, -1 would become huge. Three
    // entries allow -1 to 2, an empty pattern only -1.
    bool ok = repeat >= -1 && repeat < static_cast<int>(pattern.size());
    std::string text;
    for (std::int64_t ms : pattern) {
        // The loop runs on after a bad duration so the warning shows the whole pattern.
        ok = ok && ms >= 0;
        text += (text.empty() ? "" : ",") + std::to_string(ms);
    }
    if (!ok) {
        Log::Warning("Haptic: vibration pattern [" + text + "] with repeat " + std::to_string(repeat) +
                     " refused");
        return;
    }
    HapticEvent e;
    e.kind = HapticEvent::Kind::Pattern;
    e.pattern = pattern;
    e.repeat = repeat;
    Record(e, "Haptic: vibrate pattern [" + text + "] repeat " + std::to_string(repeat));
}

void Haptics::DefaultVibration() {
    HapticEvent e;
    e.kind = HapticEvent::Kind::DefaultVibration;
    Record(e, "Haptic: default vibration");
}

const std::vector<HapticEvent>& Haptics::history() {
    return S().history;
}
void Haptics::ClearHistory() {
    S().history.clear();
}
void Haptics::SetOutput(Output output) {
    S().output = std::move(output);
}

} // namespace engine
