// tavry-mcp's process search over a full snapshot's 300 processes: an ordinary query and a
// 10 MB one (a client may send any length; its folding must not be paid per process).

#include "mcp/McpTools.h"

#include <benchmark/benchmark.h>

using namespace vellicor;

namespace {

Snapshot threeHundredProcesses() {
    Snapshot snapshot;
    for (int i = 0; i < 300; ++i) {
        ProcessUsage p;
        p.pid = 1000 + i;
        p.ppid = 1;
        p.name = (i % 3 == 0 ? "Web Content " : "worker-") + std::to_string(i);
        snapshot.processes.push_back(std::move(p));
    }
    return snapshot;
}

void findProcess(benchmark::State& state) {
    const Snapshot snapshot = threeHundredProcesses();
    const std::string query(static_cast<std::size_t>(state.range(0)), 'q');
    for (auto _ : state)
        benchmark::DoNotOptimize(findProcessText(snapshot, query));
}
BENCHMARK(findProcess)->Arg(8)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
