/*
 * Gathers each sample's app figures into sums for the open minute and answers queries over the
 * minutes already on disk. `record` adds to the sums, and the first sample of a different minute
 * makes `flush` pass them through `samples` and `topSamples` to one encoded line, which the writer
 * queue appends. `load` and `loadWithTotals` share `read`, while `totals`, `series` and
 * `leakSuspects` work only on the buckets they are handed. `compactedDay` runs stored minutes
 * through the same parsing, totals and selection, so the units used in `samples`, AppTotalsSum and
 * `compactedDay` must change together.
 */
#include "sampling/history/AppHistoryStore.h"

#include "model/JsonCodec.h"
#include "model/SharedFolder.h"
#include "platform/FileSystem.h"
#include "sampling/history/AppBucketDecoder.h"
#include "sampling/history/AppTotalsSum.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/history/LocalCalendar.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <system_error>
#include <unordered_set>

namespace vellicor {

namespace {

namespace fs = std::filesystem;

// Signed: the result is negative when `to` lies before `from`, as after the clock is set back.
double secondsBetween(Time from, Time to) {
    return std::chrono::duration<double>(to - from).count();
}

// A mean in bytes as a whole count: truncated toward zero, 0 for what is not a number or
// negative, the largest count for what lies beyond it.
std::uint64_t wholeBytes(double v) {
    if (!(v > 0)) return 0;
    // The bound is 2^64, one more than the largest count; converting a double that large to a
    // 64-bit integer would be undefined.
    if (v >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(v);
}

// The two memory figures are whole numbers and need no test. `topSamples` relies on this filter
// too, as its sorts need figures that can be ordered.
bool finiteSample(const AppSample& s) {
    return std::isfinite(s.cpu) && std::isfinite(s.energy) && std::isfinite(s.diskRead) &&
           std::isfinite(s.diskWrite) && std::isfinite(s.network);
}

fs::path dayFile(const fs::path& folder, Time day) {
    return folder / (LocalCalendar::dayName(day) + ".jsonl");
}

} // namespace

// The queue is held by reference and the pool by pointer, so both must outlive the store.
AppHistoryStore::AppHistoryStore(FolderURL folder, Clock clock, Interval interval,
                                 SerialQueue& writer, WorkPool* readers)
    : folder_(std::move(folder)), clock_(std::move(clock)), interval_(std::move(interval)),
      writer_(writer), readers_(readers) {}

// ---- recording ------------------------------------------------------------------------

void AppHistoryStore::record(const Snapshot& s) {
    const Time current = s.date;
    // The weight of this sample: the time since the previous one, but never below half a
    // second and never above ten, so a sample after sleep does not stand for the whole gap.
    const double x = lastSample_ ? secondsBetween(*lastSample_, current) : interval_();
    // A gap of 2 seconds weighs 2, one of 40 weighs 10. The negated test also sends a NaN interval
    // or a negative gap to 0.5.
    const double w = !(x >= 0.5) ? 0.5 : (x > 10 ? 10 : x);
    lastSample_ = current;

    Recent entry{current, {}, {}};
    // Added rather than assigned, so entries of one snapshot that share an id are summed.
    for (const auto& app : s.apps) {
        entry.cpu[app.id] += app.cpu;
        entry.disk[app.id] += app.diskWrite;
    }
    recent_.push_back(std::move(entry));
    // An entry exactly 180 seconds old stays, and so does one dated after `current`, whose age is
    // negative.
    std::erase_if(recent_, [&](const Recent& r) { return secondsBetween(r.date, current) > 180; });

    const Time minute = LocalCalendar::startOfMinute(current);
    // Must come before this sample is added, since the sums still belong to the old minute. The
    // whole weight of the sample that crosses the boundary goes to the new minute.
    if (bucketStart_ && *bucketStart_ != minute) flush(*bucketStart_);
    if (bucketStart_ != minute) {
        bucketStart_ = minute;
        covered_ = 0;
    }
    covered_ += w;

    for (const auto& app : s.apps) {
        // `acc_.size()` is the position a new app is about to take, so the index stays right only
        // while both containers grow and are cleared together.
        auto [it, added] = accIndex_.try_emplace(app.id, acc_.size());
        if (added) acc_.push_back(Acc{.id = app.id, .name = app.name});
        Acc& a = acc_[it->second];
        // Rates become amounts by multiplying with the seconds they stand for: 50 percent over 2
        // seconds adds 100, which `samples` later divides by the covered seconds.
        a.cpu += app.cpu * w;
        a.mem += static_cast<double>(app.memory) * w;
        a.energy += app.energy * w;
        a.read += app.diskRead * w;
        a.write += app.diskWrite * w;
        a.net += (app.netIn + app.netOut) * w;
        a.present += w;
        a.peak = std::max(a.peak, app.memory);
    }
}

// CPU is averaged over all covered seconds, memory over the app's own seconds, and the other
// figures stay sums. An app at 40 percent for 30 of 60 covered seconds gets 1200 / 60 = 20
// percent, but its memory mean covers just those 30 seconds.
std::vector<AppSample> AppHistoryStore::samples(double seconds) const {
    std::vector<AppSample> list;
    list.reserve(acc_.size());
    for (const auto& a : acc_) {
        const double meanMemory = a.mem / std::max(a.present, 1.0);
        AppSample s{.id = a.id,
                    .name = a.name,
                    .cpu = a.cpu / seconds,
                    .memory = 0,
                    .peakMemory = a.peak,
                    .energy = a.energy,
                    .diskRead = a.read,
                    .diskWrite = a.write,
                    .network = a.net};
        // An app whose figures are not all finite numbers cannot be written; it is left out
        // of this minute rather than costing the whole minute.
        if (!finiteSample(s) || !std::isfinite(meanMemory)) continue;
        s.memory = wholeBytes(meanMemory);
        list.push_back(std::move(s));
    }
    return list;
}

void AppHistoryStore::flush(Time start) {
    const double seconds = std::max(covered_, 1.0);
    auto list = samples(seconds);
    // Cleared ahead of the early returns below, so a minute that yields no line cannot leak into
    // the next one.
    acc_.clear();
    accIndex_.clear();
    auto kept = topSamples(list, keepPerBucket);
    if (kept.empty()) return;
    auto line = encodeJson(AppBucket{.t = start, .d = 60, .a = std::move(kept)},
                           DateForm::secondsSince1970);
    if (!line) return;
    line->push_back('\n');
    // The folder is made by the first minute written, never by reading.
    fs::path folder = folder_();
    // Named after the minute's start: the minute 23:59 goes to the day it belongs to although it
    // is flushed after midnight.
    fs::path file = dayFile(folder, start);
    // The job owns its paths and bytes and touches no member, so recording can go on without a
    // lock while it waits in the queue.
    writer_.async([folder = std::move(folder), file = std::move(file), bytes = std::move(*line)] {
        createFolders(folder);
        appendLine(file, bytes);
    });
}

std::vector<AppSample> AppHistoryStore::topSamples(const std::vector<AppSample>& list, int limit) {
    if (limit <= 0 || list.empty()) return {};
    // A limit of 15 gives 5 places per figure and 20 gives 6. Five figures can thus name up to 25
    // apps for 15 places, hence the cut by CPU at the end.
    const std::size_t per = static_cast<std::size_t>(limit < 9 ? 3 : limit / 3);
    std::unordered_set<std::string> keep;
    std::vector<std::size_t> order(list.size());

    auto leaders = [&](double AppSample::*figure, bool onlyAboveZero) {
        // Refilled for each figure, so that ties fall back to the order of `list` and not to the
        // ranking of the figure before.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return list[a].*figure > list[b].*figure;
        });
        for (std::size_t i = 0; i < std::min(per, order.size()); ++i) {
            const AppSample& s = list[order[i]];
            if (!onlyAboveZero || s.*figure > 0) keep.insert(s.id);
        }
    };
    for (auto figure :
         {&AppSample::cpu, &AppSample::energy, &AppSample::diskWrite, &AppSample::network})
        leaders(figure, true);
    // Memory is an integer and does not fit the pointer to a double member that `leaders` takes.
    // Its leaders qualify even at 0.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return list[a].memory > list[b].memory; });
    for (std::size_t i = 0; i < std::min(per, order.size()); ++i)
        keep.insert(list[order[i]].id);

