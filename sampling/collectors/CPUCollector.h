#pragma once

// Processor load since the previous sample, per core and for the whole machine, with the load
// averages, the core counts per kind and the processor's name.

#include "model/Snapshot.h"
#include "platform/ProcessorCounters.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vellicor {

class CPUCollector {
public:
    // This machine's processor.
    CPUCollector();
    // The given source; it is asked for the core counts and the name once, here.
    explicit CPUCollector(std::unique_ptr<ProcessorCounters> counters);

    CPUStats sample();

    std::int64_t pCores() const { return pCores_; }
    std::int64_t eCores() const { return eCores_; }
    const std::string& chip() const { return chip_; }

private:
    // Ticks one logical core spent in each of the states the shares are made of.
    struct CoreTicks {
        std::uint64_t user = 0;
        std::uint64_t system = 0;
        std::uint64_t idle = 0;
        std::uint64_t nice = 0;
    };
    static CoreTicks ticksOf(const CoreTimes& times);

    std::unique_ptr<ProcessorCounters> counters_;
    std::vector<CoreTicks> previous_;
    std::int64_t pCores_ = 0;
    std::int64_t eCores_ = 0;
    std::string chip_;
};

} // namespace vellicor
