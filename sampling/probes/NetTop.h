#pragma once

// Per-process network rates: reads every process's total bytes received and sent and turns
// them into rates against the previous call. The monitor owns one for the life of the app and
// calls it from the five-second step; the rates go to the process collector, which adds them
// up per app.
//
// Not safe for overlapping calls: the previous counters are kept without a lock.

#include "model/Time.h"
#include "platform/ProcessTraffic.h"
#include "sampling/collectors/ProcessCollector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace vellicor {

class NetTop {
public:
    using Rates = std::unordered_map<std::int32_t, NetworkRate>;

    // Reads this machine's TCP sockets.
    NetTop();
    // Reads `traffic` with `clock` as the wall clock.
    explicit NetTop(std::shared_ptr<ProcessTraffic> traffic, std::function<Time()> clock = now);
    ~NetTop();
    NetTop(const NetTop&) = delete;
    NetTop& operator=(const NetTop&) = delete;

    // Bytes per second per process since the previous call that got counters; empty on the
    // first such call and when the counters cannot be read (the previous ones are then kept).
    Rates sample();

    // Rates never divide by less than this, in seconds.
    static constexpr double shortestInterval = 0.5;

private:
    std::shared_ptr<ProcessTraffic> traffic_;
    std::function<Time()> clock_;
    TrafficByProcess previous_;
    std::optional<Time> previousTime_;
};

} // namespace vellicor
