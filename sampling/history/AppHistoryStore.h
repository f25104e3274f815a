#pragma once

// The history of the busiest apps. After every sample the store adds each app's figures,
// weighted by the time since the previous sample, to the sums of the open minute; when the
// first sample of a later minute arrives, the closed minute becomes one AppBucket of at most
// 15 apps (the leaders in CPU, energy, disk writes, network and memory), appended as one JSON
// line to the file of its local day in the folder "AppHistory". It also keeps the per-app CPU
// and disk-write figures of the last 180 seconds in memory for the diagnosis.
//
// Reading back: `load` reads the buckets of a time range, `totals`, `series` and
// `leakSuspects` work on what it read. Maintenance deletes the day files past the retention
// and rewrites those three or more days old as hourly buckets of at most 20 apps.
//
// The recording and the recent figures belong to the main thread. Appends and maintenance run
// on the history writer (the serial queue both stores are given), one job at a time; the queries
// over files touch no state of the store and may run on any thread.

#include "model/Snapshot.h"
#include "sampling/SerialQueue.h"
#include "sampling/history/AppBucket.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellicor {

class WorkPool;

// One app summed over a list of buckets.
struct AppTotals {
    std::string id;
    std::string name; // in the first bucket that holds the app
    double cpuSeconds = 0;
    double energyWh = 0;
    std::uint64_t avgMemory = 0; // weighted by bucket length
    std::uint64_t peakMemory = 0;
    double read = 0;
    double written = 0;
    double network = 0;
    double minutesSeen = 0;
};

// An app whose memory grows steadily.
struct LeakSuspect {
    std::string id;
    std::string name; // in the last bucket that holds the app
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    double hours = 0;
};

// One point of an app's chart.
struct AppPoint {
    Time date{};
    double cpu = 0;
    std::uint64_t memory = 0;
};

class AppHistoryStore {
public:
    using Clock = std::function<Time()>;
    // Gives where the folder "AppHistory" is. Reading never creates it; the first minute
    // appended does.
    using FolderURL = std::function<std::filesystem::path()>;
    // The sample interval setting, in seconds.
    using Interval = std::function<double()>;

    // The most apps a minute bucket keeps, and an hourly bucket.
    static constexpr int keepPerBucket = 15;
    static constexpr int keepPerHour = 20;

    // Loads read their day files on `readers` beside the calling thread; none: on the calling
    // thread alone.
    AppHistoryStore(FolderURL folder, Clock clock, Interval interval, SerialQueue& writer,
                    WorkPool* readers = nullptr);

    // Recording (main thread).
    void record(const Snapshot& snapshot);

    // The buckets whose start is at or after `since`: the day files from the day of `since`
    // up to today, in date order, each in line order. Lines that do not decode are skipped.
    std::vector<AppBucket> load(Time since) const;

    // The same buckets with their `totals`, summed as each bucket is decoded.
    struct Loaded {
        std::vector<AppBucket> buckets;
        std::vector<AppTotals> totals;
    };
    Loaded loadWithTotals(Time since) const;

    static std::vector<AppTotals> totals(const std::vector<AppBucket>& buckets);
    static std::vector<AppPoint> series(const std::vector<AppBucket>& buckets,
                                        std::string_view appId);
    static std::vector<LeakSuspect> leakSuspects(const std::vector<AppBucket>& buckets,
                                                 std::uint64_t minimumGrowth);

    // The two figures kept for the last 180 seconds.
    enum class RecentFigure { cpu, disk };
    // The mean per app over the recent entries at most `window` seconds older than the newest;
    // an app missing from some of them counts 0 there. Main thread.
    std::map<std::string, double> recentAverages(RecentFigure figure, double window) const;
    // Seconds between the oldest and the newest recent entry; 0 without entries. Main thread.
    double recentSpan() const;

    // Deletes the day files past max(days, 1) calendar days and compacts those three or more
    // days old, on the history writer; returns at once. Main thread.
    void maintain(std::int64_t days);

    // Erases the whole folder; the open minute and the recent entries stay. Main thread.
    void clearAll();

    // The work of `maintain` on `folder` as of `current`; runs on the calling thread.
    static void compact(std::int64_t days, const std::filesystem::path& folder, Time current);

    // One day file rewritten as hourly buckets, or absent when it is to stay as it is (it
    // cannot be read, no line decodes, or it holds hourly buckets only).
    static std::optional<std::string> compactedDay(std::string_view text);

    // At most `limit` of the samples: per figure (CPU, energy, writes, network) the leaders
    // above 0 and the leaders in memory qualify, then the highest CPU among them are kept,
    // highest first. Equal figures keep the samples' order.
    static std::vector<AppSample> topSamples(const std::vector<AppSample>& samples, int limit);

    // The buckets of one day file's text; lines that do not decode are skipped.
    static std::vector<AppBucket> parseDay(std::string_view text);

private:
    struct Acc {
        std::string id;
        std::string name;
        double cpu = 0, mem = 0, energy = 0, read = 0, write = 0, net = 0;
        std::uint64_t peak = 0;
        double present = 0;
    };
    struct Recent {
        Time date;
        std::unordered_map<std::string, double> cpu;
        std::unordered_map<std::string, double> disk;
    };

    void flush(Time start);
    // The buckets from `since` on; with `totals`, summed into them as they are decoded.
    std::vector<AppBucket> read(Time since, class AppTotalsSum* totals) const;
    std::vector<AppSample> samples(double seconds) const;

    FolderURL folder_;
    Clock clock_;
    Interval interval_;
    SerialQueue& writer_;
    WorkPool* readers_;

    // The open minute: its sums in the order the apps first appeared, and their index by id.
    std::vector<Acc> acc_;
    std::unordered_map<std::string, std::size_t> accIndex_;
    std::optional<Time> bucketStart_;
    double covered_ = 0;
    std::optional<Time> lastSample_;
    std::deque<Recent> recent_;
};

} // namespace vellicor
