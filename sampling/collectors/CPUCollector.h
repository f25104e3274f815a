#pragma once

// Processor load since the previous sample, per core and for the whole machine, with the load
// averages, the core counts per kind and the processor's name.

#include "model/Snapshot.h"
#include "platform/NamedKernelValues.h"
#include "platform/ProcessorCounters.h"

#include <memory>
#include <vector>

namespace vellicor {

class CPUCollector {
public:
    // This machine's processor.
    CPUCollector();
    // The given sources; `values` is asked for the core counts and the name once, here.
    CPUCollector(std::unique_ptr<ProcessorCounters> counters, NamedKernelValues& values);

    CPUStats sample();

    std::int64_t pCores() const { return pCores_; }
    std::int64_t eCores() const { return eCores_; }
    const std::string& chip() const { return chip_; }

private:
    void readFixedValues(NamedKernelValues& values);

    std::unique_ptr<ProcessorCounters> counters_;
    std::vector<CoreTicks> previous_;
    std::int64_t pCores_ = 0;
    std::int64_t eCores_ = 0;
    std::string chip_;
};

} // namespace vellicor
