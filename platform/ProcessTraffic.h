#pragma once

// Per-process network counters: how many bytes each process has received and sent over its
// TCP sockets.

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace vellicor {

// Totals since the reader first saw the process; they only grow while the process lives.
struct TrafficCounters {
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    friend bool operator==(const TrafficCounters&, const TrafficCounters&) = default;
};

// By process id.
using TrafficByProcess = std::unordered_map<std::int32_t, TrafficCounters>;

class ProcessTraffic {
public:
    virtual ~ProcessTraffic() = default;

    // Every process that holds or has held a TCP connection, with its totals. Absent when the
    // counters cannot be read. Calls must not overlap.
    virtual std::optional<TrafficByProcess> counters() = 0;
};

} // namespace vellicor
