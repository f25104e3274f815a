#pragma once

// Memory in use by category, swap and memory pressure.

#include "model/Snapshot.h"
#include "platform/MemoryCounters.h"

#include <cstdint>
#include <memory>

namespace vellicor {

class MemoryCollector {
public:
    // This machine's memory; `total` is its physical memory in bytes.
    explicit MemoryCollector(std::uint64_t total);
    MemoryCollector(std::uint64_t total, std::unique_ptr<MemoryCounters> counters);

    MemoryStats sample();
    std::uint64_t total() const { return total_; }

private:
    std::uint64_t total_;
    std::unique_ptr<MemoryCounters> counters_;
};

} // namespace vellicor
