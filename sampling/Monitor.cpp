#include "sampling/Monitor.h"

namespace vellicor {

Monitor& Monitor::shared() {
    // Never destroyed: timers and observers may still refer to it while the program exits.
    static Monitor* monitor = new Monitor;
    return *monitor;
}

void Monitor::scheduleTimer() {
    if (!started_) return;
    // The sample timer is made here once the sampler engine drives it.
}

} // namespace vellicor
