// Any text read as an input script: never a crash, and what comes out stays
// inside the script bounds whatever the numbers in it say.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/WallClock.h"
#include "engine/input/InputScript.h"
#include "fuzz/FuzzRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::InputScript script = engine::ParseInputScript(text, "fuzz.txt");
    if (script.events.size() > engine::kMaxScriptEvents) std::abort();
    for (const auto& e : script.events) {
        // A drag's release lands at most its frame count plus one after its start.
        if (e.frame < 0 || e.frame > engine::kMaxScriptFrame + engine::kMaxDragFrames + 1) std::abort();
        if (!std::isfinite(e.seconds) || e.seconds < 0 || e.seconds > engine::kMaxScriptSeconds) std::abort();
        if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) std::abort();
        if (std::fabs(e.position.x) > engine::kMaxScriptCoordinate ||
            std::fabs(e.position.y) > engine::kMaxScriptCoordinate)
            std::abort();
        if (e.button < 0 || e.button > 2) std::abort();
        if (e.action == engine::ScriptAction::ClockAdvance &&
            (e.clockTicks < 0 ||
             e.clockTicks > engine::TimeSpan::FromSeconds(engine::kMaxClockStepSeconds).ticks))
            std::abort();
        // A set clock is a real date the clock can print and read back.
        if (e.action == engine::ScriptAction::ClockSet) {
            const auto when = engine::DateTime::FromTicks(e.clockTicks);
            if (engine::DateTime::Parse(when.ToString()) != when) std::abort();
        }
        if (e.action == engine::ScriptAction::Screenshot) {
            if (e.text.empty()) std::abort();
            for (unsigned char c : e.text)
                if (c < 0x20 || c == 0x7f) std::abort();
        }
    }
    return 0;
}
