/*
 * Memory totals and pressure readings held in memory: both are absent until a test sets them, and
 * reading changes neither.
 */
#pragma once

#include "platform/MemoryCounters.h"

namespace vellicor {

class FakeMemoryCounters : public MemoryCounters {
public:
    std::optional<Meminfo> info;
    std::optional<MemoryPressure> stalls;

    std::optional<Meminfo> meminfo() override { return info; }
    std::optional<MemoryPressure> pressure() override { return stalls; }
};

} // namespace vellicor
