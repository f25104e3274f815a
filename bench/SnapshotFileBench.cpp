// What the five-second step's file costs: the reduced record of a real sample of this
// machine, its compact JSON text and that text read back, and the whole write with its atomic
// replace.

#include "model/JsonCodec.h"
#include "sampling/Monitor.h"
#include "sampling/SamplerEngine.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace vellicor;

namespace {

// A sample with rates: the second one of an engine, taken a second after the first.
const Snapshot& machineSnapshot() {
    static const Snapshot snapshot = [] {
        SamplerEngine engine;
        engine.sample();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return engine.sample();
    }();
    return snapshot;
}

void SharedRecord(benchmark::State& state) {
    const Snapshot& s = machineSnapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(Monitor::sharedSnapshot(s, {}, {}));
    state.counters["processes"] = double(s.processes.size());
    state.counters["apps"] = double(s.apps.size());
}

void Encode(benchmark::State& state) {
    const SharedSnapshot shared = Monitor::sharedSnapshot(machineSnapshot(), {}, {});
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = encodeJson(shared);
        bytes = text ? text->size() : 0;
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = double(bytes);
}

// The record read back from its text, as the app, tavry and tavry-mcp read the file.
void Decode(benchmark::State& state) {
    const std::string text = *encodeJson(Monitor::sharedSnapshot(machineSnapshot(), {}, {}));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeJson<SharedSnapshot>(text));
    state.counters["bytes"] = double(text.size());
}

void WholeWrite(benchmark::State& state) {
    const Snapshot& s = machineSnapshot();
    const auto file = std::filesystem::temp_directory_path() /
                      ("vellicor-bench-" + std::to_string(::getpid()) + ".json");
    for (auto _ : state)
        Monitor::writeShared(s, {}, {}, file);
    std::filesystem::remove(file);
}

} // namespace

BENCHMARK(SharedRecord);
BENCHMARK(Encode);
BENCHMARK(Decode);
BENCHMARK(WholeWrite);
BENCHMARK_MAIN();
