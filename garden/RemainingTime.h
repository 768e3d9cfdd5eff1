#pragma once
// How the garden shows a span left on the wall clock: minutes and seconds of
// the span, two digits each. Hours are not shown and a span already past
// shows its size, as the countdowns always have.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/WallClock.h"

inline std::string RemainingTimeText(engine::TimeSpan span) {
    const std::int64_t t = span.ticks < 0 ? -span.ticks : span.ticks;
    const auto minutes = static_cast<int>((t / engine::TimeSpan::kTicksPerMinute) % 60);
    const auto seconds = static_cast<int>((t / engine::TimeSpan::kTicksPerSecond) % 60);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}
