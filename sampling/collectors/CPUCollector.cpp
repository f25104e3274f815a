#include "sampling/collectors/CPUCollector.h"

namespace vellicor {

CPUCollector::CPUCollector() : CPUCollector(std::make_unique<LinuxProcessorCounters>()) {}

CPUCollector::CPUCollector(std::unique_ptr<ProcessorCounters> counters)
    : counters_(std::move(counters)) {
    ProcessorIdentity id = counters_->identity();
    pCores_ = id.performanceCores.value_or(0);
    eCores_ = id.efficiencyCores.value_or(0);
    chip_ = id.brand.value_or("Computer");
}

// Linux's states in the four the shares are made of: interrupts and the time a hypervisor took
// (steal) count as system time, waiting for I/O as idle time.
CPUCollector::CoreTicks CPUCollector::ticksOf(const CoreTimes& t) {
    return {t.user, t.system + t.irq + t.softirq + t.steal, t.idle + t.iowait, t.nice};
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

    auto times = counters_->coreTimes();
    if (!times || times->empty()) return r;
    std::vector<CoreTicks> ticks;
    ticks.reserve(times->size());
    for (const auto& t : *times)
        ticks.push_back(ticksOf(t));

    if (ticks.size() == previous_.size()) {
        double U = 0, S = 0, I = 0;
        for (size_t i = 0; i < ticks.size(); ++i) {
            const CoreTicks& now = ticks[i];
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
    previous_ = std::move(ticks);
    return r;
}

} // namespace vellicor
