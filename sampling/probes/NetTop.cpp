/*
 * Turns running byte totals into rates by keeping the last counters read and the time of that
 * read. Each successful sample compares the new totals with the kept ones, then replaces them.
 */
#include "sampling/probes/NetTop.h"

#include "platform/LinuxSocketTable.h"

#include <algorithm>

namespace vellicor {

NetTop::NetTop() : NetTop(std::make_shared<LinuxSocketTable>()) {}

NetTop::NetTop(std::shared_ptr<ProcessTraffic> traffic, std::function<Time()> clock)
    : traffic_(std::move(traffic)), clock_(std::move(clock)) {}

NetTop::~NetTop() = default;

NetTop::Rates NetTop::sample() {
    auto counters = traffic_->counters();
    // Leaves the kept counters and time untouched, so the next good read averages over the whole
    // gap.
    if (!counters) return {};
    Time time = clock_();

    Rates rates;
    if (previousTime_) {
        // The floor also covers a wall clock set back, which would give a negative interval. 1000
        // bytes over 0.1 s count as 2000 per second, not 10000.
        double interval = std::max(std::chrono::duration<double>(time - *previousTime_).count(),
                                   shortestInterval);
        for (const auto& [pid, current] : *counters) {
            auto before = previous_.find(pid);
            if (before == previous_.end()) continue;
            const TrafficCounters& was = before->second;
            // A counter that went down (the id now names another process) gives no rate.
            double inRate = current.bytesIn >= was.bytesIn
                                ? static_cast<double>(current.bytesIn - was.bytesIn) / interval
                                : 0;
            double outRate = current.bytesOut >= was.bytesOut
                                 ? static_cast<double>(current.bytesOut - was.bytesOut) / interval
                                 : 0;
            if (inRate > 0 || outRate > 0) rates[pid] = NetworkRate{inRate, outRate};
        }
    }
    // Replacing the whole map also forgets processes that have ended.
    previous_ = std::move(*counters);
    previousTime_ = time;
    return rates;
}

} // namespace vellicor
