#pragma once

// The current time as collectors see it; tests give their own to control the intervals.

#include "model/Time.h"

#include <functional>

namespace vellicor {

using Clock = std::function<Time()>;

inline Clock systemClock() {
    return [] { return now(); };
}

} // namespace vellicor
