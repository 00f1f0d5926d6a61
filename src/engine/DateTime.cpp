/*
 * Converts between calendar fields and a count of milliseconds, and does date arithmetic, text and
 * time zone offsets on top of that. Adding and subtracting go through ticksMs and fromTicksMs,
 * which treat each day as 24 hours and know nothing of summer time. Only utcOffsetSecondsAt and
 * SystemClock::now consult the system's zone rules.
 */
#include "engine/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {
// Days from 0001-01-01 to y-m-d (Howard Hinnant's civil-from-days algorithm, shifted).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the very end: January and February
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March. The 153 / 5 step yields the month lengths: April is month 1, and (153 +
    // 2) / 5 = 31 days precede it.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719162;  // 1970-01-01 is day 719162
}
// Inverse of daysFromCivil. Day 0 becomes z = 306, so doy = 306, mp = 10, d = 1, m = 1 and the
// year moves up to 1: 0001-01-01.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z -= 719162;
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
int daysInMonth(int y, int m) {
    static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : dm[m - 1];
}
}  // namespace

int64_t DateTime::ticksMs() const {
    int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return ((days * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL + millisecond;
}

DateTime DateTime::fromTicksMs(int64_t ms) {
    // Rounds down for negative counts too, keeping rem in 0..86399999: -1 ms is day -1 at
    // 23:59:59.999.
    int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    int64_t rem = ms - days * 86400000;
    DateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rem / 3600000);
    t.minute = static_cast<int>(rem / 60000 % 60);
    t.second = static_cast<int>(rem / 1000 % 60);
    t.millisecond = static_cast<int>(rem % 1000);
    return t;
}

DateTime DateTime::addSeconds(double s) const {
    double ms = s * 1000.0;
    // The cast cuts toward zero, so half a millisecond is added away from zero first to round to
    // the nearest.
    return fromTicksMs(ticksMs() + static_cast<int64_t>(ms + (ms < 0 ? -0.5 : 0.5)));
}

double DateTime::secondsSince(const DateTime& other) const {
    return static_cast<double>(ticksMs() - other.ticksMs()) / 1000.0;
}

std::string DateTime::toString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

std::optional<DateTime> DateTime::parse(std::string_view s) {
    // Exactly "YYYY-MM-DD HH:MM:SS".
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' ||
        s[16] != ':')
        return std::nullopt;
    // Takes digits only, so signs and spaces fail; out is written only on success.
    auto num = [&](size_t pos, size_t len, int& out) {
        int v = 0;
        for (size_t i = pos; i < pos + len; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i] - '0');
        }
        out = v;
        return true;
    };
    DateTime t;
    if (!num(0, 4, t.year) || !num(5, 2, t.month) || !num(8, 2, t.day) || !num(11, 2, t.hour) ||
        !num(14, 2, t.minute) || !num(17, 2, t.second))
        return std::nullopt;
    // The month is checked before daysInMonth uses it as a table index.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > daysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

namespace {
long offsetAtInstant(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}
}  // namespace

// mktime() guesses an hour that occurs twice from whatever it was asked before, so the offset
// is worked out here: the offsets in force a day before and a day after are the only
// candidates, and one fits when the instant it gives reads back with that offset.
int utcOffsetSecondsAt(const DateTime& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // Reads the local fields as if they were UTC; subtracting the right offset from this gives the
    // true instant.
    const std::time_t asUtc = timegm(&tm);
    if (asUtc == static_cast<std::time_t>(-1)) return 0;
    const long before = offsetAtInstant(asUtc - 86400);
    const long after = offsetAtInstant(asUtc + 86400);
    // An hour that occurs twice (summer time ends) reads as its first pass; an hour the clock
    // skipped (summer time begins) as the offset before the change.
    if (offsetAtInstant(asUtc - before) == before) return static_cast<int>(before);
    // Reached when the earlier offset does not fit, as at noon on the day summer time begins: in
    // central Europe 3600 fails and 7200 reads back.
    if (offsetAtInstant(asUtc - after) == after) return static_cast<int>(after);
    // A skipped 02:30 in central Europe fits neither: less 3600 it lands in summer time, less 7200
    // in winter time. The result is 3600.
    return static_cast<int>(before);
}

DateTime SystemClock::now() const {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Seconds and milliseconds come from the same reading, so they cannot straddle a second's
    // change.
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    DateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

}  // namespace engine