    std::vector<AppSample> result;
    for (const auto& s : list)
        if (keep.contains(s.id)) result.push_back(s);
    std::stable_sort(result.begin(), result.end(),
                     [](const AppSample& a, const AppSample& b) { return a.cpu > b.cpu; });
    if (result.size() > static_cast<std::size_t>(limit))
        result.resize(static_cast<std::size_t>(limit));
    return result;
}

// ---- reading back ---------------------------------------------------------------------

std::vector<AppBucket> AppHistoryStore::parseDay(std::string_view text) {
    AppBucketDecoder decoder;
    return decoder.decodeLines(text);
}

std::vector<AppBucket> AppHistoryStore::read(Time since, AppTotalsSum* totals) const {
    std::vector<fs::path> files;
    const fs::path folder = folder_();
    std::optional<Time> day = LocalCalendar::startOfDay(since);
    while (day && *day <= clock_()) {
        files.push_back(dayFile(folder, *day));
        day = LocalCalendar::addingDays(*day, 1);
    }
    std::vector<AppBucket> kept;
    AppBucketDecoder::readFiles(
        readers_, files,
        [&](std::size_t, std::size_t buckets) {
            // Sized from the first file that reports a count, as if all were alike: 1440 buckets
            // and 30 files reserve 43,200 places.
            if (kept.empty()) kept.reserve(buckets * files.size());
        },
        [&](std::size_t, AppBucket&& bucket) {
            // The first day's file also holds minutes before `since`. They must be dropped before
            // the sum sees them, because it remembers the addresses of id buffers, and only the
            // buckets in `kept` keep those alive.
            if (bucket.t < since) return;
            // Has to precede the move, which takes the samples out of `bucket`.
            if (totals) totals->add(bucket);
            kept.push_back(std::move(bucket));
        });
    return kept;
}

