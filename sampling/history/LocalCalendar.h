#pragma once

// The user's calendar in the local time zone (from TZ, as the C library reads it): the start
// of the minute, hour and day that contain a time, whole calendar days before or after a
// time, and the "yyyy-MM-dd" day names of the history files. Days are calendar days, so a
// day that loses or gains an hour to daylight saving time is 23 or 25 hours long.

#include "model/Time.h"

#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

class LocalCalendar {
public:
    LocalCalendar() = delete;

    static Time startOfMinute(Time t);
    static Time startOfHour(Time t);
    static Time startOfDay(Time t);

    // The same wall-clock time `days` calendar days later (earlier when negative); absent
    // when the result cannot be represented.
    static std::optional<Time> addingDays(Time t, int days);

    // "yyyy-MM-dd" of the local day that contains `t`.
    static std::string dayName(Time t);

    // The local midnight that starts the day named "yyyy-MM-dd" (exactly four, two and two
    // digits; a date that does not exist, such as month 13 or February 30, is refused).
    static std::optional<Time> parseDayName(std::string_view name);
};

} // namespace vellicor
