#pragma once

// What the per-app history view computes from the per-app history before it draws anything:
// the load of a range (buckets, per-app totals and growing-memory suspects), the ranking of
// the totals by the chosen figure, the busiest apps of one bucket, the bucket nearest to a
// moment, and the texts of durations, energy and memory growth. Plain functions on plain
// values, so the view's rules can be checked without drawing it.

#include "model/Time.h"
#include "sampling/history/AppBucket.h"
#include "sampling/history/AppHistoryStore.h"
#include "ui/tools/history/HistoryRange.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// What one load of a range gives the view.
struct AppHistoryData {
    std::vector<AppBucket> buckets; // oldest first
    std::vector<AppTotals> totals;  // one per app, in no defined order
    std::vector<LeakSuspect> leaks; // largest growth first
};

// Memory that grows by less than this over a range is not called a leak: 512 MiB.
inline constexpr std::uint64_t leakMinimumGrowth = 536'870'912;

// Reads the buckets from `since` on and works out their totals and leak suspects. Reads and
// computes on the calling thread: a month of files takes a while, so never the window's.
AppHistoryData loadAppHistoryData(const AppHistoryStore& store, Time since);

// The figures the app list can be ranked by; the raw values are the texts of their segments.
enum class AppHistorySort { cpu, energy, memory, disk, network };

inline constexpr std::array<AppHistorySort, 5> allAppHistorySorts = {
    AppHistorySort::cpu, AppHistorySort::energy, AppHistorySort::memory, AppHistorySort::disk,
    AppHistorySort::network};

constexpr std::string_view rawValue(AppHistorySort sort) {
    constexpr std::string_view names[] = {"CPU time", "Energy", "Memory", "Disk written",
                                          "Network"};
    return names[static_cast<int>(sort)];
}

// Exactly the five raw values; any other text gives none.
constexpr std::optional<AppHistorySort> appHistorySortFromRaw(std::string_view raw) {
    for (AppHistorySort sort : allAppHistorySorts)
        if (rawValue(sort) == raw) return sort;
    return std::nullopt;
}

// The figure an app is ranked by (larger first): CPU seconds, watt-hours, peak memory, bytes
// written, bytes of network traffic.
double rankingKey(const AppTotals& totals, AppHistorySort sort);

// The figure as the list shows it: "2h 3m", "0.1 Wh", "1.2 GB peak", "340 MB", "1.1 GB".
std::string valueText(const AppTotals& totals, AppHistorySort sort);

// A copy of `totals` ranked by the figure, largest first; equal figures keep their order.
std::vector<AppTotals> rankedTotals(std::vector<AppTotals> totals, AppHistorySort sort);

// The figure that fills a bar: the first ranked app's, but at least 0.0001 so that a list of
// zeros has a scale (and empty bars).
double barScale(const std::vector<AppTotals>& ranked, AppHistorySort sort);

// Sorts by CPU, largest first; equal CPU keeps the stored order.
void sortSamplesByCPU(std::vector<AppSample>& samples);

// The busiest apps of a bucket: its samples by CPU, the first five.
std::vector<AppSample> busiestSamples(const AppBucket& bucket);

// The index of the bucket whose start lies nearest to `date`; of equally near buckets the
// earlier. None without buckets.
std::optional<std::size_t> nearestBucket(const std::vector<AppBucket>& buckets, Time date);

// The heading of a bucket's list: its time of day, with the date before it for ranges longer
// than 24 hours.
std::string minuteHeading(Time start, HistoryRange range);

// Whole seconds as "45s", "12m 5s" or "2h 3m" (truncated toward zero; a value that is not a
// finite number in range reads "0s").
std::string durationText(double seconds);

// Energy in the list ("0.0 Wh" for 0.04) and in the app's detail ("<0.1 Wh" below 0.1).
std::string energyListText(double wattHours);
std::string energyDetailText(double wattHours);

// "3.2 GB → 4.1 GB over 3h": the growth and its length in whole hours (halves away from zero).
std::string leakText(const LeakSuspect& leak);

// The icon path of an app id: the id itself when it names a bundle (".app") or a desktop
// entry (".desktop"), else none (the generic executable icon).
std::optional<std::string> appIconPath(std::string_view appId);

} // namespace vellicor
