/*
 * Keeps the local wall clock as 100 ns ticks and converts ticks to and from calendar fields and
 * text. DateTime::Now takes a set local time first; failing that it takes a UTC instant, set or
 * read from the system, and adds an offset, either the kept one or the zone's at that instant.
 * Calendar work goes through a day count relative to 1970: FromDate builds ticks from it, and
 * Split takes ticks apart for the getters and ToString. The WallClock settings are file-level
 * variables, so a change holds for the whole process until another call replaces it.
 */
#include "engine/core/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {
// Ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000LL;
// Local ticks, which Now returns as they are, with no offset added. While set, they win over
// universalTicks.
std::optional<std::int64_t> overrideTicks;
std::optional<std::int64_t> universalTicks; // the system clock's stand-in, in UTC ticks since 0001
// Seconds to add to UTC; empty means the zone is asked each time. UseSystemClock leaves this value
// alone.
std::optional<int> keptOffset;
double carriedTicks = 0; // the fraction of a tick AdvanceSeconds has not added yet

// Days since 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's method).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years: -1 gives era -1, not
    // 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 here. April 1 gives (153 * 1 + 2) / 5 + 1 - 1 = 31, the length of March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years; 719468 moves day 0 from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The reverse of DaysFromCivil, with the same eras and years that begin in March.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days counted so far, so that dividing by 365 gives the year within the
    // era, 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Months 10 and 11 of the shifted year are January and February, which belong to the next
    // calendar year; the line below adds it.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Rounds down where plain division rounds toward zero: one tick before 1970 falls in day -1, not
// day 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
} // namespace

// The fields are not range-checked: hour 24 gives midnight of the next day. Parse checks its
// fields before calling this.
DateTime DateTime::FromDate(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    std::int64_t t = kUnixEpochTicks + days * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
                     minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond;
    return {t};
}

namespace {
std::int64_t UniversalNowTicks() {
    if (universalTicks) return *universalTicks;
    using namespace std::chrono;
    const auto now = system_clock::now();
    // The system time is cut to microseconds, each of them 10 ticks.
    return kUnixEpochTicks + duration_cast<microseconds>(now.time_since_epoch()).count() * 10;
}

int ZoneOffsetAt(std::int64_t utcTicks) {
    const std::time_t tt = static_cast<std::time_t>(FloorDiv(utcTicks - kUnixEpochTicks, TimeSpan::kTicksPerSecond));
    std::tm local{};
    localtime_r(&tt, &local);
    // The offset in seconds east of UTC, daylight saving included when it applies at that instant.
    return static_cast<int>(local.tm_gmtoff);
}
} // namespace

DateTime DateTime::Now() {
    if (overrideTicks) return {*overrideTicks};
    const std::int64_t utc = UniversalNowTicks();
    const int offset = keptOffset ? *keptOffset : ZoneOffsetAt(utc);
    return {utc + static_cast<std::int64_t>(offset) * TimeSpan::kTicksPerSecond};
}

namespace {
// The day is rounded down, so the remainder is never negative and the hour needs no modulo. One
// tick before 1970 gives day -1 and 23:59:59.
void Split(std::int64_t ticks, int& y, int& mo, int& d, int& h, int& mi, int& s) {
    std::int64_t sinceUnix = ticks - kUnixEpochTicks;
    std::int64_t days = FloorDiv(sinceUnix, TimeSpan::kTicksPerDay);
    std::int64_t rem = sinceUnix - days * TimeSpan::kTicksPerDay;
    CivilFromDays(days, y, mo, d);
    h = static_cast<int>(rem / TimeSpan::kTicksPerHour);
    mi = static_cast<int>(rem / TimeSpan::kTicksPerMinute % 60);
    s = static_cast<int>(rem / TimeSpan::kTicksPerSecond % 60);
}
} // namespace

// Each getter splits the whole tick value again and returns one of the fields.
#define BREW_DATE_PART(fn, var)                                                                                  \
    int DateTime::fn() const {                                                                                   \
        int y, mo, d, h, mi, s;                                                                                  \
        Split(ticks, y, mo, d, h, mi, s);                                                                        \
        return var;                                                                                              \
    }
BREW_DATE_PART(Year, y)
BREW_DATE_PART(Month, mo)
BREW_DATE_PART(Day, d)
BREW_DATE_PART(Hour, h)
BREW_DATE_PART(Minute, mi)
BREW_DATE_PART(Second, s)
#undef BREW_DATE_PART

std::string DateTime::ToString() const {
    int y, mo, d, h, mi, s;
    // Parts of a second are dropped, so parsing the text again gives the ticks of the whole
    // second.
    Split(ticks, y, mo, d, h, mi, s);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

std::optional<DateTime> DateTime::Parse(const std::string& text) {
    // Fixed positions: digits everywhere but the separators.
    static constexpr char kPattern[] = "dddd-dd-dd dd:dd:dd";
    // sizeof counts the closing zero, hence the 1 taken off: exactly 19 characters pass. The fixed
    // positions read below rely on this length.
    if (text.size() != sizeof kPattern - 1) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t digits) {
        int n = 0;
        for (std::size_t i = at; i < at + digits; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const int h = number(11, 2), mi = number(14, 2), s = number(17, 2);
    // The month must be checked before it is used as an index into kDays.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // 2024-02-29 and 2000-02-29 pass; 2023-02-29 and 1900-02-29 do not.
    if (d > kDays[mo - 1] + (mo == 2 && leap)) return std::nullopt;
    return FromDate(y, mo, d, h, mi, s);
}

// A universal instant set earlier stays stored but has no effect while this time is set.
void WallClock::Set(DateTime now) {
    overrideTicks = now.ticks;
    carriedTicks = 0;
}
void WallClock::Advance(TimeSpan span) {
    // Moving the UTC instant, not a local time, lets Now apply the zone's offset at the new
    // instant.
    if (!overrideTicks && universalTicks) {
        *universalTicks += span.ticks;
        return;
    }
    // With nothing set, the clock is first frozen at the present local time and no longer follows
    // the system.
    if (!overrideTicks) overrideTicks = DateTime::Now().ticks;
    *overrideTicks += span.ticks;
}
void WallClock::AdvanceSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return;
    // At 1/60 s a frame is worth 166,666.67 ticks: the first call adds 166,666 and carries 0.67,
    // the second adds 166,667 and carries 0.33.
    const double total = seconds * static_cast<double>(TimeSpan::kTicksPerSecond) + carriedTicks;
    const double whole = std::floor(total);
    carriedTicks = total - whole;
    Advance(TimeSpan::FromTicks(static_cast<std::int64_t>(whole)));
}
void WallClock::UseSystemClock() {
    overrideTicks.reset();
    universalTicks.reset();
    carriedTicks = 0;
}
bool WallClock::isOverridden() { return overrideTicks.has_value() || universalTicks.has_value(); }
void WallClock::SetUniversal(DateTime utc) {
    // A set local time would hide the universal instant from Now.
    overrideTicks.reset();
    universalTicks = utc.ticks;
    carriedTicks = 0;
}
void WallClock::KeepUtcOffset(std::optional<int> seconds) { keptOffset = seconds; }
std::optional<int> WallClock::keptUtcOffset() { return keptOffset; }
// Ignores both a set local time and the kept offset.
int WallClock::ZoneUtcOffset() { return ZoneOffsetAt(UniversalNowTicks()); }

} // namespace engine
