#pragma once

// Takes one complete reading of the machine, a Snapshot, each time it is asked. Owns the
// collectors and the one serial queue they are used on: every collector keeps the counters of
// the previous sample and is touched only on that queue, so no lock is needed anywhere. The
// engine keeps no timers and decides nothing about when to sample.

#include "model/Snapshot.h"
#include "sampling/SerialQueue.h"
#include "sampling/collectors/BatteryCollector.h"
#include "sampling/collectors/CPUCollector.h"
#include "sampling/collectors/DiskCollector.h"
#include "sampling/collectors/GPUCollector.h"
#include "sampling/collectors/MemoryCollector.h"
#include "sampling/collectors/NetworkCollector.h"
#include "sampling/collectors/ProcessCollector.h"
#include "sampling/collectors/SensorCollector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vellicor {

class SamplerEngine {
public:
    // The collectors an engine samples with. The sensor collector is made by `makeSensors`
    // during the first sample that reads sensors, not before.
    struct Collectors {
        std::unique_ptr<CPUCollector> cpu;
        std::unique_ptr<MemoryCollector> memory;
        std::unique_ptr<DiskCollector> disk;
        std::unique_ptr<NetworkCollector> network;
        std::unique_ptr<GPUCollector> gpu;
        std::unique_ptr<BatteryCollector> battery;
        std::function<std::unique_ptr<SensorCollector>()> makeSensors;
        std::unique_ptr<ProcessCollector> processes;
    };

    // This machine's collectors.
    SamplerEngine();
    explicit SamplerEngine(Collectors collectors);
    // Lets a sample in progress finish, then stops the queue.
    ~SamplerEngine();
    SamplerEngine(const SamplerEngine&) = delete;
    SamplerEngine& operator=(const SamplerEngine&) = delete;

    // The sampling queue ("dev.vellicor.sampler"): samples run on it, and others reach the
    // process collector through it without racing a sample.
    SerialQueue& queue() { return *queue_; }

    // One reading: CPU, memory, disk, network, GPU, battery, sensors (every other sample; the
    // last reading in between), processes and apps, then the CPU time no app accounts for.
    // Runs on the queue; called from another thread it waits for the queue to run it.
    Snapshot sample();

    // The sensor collector, made on first use. Queue only.
    SensorCollector& sensors();
    // The process collector. Queue only.
    ProcessCollector& processes() { return *processes_; }

    // The machine's busy time that no app accounts for, in percent of one core, never below
    // 0: max(cores, 1) x min(user + system, 1) x 100 - the apps' CPU.
    static double systemCPU(const CPUStats& cpu, const std::vector<AppUsage>& apps);

private:
    Snapshot sampleOnQueue();

    std::unique_ptr<SerialQueue> queue_;
    std::unique_ptr<CPUCollector> cpu_;
    std::unique_ptr<MemoryCollector> memory_;
    std::unique_ptr<DiskCollector> disk_;
    std::unique_ptr<NetworkCollector> network_;
    std::unique_ptr<GPUCollector> gpu_;
    std::unique_ptr<BatteryCollector> battery_;
    std::function<std::unique_ptr<SensorCollector>()> makeSensors_;
    std::unique_ptr<SensorCollector> sensors_;
    std::unique_ptr<ProcessCollector> processes_;
    std::int64_t sensorTick_ = 0;
    SensorStats lastSensors_;
};

} // namespace vellicor
