#include "sampling/collectors/MemoryCollector.h"

namespace vellicor {

namespace {

std::uint64_t minusOrZero(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

// The level of the stall figures: 4 (critical) when all non-idle tasks were stalled at least
// 10% of the last 10 seconds, 2 (warning) when some were, else 1 (normal).
std::int64_t pressureLevel(const MemoryPressure& p) {
    if (p.fullAvg10 >= 10) return 4;
    if (p.someAvg10 >= 10) return 2;
    return 1;
}

} // namespace

MemoryCollector::MemoryCollector(std::uint64_t total)
    : MemoryCollector(total, std::make_unique<LinuxMemoryCounters>()) {}

MemoryCollector::MemoryCollector(std::uint64_t total, std::unique_ptr<MemoryCounters> counters)
    : total_(total), counters_(std::move(counters)) {}

MemoryStats MemoryCollector::sample() {
    MemoryStats r;
    if (auto m = counters_->meminfo()) {
        // Linux keeps no purgeable memory. The apps' memory is anonymous and shared memory;
        // wired is what the kernel holds and cannot reclaim; compressed is what zswap and zram
        // hold; cached is the page cache without the shared memory it also counts.
        r.app = m->anonPages + m->shmem;
        r.wired = m->sUnreclaim + m->kernelStack + m->pageTables + m->percpu;
        r.compressed = m->zswap + m->zramCompressed;
        r.cached = minusOrZero(m->cached + m->buffers, m->shmem);
        r.free = minusOrZero(total_, r.app + r.wired + r.compressed);
        r.swapTotal = m->swapTotal;
        r.swapUsed = minusOrZero(m->swapTotal, m->swapFree);
    }
    if (auto pressure = counters_->pressure()) r.pressureLevel = pressureLevel(*pressure);
    r.total = total_;
    return r;
}

} // namespace vellicor
