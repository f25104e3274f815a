#pragma once

// Per-process network counters held in memory: each read runs `during` (when set), then
// gives `table` and is counted.

#include "platform/ProcessTraffic.h"

#include <atomic>
#include <functional>

namespace vellicor {

class FakeProcessTraffic final : public ProcessTraffic {
public:
    std::optional<TrafficByProcess> table;
    std::function<void()> during;
    std::atomic<int> reads{0};

    std::optional<TrafficByProcess> counters() override {
        if (during) during();
        ++reads;
        return table;
    }
};

} // namespace vellicor
