/*
 * Keeps the first start time seen for each listed pid until that pid leaves the list.
 */
#include "ui/tools/ListedStartTimes.h"

namespace vellicor {

void ListedStartTimes::setListed(const std::vector<std::int32_t>& pids,
                                 const std::vector<ProcessUsage>& processes) {
    listed_ = std::unordered_set<std::int32_t>(pids.begin(), pids.end());
    // Dropped before filling, so a pid listed again later starts afresh.
    std::erase_if(times_, [this](const auto& entry) { return !listed_.contains(entry.first); });
    fill(processes);
}

void ListedStartTimes::fill(const std::vector<ProcessUsage>& processes) {
    // times_ holds only listed pids, so equal sizes mean none is missing.
    if (times_.size() == listed_.size()) return;
    for (const auto& p : processes)
        if (p.started && listed_.contains(p.pid)) times_.try_emplace(p.pid, *p.started);
}

std::optional<Time> ListedStartTimes::started(std::int32_t pid) const {
    auto it = times_.find(pid);
    if (it == times_.end()) return std::nullopt;
    return it->second;
}

} // namespace vellicor