std::vector<AppBucket> AppHistoryStore::load(Time since) const {
    return read(since, nullptr);
}

AppHistoryStore::Loaded AppHistoryStore::loadWithTotals(Time since) const {
    AppTotalsSum sum;
    Loaded loaded;
    loaded.buckets = read(since, &sum);
    loaded.totals = sum.take();
    return loaded;
}

std::vector<AppTotals> AppHistoryStore::totals(const std::vector<AppBucket>& buckets) {
    AppTotalsSum sum;
    for (const auto& b : buckets)
        sum.add(b);
    return sum.take();
}

std::vector<AppPoint> AppHistoryStore::series(const std::vector<AppBucket>& buckets,
                                              std::string_view appId) {
    std::vector<AppPoint> points;
    for (const auto& b : buckets) {
        auto it =
            std::find_if(b.a.begin(), b.a.end(), [&](const AppSample& s) { return s.id == appId; });
        // A bucket without the app gives no point, so the chart gets a gap and not a zero.
        if (it != b.a.end()) points.push_back(AppPoint{b.t, it->cpu, it->memory});
    }
    return points;
}

// Expects buckets in time order. An app is reported when it has at least 45 points over at least
// an hour, its mean memory grew enough from the first tenth to the last, and memory follows time
// closely along the whole way.
std::vector<LeakSuspect> AppHistoryStore::leakSuspects(const std::vector<AppBucket>& buckets,
                                                       std::uint64_t minimumGrowth) {
    struct Points {
        std::string id;
        SharedString name;
        std::vector<std::pair<double, double>> p; // (seconds since 1970, memory)
    };
    std::vector<Points> apps;
    // Found by the id's buffer first, which the buckets of one load share, then by its text.
    std::unordered_map<const std::string*, std::size_t> byBuffer;
    std::unordered_map<std::string, std::size_t> byText;
    auto slot = [&](const SharedString& id) {
        const std::string* buffer = &id.str();
        if (auto found = byBuffer.find(buffer); found != byBuffer.end()) return found->second;
        auto [it, added] = byText.try_emplace(id.str(), apps.size());
        if (added) apps.push_back(Points{.id = id});
        byBuffer.emplace(buffer, it->second);
        return it->second;
    };
    for (const auto& b : buckets) {
        const double t = secondsSince1970(b.t);
        for (const auto& s : b.a) {
            Points& app = apps[slot(s.id)];
            // Replaced only when the buffer differs, which leaves the latest name without copying
            // the text for every sample.
            if (!app.name.sharesWith(s.name)) app.name = s.name;
            app.p.emplace_back(t, static_cast<double>(s.memory));
        }
    }

    std::vector<LeakSuspect> suspects;
    for (const auto& app : apps) {
        const auto& p = app.p;
        const std::size_t n = p.size();
        if (n < 45) continue;
        const double hours = (p.back().first - p.front().first) / 3600;
        if (!(hours >= 1)) continue;
        // 45 points give k = 4 and 120 give 12; with at least 45 points the two ends never
        // overlap.
        const std::size_t k = std::max<std::size_t>(n / 10, 4);
        double first = 0, last = 0;
        for (std::size_t i = 0; i < k; ++i) {
            first += p[i].second;
            last += p[n - k + i].second;
        }
        first /= static_cast<double>(k);
        last /= static_cast<double>(k);
        // The first test keeps out an app that did not grow even when `minimumGrowth` is 0.
        if (!(last > first && last - first >= static_cast<double>(minimumGrowth))) continue;

        // What follows is the Pearson correlation of memory with time. Rising steadily gives an r
        // near 1, while a single jump or a sawtooth gives less and can fall below 0.8.
        double mt = 0, mm = 0;
        for (const auto& [t, m] : p) {
            mt += t;
            mm += m;
        }
        mt /= static_cast<double>(n);
        mm /= static_cast<double>(n);
        double sxx = 0, syy = 0, sxy = 0;
        for (const auto& [t, m] : p) {
            sxx += (t - mt) * (t - mt);
            syy += (m - mm) * (m - mm);
            sxy += (t - mt) * (m - mm);
        }
        // Memory that never changes has no spread, and r would be a division by zero.
        if (!(sxx > 0 && syy > 0)) continue;
        const double r = sxy / (std::sqrt(sxx) * std::sqrt(syy));
        if (!(r >= 0.8)) continue;
        suspects.push_back(LeakSuspect{.id = app.id,
                                       .name = app.name,
                                       .from = wholeBytes(first),
                                       .to = wholeBytes(last),
                                       .hours = hours});
    }
    // The unsigned differences cannot wrap, as each suspect passed the test that `last` exceeds
    // `first`.
    std::stable_sort(
        suspects.begin(), suspects.end(),
        [](const LeakSuspect& a, const LeakSuspect& b) { return a.to - a.from > b.to - b.from; });
    return suspects;
}

