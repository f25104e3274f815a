/*
 * Adds buckets to running sums per app, until `take` divides the memory sum by the minutes seen
 * and hands the totals out. `list_` and `weighted_` grow together in `slot`, so one index serves
 * both.
 */
#include "sampling/history/AppTotalsSum.h"

#include <algorithm>

namespace vellicor {

namespace {

// As AppHistoryStore writes means in bytes: truncated toward zero, 0 for what is not a number
// or negative, the largest count for what lies beyond it.
std::uint64_t wholeBytes(double v) {
    if (!(v > 0)) return 0;
    if (v >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(v);
}

} // namespace

std::size_t AppTotalsSum::slot(const AppSample& s) {
    const std::string* buffer = &s.id.str();
    if (auto found = byBuffer_.find(buffer); found != byBuffer_.end()) return found->second;
    auto [it, added] = byText_.try_emplace(s.id.str(), list_.size());
    if (added) {
        list_.push_back(AppTotals{.id = s.id, .name = s.name});
        weighted_.push_back(0);
    }
    // Known text in a new buffer gets its own address entry, so the next lookup skips the text.
    byBuffer_.emplace(buffer, it->second);
    return it->second;
}

void AppTotalsSum::add(const AppBucket& b) {
    for (const auto& s : b.a) {
        const std::size_t i = slot(s);
        AppTotals& t = list_[i];
        // A mean of 50 percent over 60 seconds adds 30 CPU seconds.
        t.cpuSeconds += s.cpu / 100 * b.d;
        t.energyWh += s.energy / 3600;
        t.peakMemory = std::max(t.peakMemory, s.peakMemory);
        t.read += s.diskRead;
        t.written += s.diskWrite;
        t.network += s.network;
        t.minutesSeen += b.d / 60;
        weighted_[i] += static_cast<double>(s.memory) * b.d / 60;
    }
}

std::vector<AppTotals> AppTotalsSum::take() {
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (list_[i].minutesSeen > 0)
            list_[i].avgMemory = wholeBytes(weighted_[i] / list_[i].minutesSeen);
    // Moved out before the reset, which also forgets buffer addresses that may not stay valid.
    std::vector<AppTotals> list = std::move(list_);
    *this = AppTotalsSum{};
    return list;
}

} // namespace vellicor
