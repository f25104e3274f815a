// Steady-state cost of one process sample, per process: on this machine's /proc (samples back
// to back, and two seconds apart) and on a generated /proc of 1,000 processes. The first sample
// (identity work) is taken before timing. Beside them, the floor on this machine's /proc: the bare
// reads a sample of every process would make through descriptors kept open, "stat", "statm" and
// "io" of each, and "stat" alone (what a process that has not run since the last sample costs).

#include "platform/LinuxInstalledApps.h"
#include "platform/LinuxProcessSource.h"
#include "sampling/collectors/ProcessCollector.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

void sampleSteadily(benchmark::State& state, ProcessCollector& collector) {
    collector.sample();
    double processes = 0;
    for (auto _ : state) {
        auto sample = collector.sample();
        processes += static_cast<double>(sample.processes.size());
        benchmark::DoNotOptimize(sample);
    }
    state.counters["processes"] = processes / static_cast<double>(state.iterations());
    // Seconds per process read.
    state.counters["per_process"] =
        benchmark::Counter(processes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A /proc of `count` processes as the kernel would show them, spread over a few apps. In
// memory (tmpfs) where there is one, so that the files cost little to read and the figure is
// mostly the collector's own work.
struct SyntheticProc {
    fs::path root;
    explicit SyntheticProc(int count) {
        std::error_code ec;
        fs::path temp =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = temp / ("vellicor-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "proc");
        fs::create_directories(root / "cgroup");
        std::ofstream(root / "proc/stat") << "cpu 1 2 3 4\nbtime 1700000000\n";
        for (int i = 0; i < count; ++i) {
            int pid = 1000 + i;
            fs::path dir = root / "proc" / std::to_string(pid);
            fs::create_directories(dir);
            std::ofstream(dir / "stat")
                << pid << " (worker-" << i % 40 << ") S 1 " << pid << " " << pid
                << " 0 -1 4194304 1234 0 0 0 " << 1000 + i << " " << 300 + i << " 0 0 20 0 "
                << 1 + i % 8 << " 0 " << 5000 + i
                << " 123456789 2000 18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 0 17 3 0 0 0 0"
                   " 0 0 0 0 0 0 0 0 0\n";
            std::ofstream(dir / "statm") << "50000 3000 1000 100 0 2000 0\n";
            std::ofstream(dir / "io") << "rchar: 99999\nwchar: 88888\nsyscr: 10\nsyscw: 20\n"
                                         "read_bytes: 4096\nwrite_bytes: 8192\n"
                                         "cancelled_write_bytes: 0\n";
            std::ofstream(dir / "status") << "Name:\tworker\nUid:\t1000\t1000\t1000\t1000\n";
            std::ofstream(dir / "cgroup") << "0::/user.slice/user-1000.slice/session-2.scope\n";
            std::ofstream(dir / "cmdline") << "worker" << '\0';
            std::string exe = i % 3 == 0
                                  ? "/opt/App" + std::to_string(i % 20) + ".app/Contents/MacOS/App"
                                  : "/usr/bin/tool-" + std::to_string(i % 50);
            fs::create_symlink(exe, dir / "exe");
        }
    }
    ~SyntheticProc() { fs::remove_all(root); }
};

void BM_SampleRealProc(benchmark::State& state) {
    ProcessCollector collector;
    sampleSteadily(state, collector);
}

// The same at the app's default interval: more processes have run between two samples than
// between two taken back to back. Only the sample is timed.
void BM_SampleRealProcEveryTwoSeconds(benchmark::State& state) {
    ProcessCollector collector;
    collector.sample();
    double processes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::sleep(2);
        state.ResumeTiming();
        auto sample = collector.sample();
        processes += static_cast<double>(sample.processes.size());
        benchmark::DoNotOptimize(sample);
    }
    state.counters["processes"] = processes / static_cast<double>(state.iterations());
    state.counters["per_process"] =
        benchmark::Counter(processes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SampleRealProcOpeningFilesEachTime(benchmark::State& state) {
    LinuxProcessSource source("/proc", "/sys/fs/cgroup", 0);
    LinuxInstalledApps apps;
    ProcessCollector collector(source, apps, ::getuid(), ::getpid());
    sampleSteadily(state, collector);
}

void BM_SampleSynthetic1000(benchmark::State& state) {
    static SyntheticProc tree(1000); // made once: the benchmark body runs several times
    LinuxProcessSource source(tree.root / "proc", tree.root / "cgroup",
                              raiseDescriptorLimit(32768) / 2);
    LinuxInstalledApps apps({}, {});
    ProcessCollector collector(source, apps, 1000, 1);
    collector.wantThreads = static_cast<bool>(state.range(0));
    sampleSteadily(state, collector);
}

// Descriptors of the named files of every process of this machine, kept open.
struct KeptFiles {
    std::vector<int> fds;
    std::size_t processes = 0;
    explicit KeptFiles(std::initializer_list<const char*> files) {
        raiseDescriptorLimit(32768);
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            ++processes;
            for (const char* file : files) {
                int fd = ::open((entry.path() / file).c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) fds.push_back(fd);
            }
        }
    }
    ~KeptFiles() {
        for (int fd : fds)
            ::close(fd);
    }
};

void readKeptFiles(benchmark::State& state, std::initializer_list<const char*> files) {
    KeptFiles kept(files);
    char buf[1024];
    for (auto _ : state)
        for (int fd : kept.fds)
            benchmark::DoNotOptimize(::pread(fd, buf, sizeof buf, 0));
    state.counters["processes"] = static_cast<double>(kept.processes);
    state.counters["per_process"] =
        benchmark::Counter(static_cast<double>(kept.processes) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FloorThreeKeptReads(benchmark::State& state) {
    readKeptFiles(state, {"stat", "statm", "io"});
}

void BM_FloorStatAlone(benchmark::State& state) {
    readKeptFiles(state, {"stat"});
}

} // namespace

BENCHMARK(BM_FloorThreeKeptReads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorStatAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleRealProc)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleRealProcEveryTwoSeconds)->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleRealProcOpeningFilesEachTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleSynthetic1000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
