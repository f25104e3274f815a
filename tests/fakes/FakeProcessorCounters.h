#pragma once

#include "platform/ProcessorCounters.h"

namespace vellicor {

// Hands out queued time readings, one per call; absent once the queue is empty.
class FakeProcessorCounters : public ProcessorCounters {
public:
    ProcessorIdentity id;
    std::vector<std::optional<std::vector<CoreTimes>>> times;
    std::optional<std::array<double, 3>> loads;
    size_t next = 0;

    ProcessorIdentity identity() override { return id; }
    std::optional<std::vector<CoreTimes>> coreTimes() override {
        return next < times.size() ? times[next++] : std::nullopt;
    }
    std::optional<std::array<double, 3>> loadAverages() override { return loads; }
};

} // namespace vellicor
