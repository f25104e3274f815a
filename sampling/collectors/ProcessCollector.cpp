#include "sampling/collectors/ProcessCollector.h"

#include "platform/LinuxInstalledApps.h"
#include "platform/LinuxProcessSource.h"
#include "sampling/collectors/KernelValues.h"

#include <algorithm>
#include <unistd.h>

namespace vellicor {

namespace {

std::string lastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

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
        elapsed = static_cast<double>(now - previousTime_) * timebaseRatio();
    previousTime_ = now;
    const double seconds = elapsed / 1'000'000'000.0;
    const std::uint64_t current = generation_;

    Sample result;
    std::vector<std::int32_t> pids = Proc::allPIDs(source_);
    result.processes.reserve(pids.size());
    // Group ids point into the cached identities, which stay put while this sample runs.
    std::unordered_map<std::string_view, std::size_t> groupIndex;
    groupIndex.reserve(pids.size());

    for (std::int32_t pid : pids) {
        Known& known = known_[pid];
        known.listed = current;
        std::optional<ProcessReading> reading = source_.read(pid);
        if (!reading) continue; // ended since the listing
        const Proc::BSD& bsd = reading->basics;
        const Meta& m = metaFor(known, pid, bsd);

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
        if (const auto& c = reading->counters) {
            memory = c->footprint;
            threads = wantThreads ? c->threads : 0;
            double cpuNanos = c->cpuNanos * timebaseRatio();
            const Previous& p = known.counters;
            // Only the same process's counters of the last sample: a reused pid starts afresh.
            if (elapsed > 0 && known.countedAt == current - 1 && p.started == bsd.started) {
                cpu = (cpuNanos - p.cpuNanos) / elapsed * 100;
                if (!(cpu >= 0)) cpu = 0; // negative or not a number
                if (c->diskRead >= p.diskRead)
                    diskReadRate = static_cast<double>(c->diskRead - p.diskRead) / seconds;
                if (c->diskWrite >= p.diskWrite)
                    diskWriteRate = static_cast<double>(c->diskWrite - p.diskWrite) / seconds;
                if (c->energy >= p.energy)
                    power = static_cast<double>(c->energy - p.energy) / 1'000'000'000.0 / seconds;
            }
            known.counters = Previous{bsd.started, cpuNanos, c->diskRead, c->diskWrite, c->energy};
            known.countedAt = current;
        }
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

    // Forget processes that are no longer listed; counters not read now count as none.
    std::erase_if(known_, [&](const auto& entry) { return entry.second.listed != current; });
    ++generation_;
    return result;
}

const ProcessCollector::Meta& ProcessCollector::lookupMeta(std::int32_t pid, const Proc::BSD& bsd) {
    Known& known = known_[pid];
    if (known.listed == 0) known.listed = generation_;
    return metaFor(known, pid, bsd);
}

const ProcessCollector::Meta& ProcessCollector::metaFor(Known& known, std::int32_t pid,
                                                        const Proc::BSD& bsd) {
    if (known.meta && known.meta->started == bsd.started) return *known.meta;

    Meta m;
    m.started = bsd.started;
    m.path = Proc::path(pid, source_);
    m.name = m.path ? lastComponent(*m.path) : stringFromCBuffer(bsd.name);

    // The responsible process: the first process of the desktop app unit the process runs in.
    std::optional<std::string> responsiblePath = m.path;
    bool driven = false;
    std::optional<DesktopUnit> unit = source_.desktopUnit(pid);
    if (unit && unit->leader > 0 && unit->leader != pid) {
        responsiblePath = Proc::path(unit->leader, source_);
        driven = true;
    }

    // The app bundle: by the ".app" rule, else the desktop entry that launches the app (named
    // by its unit, else found by its executable); the responsible process's before the own.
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
    if (!bundle && unit)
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
        m.groupName = lastComponent(*responsiblePath);
    } else if (m.path) {
        m.groupID = *m.path;
        m.groupName = m.name;
    } else if (pid == kernelThreadParent || bsd.ppid == kernelThreadParent) {
        // Kernel threads have no executable and all descend from kthreadd: they make one
        // group, the kernel's, instead of a few hundred one-thread "apps".
        m.groupID = "pid:" + std::to_string(kernelThreadParent);
        m.groupName = "kthreadd";
    } else {
        m.groupID = "pid:" + std::to_string(pid);
        m.groupName = m.name;
    }
    if (pid == me_) m.groupName = "Vellicor";

    known.meta = std::move(m);
    return *known.meta;
}

std::pair<std::string, std::optional<std::string>>
ProcessCollector::bundleInfo(const std::string& bundlePath) {
    if (auto it = bundleInfo_.find(bundlePath); it != bundleInfo_.end()) return it->second;
    std::string name = withoutExtension(lastComponent(bundlePath));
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