std::map<std::string, double> AppHistoryStore::recentAverages(RecentFigure figure,
                                                              double window) const {
    std::map<std::string, double> averages;
    if (recent_.empty()) return averages;
    const Time newest = recent_.back().date;
    std::size_t chosen = 0;
    for (const auto& entry : recent_) {
        if (!(secondsBetween(entry.date, newest) <= window)) continue;
        ++chosen;
        for (const auto& [id, value] : figure == RecentFigure::cpu ? entry.cpu : entry.disk)
            averages[id] += value;
    }
    // The newest entry has age 0, so this happens only for a negative or NaN window.
    if (chosen == 0) return {};
    // Divided by the entries chosen, not by those holding the app: 30 in two of three entries
    // averages 20.
    for (auto& [id, sum] : averages)
        sum /= static_cast<double>(chosen);
    return averages;
}

double AppHistoryStore::recentSpan() const {
    if (recent_.empty()) return 0;
    return secondsBetween(recent_.front().date, recent_.back().date);
}

// ---- maintenance ----------------------------------------------------------------------

void AppHistoryStore::maintain(std::int64_t days) {
    // Folder and time are read here on the caller's thread; the job gets values only. Sharing the
    // queue with the appends keeps a rewrite from running in the middle of one.
    fs::path folder = folder_();
    const Time current = clock_();
    writer_.async([days, folder = std::move(folder), current] { compact(days, folder, current); });
}

