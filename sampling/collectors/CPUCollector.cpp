#include "sampling/collectors/CPUCollector.h"

#include "sampling/collectors/Sysctl.h"

namespace vellicor {

CPUCollector::CPUCollector(std::unique_ptr<ProcessorCounters> counters, NamedKernelValues& values)
    : counters_(std::move(counters)) {
    readFixedValues(values);
}

CPUCollector::CPUCollector() : counters_(std::make_unique<LinuxProcessorCounters>()) {
    LinuxNamedKernelValues values;
    readFixedValues(values);
}

void CPUCollector::readFixedValues(NamedKernelValues& values) {
    pCores_ = sysctlInt(values, "hw.perflevel0.logicalcpu").value_or(0);
    eCores_ = sysctlInt(values, "hw.perflevel1.logicalcpu").value_or(0);
    chip_ = sysctlString(values, "machdep.cpu.brand_string").value_or("Mac");
}

CPUStats CPUCollector::sample() {
    CPUStats r;
    r.performanceCores = pCores_;
    r.efficiencyCores = eCores_;
    r.chip = chip_;

    if (auto loads = counters_->loadAverages()) {
        r.load1 = (*loads)[0];
        r.load5 = (*loads)[1];
        r.load15 = (*loads)[2];
    }

    auto ticks = counters_->coreTicks();
    if (!ticks || ticks->empty()) return r;

    if (ticks->size() == previous_.size()) {
        double U = 0, S = 0, I = 0;
        for (size_t i = 0; i < ticks->size(); ++i) {
            const CoreTicks& now = (*ticks)[i];
            const CoreTicks& before = previous_[i];
            // Unsigned differences wrap instead of failing on a counter that went back.
            double dUser = double(now.user - before.user);
            double dSystem = double(now.system - before.system);
            double dIdle = double(now.idle - before.idle);
            double dNice = double(now.nice - before.nice);
            double u = dUser + dNice, s = dSystem, idle = dIdle, t = u + s + idle;
            r.cores.push_back(t > 0 ? (u + s) / t : 0);
            U += u;
            S += s;
            I += idle;
        }
        if (U + S + I > 0) {
            r.user = U / (U + S + I);
            r.system = S / (U + S + I);
            r.idle = I / (U + S + I);
        }
    }
    previous_ = std::move(*ticks);
    return r;
}

} // namespace vellicor
