// What one sample of the machine costs on this machine: each collector alone, the machine
// collectors together as the sampler runs them (sensors every other sample), the process
// part alone, and one whole sample of the sampler engine.

#include "sampling/SamplerEngine.h"
#include "sampling/collectors/BatteryCollector.h"
#include "sampling/collectors/CPUCollector.h"
#include "sampling/collectors/DiskCollector.h"
#include "sampling/collectors/GPUCollector.h"
#include "sampling/collectors/MemoryCollector.h"
#include "sampling/collectors/NetworkCollector.h"
#include "sampling/collectors/ProcessCollector.h"
#include "sampling/collectors/SensorCollector.h"

#include <benchmark/benchmark.h>

using namespace vellicor;

namespace {

std::uint64_t physicalMemory() {
    auto meminfo = LinuxMemoryCounters().meminfo();
    return meminfo ? meminfo->memTotal : 0;
}

template <class Collector> void sampleEach(benchmark::State& state, Collector& collector) {
    for (auto _ : state)
        benchmark::DoNotOptimize(collector.sample());
}

void CPU(benchmark::State& state) {
    CPUCollector c;
    sampleEach(state, c);
}
void Memory(benchmark::State& state) {
    MemoryCollector c(physicalMemory());
    sampleEach(state, c);
}
// The volume list is rebuilt at most every 30 seconds: this is the per-sample part.
void Disk(benchmark::State& state) {
    DiskCollector c;
    sampleEach(state, c);
}
void DiskVolumeListing(benchmark::State& state) {
    DiskCollector c;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.mountedVolumes());
}
void Network(benchmark::State& state) {
    NetworkCollector c;
    sampleEach(state, c);
}
void GPU(benchmark::State& state) {
    GPUCollector c;
    sampleEach(state, c);
}
void Battery(benchmark::State& state) {
    BatteryCollector c;
    sampleEach(state, c);
}
void Sensors(benchmark::State& state) {
    SensorCollector c;
    sampleEach(state, c);
}

void MachineCollectorsTogether(benchmark::State& state) {
    CPUCollector cpu;
    MemoryCollector memory(physicalMemory());
    DiskCollector disk;
    NetworkCollector network;
    GPUCollector gpu;
    BatteryCollector battery;
    SensorCollector sensors;
    std::int64_t tick = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cpu.sample());
        benchmark::DoNotOptimize(memory.sample());
        benchmark::DoNotOptimize(disk.sample());
        benchmark::DoNotOptimize(network.sample());
        benchmark::DoNotOptimize(gpu.sample());
        benchmark::DoNotOptimize(battery.sample());
        if (tick++ % 2 == 0) benchmark::DoNotOptimize(sensors.sample());
    }
}

// The process part alone: every process's counters and the app roll-up.
void Processes(benchmark::State& state) {
    ProcessCollector c;
    sampleEach(state, c);
}

// One whole sample as the monitor asks for it: handed to the sampling queue and waited for.
void WholeSample(benchmark::State& state) {
    SamplerEngine engine;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.sample());
}

} // namespace

BENCHMARK(CPU)->Unit(benchmark::kMicrosecond);
BENCHMARK(Memory)->Unit(benchmark::kMicrosecond);
BENCHMARK(Disk)->Unit(benchmark::kMicrosecond);
BENCHMARK(DiskVolumeListing)->Unit(benchmark::kMicrosecond);
BENCHMARK(Network)->Unit(benchmark::kMicrosecond);
BENCHMARK(GPU)->Unit(benchmark::kMicrosecond);
BENCHMARK(Battery)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sensors)->Unit(benchmark::kMicrosecond);
BENCHMARK(MachineCollectorsTogether)->Unit(benchmark::kMicrosecond);
BENCHMARK(Processes)->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeSample)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
