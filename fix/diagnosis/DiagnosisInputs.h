#pragma once

// Everything the diagnosis rules look at, gathered once per check so that the rules are a
// pure function of it.

#include "model/MetricPoint.h"
#include "model/Snapshot.h"
#include "sampling/history/AppHistoryStore.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

struct DiagnosisInputs {
    Snapshot snapshot;               // the latest reading
    std::vector<MetricPoint> points; // the rolling points, oldest first
    // The per-app means over the last two minutes of the in-memory history: CPU in percent of
    // one core, disk writes in bytes per second. Ordered by app id, which is the order the
    // rules meet them in (ties among busy apps, the two heavy writers looked at).
    std::map<std::string, double> cpuAverages;
    std::map<std::string, double> writeAverages;
    double span = 0; // seconds the in-memory history covers
    // Apps whose memory grew steadily over the last six hours, largest growth first.
    std::vector<LeakSuspect> leakSuspects;
    bool lowPowerMode = false;
    std::optional<std::int64_t> uptimeDays;
};

} // namespace vellicor
