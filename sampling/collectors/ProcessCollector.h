#pragma once

// Turns every process's counters into the process list of a sample and rolls processes up
// into apps: each process counts under the app responsible for it, so helpers show under the
// app the user knows. Owned by the sampler and used on its one thread only.
//
// Identity (executable path, responsible process, app bundle or desktop entry) is worked out
// once per process and start time; a steady sample only reads each process's counters.
// Counters are kept per pid and start time, so a pid that the kernel hands to a new process
// never inherits the old one's counters.

#include "model/Snapshot.h"
#include "platform/InstalledApps.h"
#include "platform/ProcessSource.h"
#include "sampling/Proc.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vellicor {

// Network rates of one process, bytes per second.
struct NetworkRate {
    double inRate = 0;
    double outRate = 0;
};

class ProcessCollector {
public:
    // The pid of kthreadd, the parent of every kernel thread.
    static constexpr std::int32_t kernelThreadParent = 2;

    // The cached identity of one process, valid while its start time is unchanged.
    struct Meta {
        std::optional<Time> started;
        std::string name; // last component of the executable path, else the kernel's name
        std::optional<std::string> path;
        std::string groupID;
        std::string groupName;
        std::optional<std::string> bundleID;
        std::optional<std::string> bundlePath;
    };

    // The counters of one process at the previous sample.
    struct Previous {
        std::optional<Time> started; // whose counters these are
        double cpuNanos = 0;
        std::uint64_t diskRead = 0;
        std::uint64_t diskWrite = 0;
        std::uint64_t energy = 0;
    };

    struct Sample {
        std::vector<AppUsage> apps;          // in no particular order
        std::vector<ProcessUsage> processes; // in the kernel's order
    };

    // Reads this machine's /proc and installed apps. Raises the soft limit of open
    // descriptors, since it keeps a few open per process (never more than a set share).
    ProcessCollector();
    // Reads `source` and `apps`, which must outlive the collector.
    ProcessCollector(ProcessSource& source, InstalledApps& apps, std::uint32_t myUID,
                     std::int32_t me);
    ~ProcessCollector();
    ProcessCollector(const ProcessCollector&) = delete;
    ProcessCollector& operator=(const ProcessCollector&) = delete;

    // The apps and processes of this moment; rates are measured since the previous call and
    // are 0 on the first. Never fails.
    Sample sample();

    // The identity of a process, from the cache or made now (and cached).
    const Meta& lookupMeta(std::int32_t pid, const Proc::BSD& bsd);

    // Display name and bundle identifier of an app bundle, read once per bundle.
    std::pair<std::string, std::optional<std::string>> bundleInfo(const std::string& bundlePath);

    // Read thread counts (while a list that shows them is open).
    bool wantThreads = false;
    // The latest per-process network rates, replaced whole; a pid missing from it gets 0.
    std::unordered_map<std::int32_t, NetworkRate> networkRates;

private:
    // What the collector keeps of one pid: its identity and its counters at a sample.
    struct Known {
        std::optional<Meta> meta;
        Previous counters;
        std::uint64_t countedAt = 0; // the sample that read `counters`; 0: none
        std::uint64_t listed = 0;    // the last sample that listed the pid
    };

    const Meta& metaFor(Known& known, std::int32_t pid, const Proc::BSD& bsd);

    std::unique_ptr<ProcessSource> ownedSource_;
    std::unique_ptr<InstalledApps> ownedApps_;
    ProcessSource& source_;
    InstalledApps& apps_;
    std::unordered_map<std::int32_t, Known> known_;
    std::uint64_t previousTime_ = 0; // 0: no sample yet
    std::uint64_t generation_ = 1;   // the number of the coming sample
    std::unordered_map<std::string, std::pair<std::string, std::optional<std::string>>> bundleInfo_;
    std::uint32_t myUID_ = 0;
    std::int32_t me_ = 0;
};

} // namespace vellicor
