#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// A span of time in ticks of 100 ns.
struct TimeSpan {
    std::int64_t ticks = 0;
    static constexpr std::int64_t kTicksPerMillisecond = 10'000;
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = kTicksPerSecond * 60;
    static constexpr std::int64_t kTicksPerHour = kTicksPerMinute * 60;
    static constexpr std::int64_t kTicksPerDay = kTicksPerHour * 24;

    static TimeSpan FromTicks(std::int64_t t) { return {t}; }
    static TimeSpan FromMilliseconds(double ms) { return {static_cast<std::int64_t>(ms * kTicksPerMillisecond)}; }
    static TimeSpan FromSeconds(double s) { return {static_cast<std::int64_t>(s * kTicksPerSecond)}; }
    // Whole milliseconds, halves away from zero; NaN gives zero and spans past
    // about 3,000 years saturate, so a date plus the span cannot overflow.
    static TimeSpan FromSecondsRoundedToMilliseconds(double s) {
        if (!(s == s)) return {};
        constexpr double kMaxMs = 1.0e14;
        double ms = std::round(s * 1000.0);
        ms = ms > kMaxMs ? kMaxMs : (ms < -kMaxMs ? -kMaxMs : ms);
        return {static_cast<std::int64_t>(ms) * kTicksPerMillisecond};
    }
    static TimeSpan FromMinutes(double m) { return {static_cast<std::int64_t>(m * kTicksPerMinute)}; }
    static TimeSpan FromHours(double h) { return {static_cast<std::int64_t>(h * kTicksPerHour)}; }
    static TimeSpan FromDays(double d) { return {static_cast<std::int64_t>(d * kTicksPerDay)}; }
    double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(ticks) / kTicksPerMillisecond; }
    double TotalMinutes() const { return static_cast<double>(ticks) / kTicksPerMinute; }
    double TotalHours() const { return static_cast<double>(ticks) / kTicksPerHour; }
    double TotalDays() const { return static_cast<double>(ticks) / kTicksPerDay; }
    TimeSpan operator+(TimeSpan o) const { return {ticks + o.ticks}; }
    TimeSpan operator-(TimeSpan o) const { return {ticks - o.ticks}; }
    TimeSpan operator-() const { return {-ticks}; }
    auto operator<=>(const TimeSpan&) const = default;
};

// A local date and time as signed 64-bit ticks of 100 ns since 0001-01-01 00:00.
// Wall-clock values are saved as these ticks, so they must never pass through a double.
struct DateTime {
    std::int64_t ticks = 0;

    static DateTime FromTicks(std::int64_t t) { return {t}; }
    static DateTime FromDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // The local wall clock, or the test clock when one is set. Once a kept
    // offset is given (WallClock::KeepUtcOffset), local means that offset
    // rather than the zone's of the moment, so a change of the UTC offset
    // (daylight saving, travel) neither adds nor takes time between two of
    // these ticks.
    static DateTime Now();

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // "2026-12-18 12:00:00"
    std::string ToString() const;
    // The reverse of ToString: exactly "YYYY-MM-DD hh:mm:ss", a real date of
    // the years 0001 to 9999; anything else is empty.
    static std::optional<DateTime> Parse(const std::string& text);

    DateTime operator+(TimeSpan s) const { return {ticks + s.ticks}; }
    DateTime operator-(TimeSpan s) const { return {ticks - s.ticks}; }
    TimeSpan operator-(DateTime o) const { return {ticks - o.ticks}; }
    DateTime AddSeconds(double s) const { return *this + TimeSpan::FromSeconds(s); }
    auto operator<=>(const DateTime&) const = default;
};

// Lets tests and tools set the wall clock instead of reading the system's.
class WallClock {
public:
    static void Set(DateTime now);
    static void Advance(TimeSpan span);
    // Advances a set clock by a frame's seconds, keeping the parts of a tick
    // that one frame's worth drops, so many frames add up exactly.
    static void AdvanceSeconds(double seconds);
    static void UseSystemClock();
    static bool isOverridden();
    // The system clock as it would read at that universal instant, through
    // the zone (TZ) as it would be then (tests of offset changes); Advance
    // moves it on.
    static void SetUniversal(DateTime utc);

    // The offset from UTC, in seconds, that local ticks are kept in from now
    // on; nothing goes back to the zone's offset of each moment.
    static void KeepUtcOffset(std::optional<int> seconds);
    static std::optional<int> keptUtcOffset();
    // The zone's offset from UTC at this moment of the system (or universal
    // test) clock, in seconds.
    static int ZoneUtcOffset();
};

} // namespace engine
