#pragma once

#include "platform/ProcessorCounters.h"

namespace vellicor {

// Hands out queued tick readings, one per call; absent once the queue is empty.
class FakeProcessorCounters : public ProcessorCounters {
public:
    std::vector<std::optional<std::vector<CoreTicks>>> ticks;
    std::optional<std::array<double, 3>> loads;
    size_t next = 0;

    std::optional<std::vector<CoreTicks>> coreTicks() override {
        return next < ticks.size() ? ticks[next++] : std::nullopt;
    }
    std::optional<std::array<double, 3>> loadAverages() override { return loads; }
};

} // namespace vellicor
