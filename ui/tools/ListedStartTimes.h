#pragma once

// The start time of each process of a list the Monitor published (listening ports, agent
// sessions and their children), as the samples around that list recorded it. A button that
// ends a listed process signals it only while the process under that id still has this start
// time: an id is given to a newcomer once its process ends, and the list can be up to five
// seconds old.
//
// A list's processes take their times from the sample current when the list arrives; one that
// sample does not hold yet (a process younger than it) takes its time from the first later
// sample that holds it. A process that stays listed keeps the time it was first seen with, so
// an id taken over by another process in the meantime is never signalled.

#include "model/Snapshot.h"
#include "model/Time.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vellicor {

class ListedStartTimes {
public:
    // A new list; `processes` is the latest sample's process list.
    void setListed(const std::vector<std::int32_t>& pids,
                   const std::vector<ProcessUsage>& processes);
    // A new sample: the listed processes still without a time take theirs from it.
    void fill(const std::vector<ProcessUsage>& processes);

    // None for a process that is not listed or that no sample has shown yet.
    std::optional<Time> started(std::int32_t pid) const;

private:
    std::unordered_set<std::int32_t> listed_;
    std::unordered_map<std::int32_t, Time> times_;
};

} // namespace vellicor
