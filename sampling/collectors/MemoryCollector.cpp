#include "sampling/collectors/MemoryCollector.h"

#include "sampling/collectors/Sysctl.h"

namespace vellicor {

MemoryCollector::MemoryCollector(std::uint64_t total)
    : MemoryCollector(total, std::make_unique<LinuxMemoryCounters>(),
                      std::make_unique<LinuxNamedKernelValues>()) {}

MemoryCollector::MemoryCollector(std::uint64_t total, std::unique_ptr<MemoryCounters> counters,
                                 std::unique_ptr<NamedKernelValues> values)
    : total_(total), counters_(std::move(counters)), values_(std::move(values)) {}

MemoryStats MemoryCollector::sample() {
    MemoryStats r;
    if (auto vm = counters_->vmStatistics()) {
        const std::uint64_t P = vm->pageSize;
        r.app = vm->internalPages > vm->purgeablePages
                    ? (vm->internalPages - vm->purgeablePages) * P
                    : 0;
        r.wired = vm->wirePages * P;
        r.compressed = vm->compressorPages * P;
        r.cached = (vm->externalPages + vm->purgeablePages) * P;
        std::uint64_t used = r.app + r.wired + r.compressed;
        r.free = total_ >= used ? total_ - used : 0;
    }
    if (auto swap = counters_->swapUsage()) {
        r.swapUsed = swap->used;
        r.swapTotal = swap->total;
    }
    r.pressureLevel = sysctlInt(*values_, "kern.memorystatus_vm_pressure_level").value_or(1);
    r.total = total_;
    return r;
}

} // namespace vellicor
