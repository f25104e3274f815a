#pragma once

// The per-app totals of a list of buckets, summed one bucket at a time, so that a load can sum
// each bucket as it is decoded instead of going over the whole month again afterwards. Apps
// are found by their id's buffer first: the buckets of one load share each id (the decoder
// keeps every text once), so a month's million samples are matched by address rather than by
// hashing their text; an id not seen by its buffer yet is matched by its text.

#include "sampling/history/AppBucket.h"
#include "sampling/history/AppHistoryStore.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace vellicor {

class AppTotalsSum {
public:
    // Adds a bucket's apps; the ids' buffers must outlive the sum (the buckets hold them).
    void add(const AppBucket& bucket);

    // The totals, one per app in the order the apps first appeared; the sum is empty after.
    std::vector<AppTotals> take();

private:
    std::size_t slot(const AppSample& sample);

    std::vector<AppTotals> list_;
    std::vector<double> weighted_; // memory times minutes present, per app
    std::unordered_map<const std::string*, std::size_t> byBuffer_;
    std::unordered_map<std::string, std::size_t> byText_;
};

} // namespace vellicor
