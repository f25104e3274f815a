#pragma once

// Turns every process's counters into the process list of a sample and rolls processes up
// into apps: each process counts under the app responsible for it, so helpers show under the
// app the user knows. Owned by the sampler and used on its one thread only.
//
// The responsible process, in Linux's terms: inside a desktop app unit the unit's first
// process; inside any other service the service's first process; elsewhere (a login session,
// a terminal's tab, a container, a machine without systemd) the nearest of the process and its
// ancestors that is an installed app, runs in an app unit or runs in a service, below init and
// the service managers; when there is none, the topmost of its ancestors below them.
//
// Identity (executable path, responsible process, app bundle or desktop entry) is worked out
// once per process and program: again when its start time or kernel name changes, or when
// it has run and its executable is another (an exec that keeps the name, as a shim does). A steady
// sample reads each process's "stat"; its memory and disk counters only when it has run (processor
// time or page faults changed, those of its reaped children included) or one of its children ended,
// and once every `quietRefresh` samples: a process that has not run cannot have grown, and its disk
// counters are cumulative, so what it did shows when it runs again. A process of one thread whose
// run time shows that it has not run at all (nor lost its parent) keeps its whole last reading.
// Counters are kept per pid and start time, so a pid that the kernel hands to a new process
// never inherits the old one's counters.
//
// Disk figures are each process's own: the kernel adds the disk counters of a child it reaps
// to its parent's, so when a process ends, its counters of the last sample are taken off its
// parent's increase (or off that of the nearest ancestor still running, when its parent ended
// too). The processor time of reaped children is counted the same way, less what earlier
// samples counted of them: what processes that ended since the previous sample used.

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
    // At most this many samples pass between two reads of a quiet process's memory and disk
    // counters (its memory may shrink while it sleeps, as the kernel reclaims pages).
    static constexpr std::uint64_t quietRefresh = 30;

    // The cached identity of one process, valid while its start time and program are
    // unchanged: a process that execs another program is placed again.
    struct Meta {
        std::optional<Time> started;
        std::string command; // the kernel's short name it was placed under, as read
        std::string name;    // last component of the executable path, else the kernel's name
        std::optional<std::string> path;
        std::string groupID;
        std::string groupName;
        std::optional<std::string> bundleID;
        std::optional<std::string> bundlePath;
        bool manager = false; // a service manager: the processes it starts are their own
    };

    // The counters of one process at the previous sample.
    struct Previous {
        std::optional<Time> started; // whose counters these are
        double cpuNanos = 0;
        std::uint64_t diskRead = 0;  // the kernel's counter, reaped children's bytes included
        std::uint64_t diskWrite = 0; // likewise
        std::uint64_t energy = 0;
        std::uint64_t footprint = 0;
        std::uint64_t faults = 0;
        double childCpuNanos = 0; // the reaped children's processor time
    };

    struct Sample {
        std::vector<AppUsage> apps;          // in no particular order
        std::vector<ProcessUsage> processes; // in the kernel's order
        // Percent of one core: the processor time since the previous sample of processes that
        // ended by now (a build's compilers), which no listed process holds any more.
        double endedCPU = 0;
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
        std::uint64_t readAt = 0;    // the last sample that read it; `basics` are from then
        Proc::BSD basics;
        std::int64_t threads = 0;              // at the last read
        std::optional<ProcessRunTime> runTime; // of a process of one thread, last sample
        bool childEnded = false;               // a child ended since the last sample
        std::uint64_t reapedRead = 0;          // the ended children's counters, to take off
        std::uint64_t reapedWrite = 0;         // the next increase
        double reapedCpu = 0; // the ended children's processor time counted already
    };

    // Hands the counters of the processes in `ended_` to their parents.
    void settleEnded(std::uint64_t current);
    // The entry of a pid met outside the listing (a parent, a lookup), made when missing.
    Known& entry(std::int32_t pid);
    const Meta& metaFor(Known& known, std::int32_t pid, const Proc::BSD& bsd, int depth);
    // The identity of a running parent, or none (init, a service manager, gone, too deep).
    const Meta* parentMeta(std::int32_t ppid, int depth);
    bool isInstalledApp(const std::string& path);

    std::unique_ptr<ProcessSource> ownedSource_;
    std::unique_ptr<InstalledApps> ownedApps_;
    ProcessSource& source_;
    InstalledApps& apps_;
    std::unordered_map<std::int32_t, Known> known_;
    std::vector<std::int32_t> listedBefore_; // the last sample's listing, sorted
    std::vector<std::int32_t> ended_;        // listed then, not now; sorted
    std::vector<std::int32_t> strays_;       // entries made outside the listing
    std::uint64_t previousTime_ = 0;         // 0: no sample yet
    std::uint64_t generation_ = 1;           // the number of the coming sample
    std::unordered_map<std::string, std::pair<std::string, std::optional<std::string>>> bundleInfo_;
    std::uint32_t myUID_ = 0;
    std::int32_t me_ = 0;
};

} // namespace vellicor
