#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// A point in time with sub-second precision (nanoseconds since 1970 on Linux).
using Time = std::chrono::system_clock::time_point;

inline Time now() {
    return std::chrono::system_clock::now();
}

// Seconds since 1970 as a float, and back.
double secondsSince1970(Time t);
Time timeFromSecondsSince1970(double seconds);

// "2026-12-17T10:01:36Z": UTC, whole seconds (the fraction is dropped, rounding down).
std::string formatISO8601(Time t);
// The same 20 characters written into `out`, for a writer of many dates that would otherwise
// make a string (too long to be held in place) for each.
void writeISO8601(Time t, char (&out)[20]);

// Reads the form above; a fraction of a second is accepted, any other zone than Z is not, nor
// a date a Time cannot hold (before 1677-09-21 or after 2262-04-11).
std::optional<Time> parseISO8601(std::string_view text);

// The local calendar day of a time as "yyyy-MM-dd".
std::string localDayString(Time t);

// The styles of a date or a time of day written for a person.
enum class DateStyle { none, shortStyle, mediumStyle };

// A time written in the user's locale and time zone (both from the environment) with the
// given styles for the date part and the time-of-day part: "10:01:36 AM" (no date, medium
// time), "12/17/26, 10:01 AM" (short, short).
std::string formatLocalized(Time t, DateStyle date, DateStyle time);

} // namespace vellicor
