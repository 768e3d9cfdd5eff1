#include "engine/core/WallClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {
// Ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000LL;
std::optional<std::int64_t> overrideTicks;

// Days since 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's method).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
} // namespace

DateTime DateTime::FromDate(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    std::int64_t t = kUnixEpochTicks + days * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
                     minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond;
    return {t};
}

DateTime DateTime::Now() {
    if (overrideTicks) return {*overrideTicks};
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t tt = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&tt, &local);
    std::int64_t offsetTicks = static_cast<std::int64_t>(local.tm_gmtoff) * TimeSpan::kTicksPerSecond;
    std::int64_t unixTicks = duration_cast<microseconds>(now.time_since_epoch()).count() * 10;
    return {kUnixEpochTicks + unixTicks + offsetTicks};
}

namespace {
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
    Split(ticks, y, mo, d, h, mi, s);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

void WallClock::Set(DateTime now) { overrideTicks = now.ticks; }
void WallClock::Advance(TimeSpan span) {
    if (!overrideTicks) overrideTicks = DateTime::Now().ticks;
    *overrideTicks += span.ticks;
}
void WallClock::UseSystemClock() { overrideTicks.reset(); }
bool WallClock::isOverridden() { return overrideTicks.has_value(); }

} // namespace engine
