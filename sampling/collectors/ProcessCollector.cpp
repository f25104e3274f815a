#include "sampling/collectors/ProcessCollector.h"

#include "model/TextFields.h"
#include "platform/LinuxInstalledApps.h"
#include "platform/LinuxProcessSource.h"
#include "sampling/collectors/KernelValues.h"

#include <algorithm>
#include <iterator>
#include <unistd.h>

namespace vellicor {

namespace {

std::string withoutExtension(std::string name) {
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// The app bundle a path lies in: up to the first ".app/", or the path itself when it is one.
std::optional<std::string> appBundleOf(const std::string& path) {
    size_t at = path.find(".app/");
    if (at != std::string::npos) return path.substr(0, at) + ".app";
    if (path.ends_with(".app")) return path;
    return std::nullopt;
}

// Descriptors kept open for the per-sample reads: half of the raised limit, at most enough for
// some five thousand processes; a small limit that cannot be raised keeps only a few.
std::size_t keptDescriptorBudget() {
    std::size_t soft = raiseDescriptorLimit(32768);
    return soft >= 4096 ? std::min<std::size_t>(soft / 2, 16384) : soft / 8;
}

} // namespace

ProcessCollector::ProcessCollector()
    : ownedSource_(
          std::make_unique<LinuxProcessSource>("/proc", "/sys/fs/cgroup", keptDescriptorBudget())),
      ownedApps_(std::make_unique<LinuxInstalledApps>()), source_(*ownedSource_),
      apps_(*ownedApps_), myUID_(::getuid()), me_(::getpid()) {}

ProcessCollector::ProcessCollector(ProcessSource& source, InstalledApps& apps, std::uint32_t myUID,
                                   std::int32_t me)
    : source_(source), apps_(apps), myUID_(myUID), me_(me) {}

ProcessCollector::~ProcessCollector() = default;

ProcessCollector::Sample ProcessCollector::sample() {
    std::uint64_t now = source_.clockNanos();
    double elapsed = 0;
    if (previousTime_ != 0 && now > previousTime_)
        elapsed = static_cast<double>(now - previousTime_);
    previousTime_ = now;
    const double seconds = elapsed / 1'000'000'000.0;
    const std::uint64_t current = generation_;

    Sample result;
    std::vector<std::int32_t> pids = Proc::allPIDs(source_);
    // Entries stay put while the map grows, so they can be held for the whole sample.
    std::vector<Known*> entries;
    entries.reserve(pids.size());
    for (std::int32_t pid : pids) {
        Known& known = known_[pid];
        known.listed = current;
        entries.push_back(&known);
    }
    // The processes that ended: listed last time, not now.
    std::vector<std::int32_t> listed = pids;
    std::sort(listed.begin(), listed.end());
    ended_.clear();
    std::set_difference(listedBefore_.begin(), listedBefore_.end(), listed.begin(), listed.end(),
                        std::back_inserter(ended_));
    listedBefore_ = std::move(listed);
    settleEnded(current);

    result.processes.reserve(pids.size());
    double endedNanos = 0;
    // Group ids point into the cached identities, which stay put while this sample runs.
    std::unordered_map<std::string_view, std::size_t> groupIndex;
    groupIndex.reserve(pids.size());

    for (std::size_t i = 0; i < pids.size(); ++i) {
        const std::int32_t pid = pids[i];
        Known& known = *entries[i];
        const bool sameAsLast = known.countedAt == current - 1;
        const bool refresh = (current + static_cast<std::uint32_t>(pid)) % quietRefresh == 0;
        // A process of one thread that has not run since the last sample: nothing of its last
        // reading can have changed but its parent, when that ended.
        std::optional<ProcessReading> reading;
        if (known.readAt == current - 1 && known.threads == 1) {
            std::optional<ProcessRunTime> runTime = source_.readRunTime(pid);
            if (sameAsLast && runTime && runTime == known.runTime && !known.childEnded &&
                !refresh && !std::binary_search(ended_.begin(), ended_.end(), known.basics.ppid)) {
                const Previous& p = known.counters;
                reading = ProcessReading{known.basics, ProcessCounters{}};
                ProcessCounters& c = *reading->counters;
                c.cpuNanos = p.cpuNanos;
                c.childCpuNanos = p.childCpuNanos;
                c.faults = p.faults;
                c.threads = known.threads;
                c.energy = p.energy;
            }
            known.runTime = runTime;
        } else {
            known.runTime.reset();
        }
        if (!reading) reading = source_.read(pid);
        if (!reading) continue; // ended since the listing
        const Proc::BSD& bsd = reading->basics;
        known.basics = bsd;
        known.readAt = current;
        // An exec shows as a run (loading a program faults in pages); one under the same
        // kernel name, as a wrapper that execs the program it wraps, shows only in the
        // executable.
        if (known.meta && known.meta->started == bsd.started && known.meta->path &&
            reading->counters && known.countedAt == current - 1 &&
            known.counters.started == bsd.started &&
            (reading->counters->cpuNanos != known.counters.cpuNanos ||
             reading->counters->faults != known.counters.faults) &&
            Proc::path(pid, source_) != known.meta->path)
            known.meta.reset();
        const Meta& m = metaFor(known, pid, bsd, 0);

        ProcessUsage process;
        process.pid = pid;
        process.ppid = bsd.ppid;
        process.uid = bsd.uid;
        process.name = m.name;
        process.path = m.path;
        process.started = bsd.started;

        if (!reading->counters && bsd.uid != myUID_) {
            // Another user's process whose counters the kernel refuses: listed, in no app.
            result.processes.push_back(std::move(process));
            continue;
        }

        double cpu = 0, diskReadRate = 0, diskWriteRate = 0, power = 0;
        std::uint64_t memory = 0;
        std::int64_t threads = 0;
        known.threads = reading->counters ? reading->counters->threads : 0;
        if (auto& c = reading->counters) {
            const Previous& p = known.counters;
            // Only the same process's counters of the last sample: a reused pid starts afresh.
            const bool same = sameAsLast && p.started == bsd.started;
            const bool quiet = same && c->cpuNanos == p.cpuNanos && c->faults == p.faults &&
                               !known.childEnded && !refresh;
            if (quiet) {
                c->footprint = p.footprint;
                c->diskRead = p.diskRead;
                c->diskWrite = p.diskWrite;
            } else if (!source_.readMemoryAndDisk(pid, *c)) {
                continue; // ended between the two reads
            }
            memory = c->footprint;
            threads = wantThreads ? c->threads : 0;
            const double cpuNanos = c->cpuNanos;
            if (elapsed > 0 && same) {
                cpu = (cpuNanos - p.cpuNanos) / elapsed * 100;
                if (!(cpu >= 0)) cpu = 0; // negative or not a number
                // The increase, less what ended children brought in.
                auto own = [](std::uint64_t after, std::uint64_t before, std::uint64_t reaped) {
                    if (after < before) return 0.0;
                    std::uint64_t gained = after - before;
                    return static_cast<double>(gained > reaped ? gained - reaped : 0);
                };
                const double ended = c->childCpuNanos - p.childCpuNanos - known.reapedCpu;
                if (ended > 0) endedNanos += ended;
                diskReadRate = own(c->diskRead, p.diskRead, known.reapedRead) / seconds;
                diskWriteRate = own(c->diskWrite, p.diskWrite, known.reapedWrite) / seconds;
                if (c->energy >= p.energy)
                    power = static_cast<double>(c->energy - p.energy) / 1'000'000'000.0 / seconds;
            }
            known.counters = Previous{bsd.started, c->cpuNanos,  c->diskRead, c->diskWrite,
                                      c->energy,   c->footprint, c->faults,   c->childCpuNanos};
            known.countedAt = current;
        }
        known.childEnded = false;
        known.reapedRead = known.reapedWrite = 0;
        known.reapedCpu = 0;

        NetworkRate net;
        if (!networkRates.empty())
            if (auto it = networkRates.find(pid); it != networkRates.end()) net = it->second;

        process.groupID = m.groupID;
        process.cpu = cpu;
        process.memory = memory;
        process.threads = threads;
        result.processes.push_back(std::move(process));

        auto [slot, added] = groupIndex.try_emplace(m.groupID, result.apps.size());
        if (added) {
            AppUsage app;
            app.id = m.groupID;
            app.name = m.groupName;
            app.bundleID = m.bundleID;
            app.bundlePath = m.bundlePath;
            result.apps.push_back(std::move(app));
        }
        AppUsage& app = result.apps[slot->second];
        // The group that holds this app is the monitor, whichever process came first (a second
        // copy of the app under the same path has its own pid).
        if (pid == me_) app.name = "Vellicor";
        app.pids.push_back(pid);
        app.cpu += cpu;
        app.memory += memory;
        app.diskRead += diskReadRate;
        app.diskWrite += diskWriteRate;
        app.netIn += net.inRate;
        app.netOut += net.outRate;
        app.energy += power;
        app.threads += threads;
    }

    // Forget processes that are no longer listed, and parents looked up but not listed.
    for (std::int32_t pid : ended_)
        known_.erase(pid);
    for (std::int32_t pid : strays_)
        if (auto it = known_.find(pid); it != known_.end() && it->second.listed != current)
            known_.erase(it);
    strays_.clear();
    ++generation_;
    if (elapsed > 0) result.endedCPU = endedNanos / elapsed * 100;
    return result;
}

void ProcessCollector::settleEnded(std::uint64_t current) {
    for (std::int32_t pid : ended_) {
        auto it = known_.find(pid);
        if (it == known_.end() || it->second.countedAt == 0) continue;
        const Known& ended = it->second;
        // The parent that reaped it; when that ended too, the child's counters went into the
        // parent's and on to the grandparent, and so on up.
        std::int32_t target = ended.basics.ppid;
        for (int hops = 0; hops < 64 && target > 0; ++hops) {
            auto at = known_.find(target);
            if (at == known_.end()) break;
            Known& receiver = at->second;
            if (receiver.listed == current) {
                receiver.childEnded = true;
                receiver.reapedRead += ended.counters.diskRead;
                receiver.reapedWrite += ended.counters.diskWrite;
                // Its time up to the last sample was counted then, its children's too.
                receiver.reapedCpu += ended.counters.cpuNanos + ended.counters.childCpuNanos;
                break;
            }
            target = receiver.basics.ppid;
        }
    }
}

const ProcessCollector::Meta& ProcessCollector::lookupMeta(std::int32_t pid, const Proc::BSD& bsd) {
    return metaFor(entry(pid), pid, bsd, 0);
}

ProcessCollector::Known& ProcessCollector::entry(std::int32_t pid) {
    auto [it, added] = known_.try_emplace(pid);
    if (added) strays_.push_back(pid);
    return it->second;
}

bool ProcessCollector::isInstalledApp(const std::string& path) {
    return appBundleOf(path) || apps_.entryLaunching(path);
}

const ProcessCollector::Meta* ProcessCollector::parentMeta(std::int32_t ppid, int depth) {
    // Below init every process is its own: it is what init (the service manager) started.
    constexpr int deepest = 64;
    if (ppid <= 1 || depth >= deepest) return nullptr;
    Known& parent = entry(ppid);
    std::optional<Proc::BSD> bsd;
    if (parent.readAt == generation_ && parent.meta) {
        bsd = parent.basics;
    } else {
        bsd = Proc::bsdInfo(ppid, source_);
        if (!bsd) return nullptr;
    }
    const Meta& m = metaFor(parent, ppid, *bsd, depth + 1);
    return m.manager ? nullptr : &m;
}

const ProcessCollector::Meta& ProcessCollector::metaFor(Known& known, std::int32_t pid,
                                                        const Proc::BSD& bsd, int depth) {
    if (known.meta && known.meta->started == bsd.started && known.meta->command == bsd.name)
        return *known.meta;

    Meta m;
    m.started = bsd.started;
    m.command = bsd.name;
    m.path = Proc::path(pid, source_);
    m.name = m.path ? lastPathComponent(*m.path) : stringFromCBuffer(bsd.name);
    // The monitor is always an app of its own: started from a terminal or inside another
    // app's unit, it would otherwise lend its name, and its exemption from alerts and from
    // quitting, to that app.
    const bool monitor = pid == me_;
    std::optional<ProcessUnit> unit = monitor ? std::nullopt : source_.unit(pid);
    m.manager = unit && unit->kind == ProcessUnit::Kind::manager;
    const bool groupedByUnit =
        unit && (unit->kind == ProcessUnit::Kind::app || unit->kind == ProcessUnit::Kind::service);

    const Meta* inherited = nullptr;
    if (!monitor && !groupedByUnit && !m.manager && !(m.path && isInstalledApp(*m.path)))
        inherited = parentMeta(bsd.ppid, depth);
    if (inherited) {
        // Counted with its parent, for the same reasons.
        m.groupID = inherited->groupID;
        m.groupName = inherited->groupName;
        m.bundleID = inherited->bundleID;
        m.bundlePath = inherited->bundlePath;
    } else {
        // The responsible process: the first process of the app unit or service it runs in;
        // else the process itself.
        std::optional<std::string> responsiblePath = m.path;
        std::int32_t responsible = pid;
        bool driven = false;
        if (groupedByUnit && unit->leader > 0 && unit->leader != pid) {
            responsible = unit->leader;
            responsiblePath = Proc::path(responsible, source_);
            driven = true;
        }

        // The app bundle: by the ".app" rule, else the desktop entry that launches the app
        // (named by its unit, else found by its executable); the responsible process's before
        // the own.
        std::optional<std::string> bundle;
        auto fromEntry = [&](const std::optional<DesktopEntry>& entry) {
            if (!entry) return false;
            bundle = entry->file;
            std::string id = entry->id;
            if (id.ends_with(".desktop")) id.resize(id.size() - 8);
            bundleInfo_.try_emplace(entry->file, sanitizeUtf8(entry->name), sanitizeUtf8(id));
            return true;
        };
        if (responsiblePath) bundle = appBundleOf(*responsiblePath);
        if (!bundle && groupedByUnit)
            for (const auto& id : unit->appIds)
                if (fromEntry(apps_.entryWithId(id))) break;
        if (!bundle && responsiblePath) fromEntry(apps_.entryLaunching(*responsiblePath));
        if (!bundle && m.path) bundle = appBundleOf(*m.path);
        if (!bundle && m.path) fromEntry(apps_.entryLaunching(*m.path));

        if (bundle) {
            m.groupID = *bundle;
            auto [name, id] = bundleInfo(*bundle);
            m.groupName = std::move(name);
            m.bundleID = std::move(id);
            m.bundlePath = *bundle;
        } else if (driven && responsiblePath) {
            m.groupID = *responsiblePath;
            m.groupName = lastPathComponent(*responsiblePath);
        } else if (m.path) {
            m.groupID = *m.path;
            m.groupName = m.name;
        } else if (groupedByUnit) {
            // Another user's service or app, whose executables are not readable: the unit
            // names the group, its first process's command names the app.
            m.groupID = "unit:" + unit->name;
            m.groupName = m.name;
            if (driven)
                if (auto leader = Proc::bsdInfo(responsible, source_))
                    m.groupName = stringFromCBuffer(leader->name);
        } else {
            m.groupID = "pid:" + std::to_string(pid);
            m.groupName = m.name;
        }
    }
    if (monitor) m.groupName = "Vellicor";

    known.meta = std::move(m);
    return *known.meta;
}

std::pair<std::string, std::optional<std::string>>
ProcessCollector::bundleInfo(const std::string& bundlePath) {
    if (auto it = bundleInfo_.find(bundlePath); it != bundleInfo_.end()) return it->second;
    std::string name = withoutExtension(lastPathComponent(bundlePath));
    std::optional<std::string> id;
    if (auto facts = apps_.bundleFacts(bundlePath)) {
        if (facts->displayName)
            name = sanitizeUtf8(*facts->displayName);
        else if (facts->name)
            name = sanitizeUtf8(*facts->name);
        if (facts->identifier) id = sanitizeUtf8(*facts->identifier);
    }
    return bundleInfo_.try_emplace(bundlePath, std::move(name), std::move(id)).first->second;
}

} // namespace vellicor