void AppHistoryStore::compact(std::int64_t days, const fs::path& folder, Time current) {
    const int back = static_cast<int>(std::clamp<std::int64_t>(days, 1, 1'000'000));
    const Time cutoff = LocalCalendar::addingDays(current, -back).value_or(current);
    const Time old = LocalCalendar::addingDays(current, -3).value_or(current);
    for (const auto& name : listFolder(folder)) {
        const fs::path entry = folder / name;
        const fs::path asPath(name);
        if (asPath.extension() != ".jsonl") continue;
        auto day = LocalCalendar::parseDayName(asPath.stem().string());
        if (!day) continue;
        // Deletion is tested first. With a retention of 3 days or less `cutoff` is no earlier than
        // `old`, so no file reaches the compaction.
        if (*day < cutoff) {
            std::error_code ignored;
            fs::remove_all(entry, ignored);
        } else if (*day < old) {
            auto text = readFile(entry);
            if (!text) continue;
            if (auto hourly = compactedDay(*text)) writeFileAtomically(entry, *hourly);
        }
    }
}

std::optional<std::string> AppHistoryStore::compactedDay(std::string_view text) {
    auto buckets = parseDay(text);
    if (buckets.empty()) return std::nullopt;
    // Keeps repeated maintenance from rewriting finished days. A file with even one shorter bucket
    // is compacted again as a whole, its hourly buckets weighted by their length.
    if (std::all_of(buckets.begin(), buckets.end(), [](const AppBucket& b) { return b.d >= 3600; }))
        return std::nullopt;

    std::map<Time, std::vector<AppBucket>> hours;
    // The map's order makes the hours come out ascending, whatever the order of the lines.
    for (auto& b : buckets)
        hours[LocalCalendar::startOfHour(b.t)].push_back(std::move(b));

    std::string out;
    for (const auto& [hour, group] : hours) {
        std::vector<AppSample> list;
        for (const auto& t : totals(group)) {
            // Turns totals back into stored units: 50 percent for half an hour is 900 CPU seconds,
            // or 25 percent of the hour. The factor 3600 on energy undoes the division in
            // AppTotalsSum.
            AppSample s{.id = t.id,
                        .name = t.name,
                        .cpu = t.cpuSeconds / 3600 * 100,
                        .memory = t.avgMemory,
                        .peakMemory = t.peakMemory,
                        .energy = t.energyWh * 3600,
                        .diskRead = t.read,
                        .diskWrite = t.written,
                        .network = t.network};
            // Sums can overflow to infinity only on damaged input; such an app is dropped
            // so the hour is still written.
            if (finiteSample(s)) list.push_back(std::move(s));
        }
        // The length of 3600 is what marks the bucket as hourly for the check at the top.
        auto line = encodeJson(AppBucket{.t = hour, .d = 3600, .a = topSamples(list, keepPerHour)},
                               DateForm::secondsSince1970);
        if (!line) continue;
        out += *line;
        out += '\n';
    }
    return out;
}

void AppHistoryStore::clearAll() {
    std::error_code ignored;
    fs::remove_all(folder_(), ignored);
}

} // namespace vellicor
