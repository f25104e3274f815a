#include "sampling/history/LocalCalendar.h"

#include "model/TextFields.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

namespace vellicor {

namespace {

using std::chrono::duration_cast;
using std::chrono::floor;
using std::chrono::seconds;

std::time_t wholeSeconds(Time t) {
    return static_cast<std::time_t>(floor<seconds>(t.time_since_epoch()).count());
}

// A count of seconds as a time; absent beyond what a time holds (some 292 years either side
// of 1970 in nanoseconds), as a day name of the year 2263 or later gives.
std::optional<Time> fromSeconds(std::time_t s) {
    constexpr auto most = duration_cast<seconds>(Time::duration::max()).count();
    constexpr auto least = duration_cast<seconds>(Time::duration::min()).count();
    if (s > most || s < least) return std::nullopt;
    return Time{duration_cast<Time::duration>(seconds(s))};
}

std::tm localParts(Time t) {
    std::time_t s = wholeSeconds(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    return tm;
}

// The local time of `tm` as a point in time; the daylight-saving flag of `tm` decides an
// hour that occurs twice. Absent when the C library cannot represent it.
std::optional<Time> fromParts(std::tm tm) {
    errno = 0;
    std::time_t s = mktime(&tm);
    // -1 is also a valid time (one second before 1970 in UTC); errno tells the two apart.
    if (s == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return fromSeconds(s);
}

} // namespace

Time LocalCalendar::startOfMinute(Time t) {
    // Every zone in use today is a whole number of minutes away from UTC.
    std::tm tm = localParts(t);
    return fromSeconds(wholeSeconds(t) - tm.tm_sec).value_or(t);
}

Time LocalCalendar::startOfHour(Time t) {
    std::tm tm = localParts(t);
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // Keeps the flag localtime gave, so the repeated hour of an autumn change stays itself.
    return fromParts(tm).value_or(t);
}

Time LocalCalendar::startOfDay(Time t) {
    std::tm tm = localParts(t);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return fromParts(tm).value_or(t);
}

std::optional<Time> LocalCalendar::addingDays(Time t, int days) {
    std::tm tm = localParts(t);
    if ((days > 0 && tm.tm_mday > INT_MAX - days) || (days < 0 && tm.tm_mday < INT_MIN - days))
        return std::nullopt;
    tm.tm_mday += days;
    tm.tm_isdst = -1;
    auto moved = fromParts(tm);
    if (!moved) return std::nullopt;
    return *moved + (t - *fromSeconds(wholeSeconds(t)));
}

std::string LocalCalendar::dayName(Time t) {
    return localDayString(t);
}

std::optional<Time> LocalCalendar::parseDayName(std::string_view name) {
    if (name.size() != 10 || name[4] != '-' || name[7] != '-') return std::nullopt;
    auto y = parseFixedDigits(name, 0, 4), m = parseFixedDigits(name, 5, 2),
         d = parseFixedDigits(name, 8, 2);
    if (!y || !m || !d) return std::nullopt;
    const int year = *y, month = *m, day = *d;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    std::tm normalised = tm;
    errno = 0;
    std::time_t s = mktime(&normalised);
    if (s == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    // mktime carries 30 February over into March; such a name names no day.
    if (normalised.tm_mday != day || normalised.tm_mon != month - 1) return std::nullopt;
    // Where midnight is skipped by a clock change the day starts at the first time it has;
    // mktime already moved forward to it.
    return fromSeconds(s);
}

} // namespace vellicor
