// The minute history of the whole machine read back over a year: 365 day files of 1,440
// points each, with unrounded figures and every optional figure present, read the way the
// history page asks for it (thinned to a chart's 1,000 points). Nearly all of it is the
// decoding of the points, one element of each file's array at a time.

#include "model/JsonCodec.h"
#include "platform/FileSystem.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/history/LocalCalendar.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

struct Year {
    fs::path folder;
    Time today = LocalCalendar::startOfDay(now());

    Year() {
        folder =
            fs::temp_directory_path() / ("vellicor-bench-history-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int back = 364; back >= 0; --back) {
            const Time day = *LocalCalendar::addingDays(today, -back);
            std::vector<MetricPoint> points;
            points.reserve(1440);
            for (int minute = 0; minute < 1440; ++minute) {
                MetricPoint p;
                p.date = day + std::chrono::minutes(minute);
                p.cpu = unit(rng);
                p.memory = unit(rng);
                p.memoryUsed = static_cast<std::uint64_t>(8e9 + 8e9 * unit(rng));
                p.gpu = unit(rng);
                p.netIn = 1e6 * unit(rng);
                p.netOut = 1e5 * unit(rng);
                p.diskRead = 1e7 * unit(rng);
                p.diskWrite = 1e7 * unit(rng);
                p.power = 5 + 20 * unit(rng);
                p.cpuTemp = 40 + 40 * unit(rng);
                p.battery = unit(rng);
                points.push_back(p);
            }
            writeFileAtomically(folder / (LocalCalendar::dayName(day) + ".json"),
                                *encodeJson(points, DateForm::secondsSince1970));
        }
    }
    ~Year() { fs::remove_all(folder); }
};

void MetricHistoryReadYear(benchmark::State& state) {
    static Year year;
    SerialQueue writer{"bench-history"};
    HistoryStore store([] { return year.folder; }, [] { return now(); }, writer);
    const Time since = *LocalCalendar::addingDays(year.today, -364);
    std::size_t points = 0;
    for (auto _ : state) {
        auto read = store.points(since, 1000);
        points = read.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["points"] = static_cast<double>(points);
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(year.folder))
        bytes += entry.file_size();
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(MetricHistoryReadYear)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
