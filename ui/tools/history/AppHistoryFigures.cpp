/*
 * Turns stored per-app history into what the view shows: one load yields buckets, totals and leak
 * suspects together, and the ranking works on a copy of the totals. The same sort has to go to
 * rankedTotals(), rankingKey(), barScale() and valueText(), so that order, bar length and text
 * speak of one figure. Nothing here keeps state between calls.
 */
#include "ui/tools/history/AppHistoryFigures.h"

#include "model/Formatters.h"

#include <algorithm>
#include <cmath>

namespace vellicor {

AppHistoryData loadAppHistoryData(const AppHistoryStore& store, Time since) {
    AppHistoryData data;
    auto loaded = store.loadWithTotals(since);
    data.buckets = std::move(loaded.buckets);
    data.totals = std::move(loaded.totals);
    // Has to read data.buckets: loaded.buckets has been moved from by now.
    data.leaks = AppHistoryStore::leakSuspects(data.buckets, leakMinimumGrowth);
    return data;
}

double rankingKey(const AppTotals& t, AppHistorySort sort) {
    switch (sort) {
    case AppHistorySort::cpu:
        return t.cpuSeconds;
    case AppHistorySort::energy:
        return t.energyWh;
    case AppHistorySort::memory:
        return static_cast<double>(t.peakMemory);
    case AppHistorySort::disk:
        return t.written;
    case AppHistorySort::network:
        return t.network;
    }
    // Reached only by a value outside the enumerators.
    return 0;
}

std::string valueText(const AppTotals& t, AppHistorySort sort) {
    switch (sort) {
    case AppHistorySort::cpu:
        return durationText(t.cpuSeconds);
    case AppHistorySort::energy:
        return energyListText(t.energyWh);
    case AppHistorySort::memory:
        return formatBytes(static_cast<double>(t.peakMemory)) + " peak";
    case AppHistorySort::disk:
        return formatBytes(t.written);
    case AppHistorySort::network:
        return formatBytes(t.network);
    }
    return {};
}

std::vector<AppTotals> rankedTotals(std::vector<AppTotals> totals, AppHistorySort sort) {
    std::stable_sort(totals.begin(), totals.end(), [sort](const AppTotals& a, const AppTotals& b) {
        return rankingKey(a, sort) > rankingKey(b, sort);
    });
    return totals;
}

double barScale(const std::vector<AppTotals>& ranked, AppHistorySort sort) {
    // Reads just the first entry, so the list must already be ranked by the same figure. With a
    // top of 120, an app at 30 fills 30 / 120 = 0.25 of its bar.
    const double top = ranked.empty() ? 0 : rankingKey(ranked.front(), sort);
    return std::max(top, 0.0001);
}

void sortSamplesByCPU(std::vector<AppSample>& samples) {
    std::stable_sort(samples.begin(), samples.end(),
                     [](const AppSample& a, const AppSample& b) { return a.cpu > b.cpu; });
}

std::vector<AppSample> busiestSamples(const AppBucket& bucket) {
    // A copy, so the bucket keeps its stored order.
    std::vector<AppSample> samples = bucket.a;
    sortSamplesByCPU(samples);
    if (samples.size() > 5) samples.resize(5);
    return samples;
}

std::optional<std::size_t> nearestBucket(const std::vector<AppBucket>& buckets, Time date) {
    if (buckets.empty()) return std::nullopt;
    // Subtracts the smaller moment from the larger, so the distance has no sign.
    auto distance = [date](Time t) { return t > date ? t - date : date - t; };
    std::size_t best = 0;
    // The strict comparison lets the first of equally near buckets stand: with buckets at 10:00
    // and 10:01, a date of 10:00:30 gives index 0.
    for (std::size_t i = 1; i < buckets.size(); ++i)
        if (distance(buckets[i].t) < distance(buckets[best].t)) best = i;
    return best;
}

std::string minuteHeading(Time start, HistoryRange range) {
    const bool withDate = historyRangeSeconds(range) > historyRangeSeconds(HistoryRange::day);
    return formatLocalized(start, withDate ? DateStyle::mediumStyle : DateStyle::none,
                           DateStyle::shortStyle);
}

std::string durationText(double seconds) {
    // Beyond what a whole number holds there is nothing sensible to show; the records only
    // hold finite, non-negative seconds.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18) return "0s";
    // Relies on the check above: converting a double that long long cannot hold is undefined.
    const auto n = static_cast<long long>(seconds); // truncated toward zero
    if (n < 60) return std::to_string(n) + "s";
    if (n < 3600) return std::to_string(n / 60) + "m " + std::to_string(n % 60) + "s";
    // 3725 seconds read "1h 2m": 3725 / 3600 = 1, then 125 / 60 = 2, and the last 5 seconds are
    // dropped.
    return std::to_string(n / 3600) + "h " + std::to_string((n % 3600) / 60) + "m";
}

std::string energyListText(double wattHours) {
    return formatFixed(wattHours, 1) + " Wh";
}

std::string energyDetailText(double wattHours) {
    // Zero reads "<0.1 Wh" too.
    return wattHours >= 0.1 ? formatFixed(wattHours, 1) + " Wh" : "<0.1 Wh";
}

std::string leakText(const LeakSuspect& leak) {
    return formatBytes(static_cast<double>(leak.from)) + " → " +
           formatBytes(static_cast<double>(leak.to)) + " over " +
           std::to_string(static_cast<long long>(std::round(leak.hours))) + "h";
}

std::optional<std::string> appIconPath(std::string_view appId) {
    // The match is case-sensitive and looks at the ending only; whether the path exists is not
    // checked.
    if (appId.ends_with(".app") || appId.ends_with(".desktop")) return std::string(appId);
    return std::nullopt;
}

} // namespace vellicor
