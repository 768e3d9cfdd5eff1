#pragma once
// Spans of the wall clock that garden sites wait out: the countdown text, and
// the rule that keeps a wait within one span after the clock was put back.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/WallClock.h"

// Minutes and seconds of the span, two digits each. Hours are not shown and a
// span already past shows its size, as the countdowns always have.
inline std::string RemainingTimeText(engine::TimeSpan span) {
    const std::int64_t t = span.ticks < 0 ? -span.ticks : span.ticks;
    const auto minutes = static_cast<int>((t / engine::TimeSpan::kTicksPerMinute) % 60);
    const auto seconds = static_cast<int>((t / engine::TimeSpan::kTicksPerSecond) % 60);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

// A wait that seems to start in the future, or to end further off than one
// span of `seconds` (the clock was put back), starts again now.
inline void KeepWaitInReach(std::int64_t& startTick, std::int64_t& endTick, double seconds) {
    const auto now = engine::DateTime::Now();
    const auto span = engine::TimeSpan::FromSeconds(seconds);
    if (startTick > now.ticks || endTick - now.ticks > span.ticks) {
        startTick = now.ticks;
        endTick = (now + span).ticks;
    }
}
