// The per-app history read back and compacted at its largest: 30 days of minute files, each
// 1,440 lines of 15 apps, as if compaction had never run. Figures are unrounded, ids and
// names as long as real desktop entries, so the files are as large as the app makes them.
// Goal: the 30-day load under 300 ms on one core. For comparison, the month the app really
// keeps: today and the two days before in minutes, the 27 days before them compacted.
// The files are shared out among the loading thread and a work pool as the app makes it (one
// thread per core the process may use, 2 to 8), made for each benchmark, so that its threads
// keep the cores the benchmark runs on. Beside them, the floors: reading the files' bytes, and
// reading them and running RapidJSON's event parser over each line with nothing done on its
// events (which the decoding of the lines pays).

#include "model/JsonDecoder.h"
#include "platform/FileSystem.h"
#include "sampling/WorkPool.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/LocalCalendar.h"
#include "ui/tools/history/AppHistoryFigures.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <sched.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

std::string minuteDay(Time day, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::string text;
    for (int minute = 0; minute < 1440; ++minute) {
        AppBucket b{.t = day + std::chrono::minutes(minute), .d = 60, .a = {}};
        for (int i = 0; i < 15; ++i) {
            const std::string name = "Application Number " + std::to_string(i);
            const auto memory = static_cast<std::uint64_t>(2e8 + 1e9 * unit(rng));
            b.a.push_back(AppSample{
                .id = "/usr/share/applications/org.example.Application" + std::to_string(i) +
                      ".desktop",
                .name = name,
                .cpu = 100 * unit(rng),
                .memory = memory,
                .peakMemory = memory + 1234567,
                .energy = 0,
                .diskRead = 1e6 * unit(rng),
                .diskWrite = 1e6 * unit(rng),
                .network = 1e5 * unit(rng),
            });
        }
        text += *encodeJson(b, DateForm::secondsSince1970);
        text += '\n';
    }
    return text;
}

struct Days {
    fs::path folder;          // 30 days in minute form
    fs::path compactedFolder; // the same month as maintenance leaves it
    Time today = LocalCalendar::startOfDay(now());
    std::string sampleDay;

    Days() {
        const std::string id = std::to_string(::getpid());
        folder = fs::temp_directory_path() / ("vellicor-bench-" + id);
        compactedFolder = fs::temp_directory_path() / ("vellicor-bench-compacted-" + id);
        fs::create_directories(folder);
        fs::create_directories(compactedFolder);
        std::mt19937_64 rng(42);
        for (int back = 29; back >= 0; --back) {
            const Time day = *LocalCalendar::addingDays(today, -back);
            const std::string name = LocalCalendar::dayName(day) + ".jsonl";
            std::string text = minuteDay(day, rng);
            writeFileAtomically(folder / name, text);
            writeFileAtomically(compactedFolder / name,
                                back < 3 ? text : *AppHistoryStore::compactedDay(text));
            if (back == 5) sampleDay = std::move(text);
        }
    }
    ~Days() {
        fs::remove_all(folder);
        fs::remove_all(compactedFolder);
    }
};

Days& days() {
    static Days d;
    return d;
}

void load30Days(benchmark::State& state, const fs::path& folder) {
    Days& d = days();
    SerialQueue writer{"test-history"};
    WorkPool pool;
    AppHistoryStore store([&] { return folder; }, [] { return now(); }, [] { return 2.0; }, writer,
                          &pool);
    const Time since = *LocalCalendar::addingDays(d.today, -29);
    std::size_t buckets = 0;
    for (auto _ : state) {
        auto loaded = store.load(since);
        buckets = loaded.size();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["buckets"] = static_cast<double>(buckets);
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        bytes += entry.file_size();
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void AppHistoryLoad30Days(benchmark::State& state) {
    load30Days(state, days().folder);
}
BENCHMARK(AppHistoryLoad30Days)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one core: the pool's threads, made by the pinned load, keep to that core too.
void AppHistoryLoad30DaysOneCore(benchmark::State& state) {
    cpu_set_t all;
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    sched_setaffinity(0, sizeof one, &one);
    load30Days(state, days().folder);
    sched_setaffinity(0, sizeof all, &all);
}
BENCHMARK(AppHistoryLoad30DaysOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<fs::path> dayFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

// Floor: the bytes of the 30 files, read into memory.
void AppHistoryReadFiles30Days(benchmark::State& state) {
    const auto files = dayFiles(days().folder);
    for (auto _ : state) {
        for (const auto& file : files) {
            auto text = readFile(file);
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(AppHistoryReadFiles30Days)->Unit(benchmark::kMillisecond);

// Floor: the bytes read and every line parsed, its events ignored (one core).
void AppHistoryParseLines30Days(benchmark::State& state) {
    const auto files = dayFiles(days().folder);
    rapidjson::Reader reader;
    rapidjson::BaseReaderHandler<> ignore;
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const auto& file : files) {
            auto text = readFile(file);
            if (!text) continue;
            const std::size_t size = text->size();
            text->append(16, '\0');
            for (std::size_t at = 0; at < size;) {
                const std::size_t end = std::min(text->find('\n', at), size);
                (*text)[end] = '\0';
                rapidjson::InsituStringStream line(text->data() + at);
                if (end > at && !reader
                                     .Parse<rapidjson::kParseInsituFlag |
                                            rapidjson::kParseNumbersAsStringsFlag>(line, ignore)
                                     .IsError())
                    ++lines;
                at = end + 1;
            }
        }
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(AppHistoryParseLines30Days)->Unit(benchmark::kMillisecond);

void AppHistoryLoad30DaysCompacted(benchmark::State& state) {
    load30Days(state, days().compactedFolder);
}
BENCHMARK(AppHistoryLoad30DaysCompacted)->Unit(benchmark::kMillisecond);

// The History page's click on "30 days": from asking for the month to the buckets, the apps'
// totals and the growing-memory suspects being ready for the view, on the month the app keeps
// and on the worst case.
void clickToReady(benchmark::State& state, const fs::path& folder) {
    Days& d = days();
    SerialQueue writer{"test-history"};
    WorkPool pool;
    AppHistoryStore store([&] { return folder; }, [] { return now(); }, [] { return 2.0; }, writer,
                          &pool);
    const Time since = *LocalCalendar::addingDays(d.today, -29);
    for (auto _ : state) {
        AppHistoryData data = loadAppHistoryData(store, since);
        benchmark::DoNotOptimize(data);
    }
}

void AppHistoryMonthClickToReady(benchmark::State& state) {
    clickToReady(state, days().compactedFolder);
}
BENCHMARK(AppHistoryMonthClickToReady)->Unit(benchmark::kMillisecond)->UseRealTime();

void AppHistoryMinuteMonthClickToReady(benchmark::State& state) {
    clickToReady(state, days().folder);
}
BENCHMARK(AppHistoryMinuteMonthClickToReady)->Unit(benchmark::kMillisecond)->UseRealTime();

void AppHistoryCompactOneDay(benchmark::State& state) {
    const std::string& text = days().sampleDay;
    for (auto _ : state) {
        auto hourly = AppHistoryStore::compactedDay(text);
        benchmark::DoNotOptimize(hourly);
    }
}
BENCHMARK(AppHistoryCompactOneDay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
