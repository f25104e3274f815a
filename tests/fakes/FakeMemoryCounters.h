#pragma once

#include "platform/MemoryCounters.h"

namespace vellicor {

class FakeMemoryCounters : public MemoryCounters {
public:
    std::optional<VMStatistics> vm;
    std::optional<SwapUsage> swap;

    std::optional<VMStatistics> vmStatistics() override { return vm; }
    std::optional<SwapUsage> swapUsage() override { return swap; }
};

} // namespace vellicor
