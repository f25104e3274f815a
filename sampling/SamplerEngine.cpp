#include "sampling/SamplerEngine.h"

#include "platform/BundleIdentity.h"

#include <algorithm>

namespace vellicor {

namespace {

SamplerEngine::Collectors machineCollectors() {
    SamplerEngine::Collectors c;
    c.cpu = std::make_unique<CPUCollector>();
    auto memory = std::make_unique<LinuxMemoryCounters>();
    const auto meminfo = memory->meminfo();
    c.memory =
        std::make_unique<MemoryCollector>(meminfo ? meminfo->memTotal : 0, std::move(memory));
    c.disk = std::make_unique<DiskCollector>();
    c.network = std::make_unique<NetworkCollector>();
    c.gpu = std::make_unique<GPUCollector>();
    c.battery = std::make_unique<BatteryCollector>();
    c.makeSensors = [] { return std::make_unique<SensorCollector>(); };
    c.processes = std::make_unique<ProcessCollector>();
    return c;
}

} // namespace

SamplerEngine::SamplerEngine() : SamplerEngine(machineCollectors()) {}

SamplerEngine::SamplerEngine(Collectors c)
    : queue_(std::make_unique<SerialQueue>(std::string(bundleIdentifierPrefix) + ".sampler")),
      cpu_(std::move(c.cpu)), memory_(std::move(c.memory)), disk_(std::move(c.disk)),
      network_(std::move(c.network)), gpu_(std::move(c.gpu)), battery_(std::move(c.battery)),
      makeSensors_(std::move(c.makeSensors)), processes_(std::move(c.processes)) {}

SamplerEngine::~SamplerEngine() {
    // The worker goes first: queued work still uses the collectors, and the queue itself (a
    // queued `sample` asks it whether it runs there). So the work runs out while `queue_`
    // still holds the queue; resetting it at once would empty the pointer before the queue's
    // own end runs that work.
    queue_->sync([] {});
    queue_.reset();
}

SensorCollector& SamplerEngine::sensors() {
    // Made once; a collector without an SMC stays as it is (opening is not retried).
    if (!sensors_) sensors_ = makeSensors_();
    return *sensors_;
}

double SamplerEngine::systemCPU(const CPUStats& cpu, const std::vector<AppUsage>& apps) {
    double cores = double(std::max<std::size_t>(cpu.cores.size(), 1));
    double x = cores * std::min(cpu.user + cpu.system, 1.0) * 100;
    for (const auto& app : apps)
        x -= app.cpu;
    return x >= 0 ? x : 0;
}

Snapshot SamplerEngine::sample() {
    if (!queue_->isCurrent()) return queue_->sync([this] { return sampleOnQueue(); });
    return sampleOnQueue();
}

Snapshot SamplerEngine::sampleOnQueue() {
    Snapshot s = Snapshot::empty(); // dated before any collector runs
    s.cpu = cpu_->sample();
    s.memory = memory_->sample();
    s.disk = disk_->sample();
    s.network = network_->sample();
    s.gpu = gpu_->sample();
    s.battery = battery_->sample();
    if (sensorTick_ % 2 == 0) lastSensors_ = sensors().sample();
    ++sensorTick_;
    s.sensors = lastSensors_;
    auto processes = processes_->sample();
    s.apps = std::move(processes.apps);
    s.processes = std::move(processes.processes);
    s.systemCPU = systemCPU(s.cpu, s.apps);
    // Read over a slightly different interval than the machine's busy time: never more than
    // the whole that no app accounts for.
    s.endedCPU = std::min(processes.endedCPU, s.systemCPU);
    return s;
}

} // namespace vellicor
