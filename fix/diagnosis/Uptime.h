#pragma once

// How long the machine has been up, in whole days.

#include "model/Time.h"

#include <cstdint>
#include <optional>

namespace vellicor {

class BootTimeSource;

// The whole days from `bootTime` (seconds since 1970; the fraction of a second the kernel may
// know is not counted) to `current`, cut toward zero: 13 days and 23 hours give 13. Absent
// when the boot time is.
std::optional<std::int64_t> uptimeDays(std::optional<std::int64_t> bootTime, Time current);

// The same for this machine's boot time as `source` reads it, and now.
std::optional<std::int64_t> uptimeDays(BootTimeSource& source);

// For this machine, through its kernel's record.
std::optional<std::int64_t> uptimeDays();

} // namespace vellicor
