/*
 * Computes whole days of uptime; the shorter overloads fill in the clock and the boot time.
 */
#include "fix/diagnosis/Uptime.h"

#include "platform/BootTime.h"

#include <cmath>

namespace vellicor {

std::optional<std::int64_t> uptimeDays(std::optional<std::int64_t> bootTime, Time current) {
    if (!bootTime) return std::nullopt;
    const double seconds = secondsSince1970(current) - static_cast<double>(*bootTime);
    // A day has 86,400 seconds: 1,209,599 seconds, one short of 14 days, give 13.
    return static_cast<std::int64_t>(std::trunc(seconds / 86'400));
}

std::optional<std::int64_t> uptimeDays(BootTimeSource& source) {
    return uptimeDays(source.bootTime(), now());
}

std::optional<std::int64_t> uptimeDays() {
    LinuxBootTime machine;
    return uptimeDays(machine);
}

} // namespace vellicor
