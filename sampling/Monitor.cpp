#include "sampling/Monitor.h"

#include "platform/LinuxProcessSource.h"
#include "platform/ProcessSignals.h"

#include <csignal>
#include <unordered_map>

namespace vellicor {

Monitor& Monitor::shared() {
    // Never destroyed: timers and observers may still refer to it while the program exits.
    static Monitor* monitor = new Monitor;
    return *monitor;
}

void Monitor::scheduleTimer() {
    if (!started_) return;
    // The sample timer is made here once the sampler engine drives it.
}

std::optional<AppUsage> Monitor::app(const std::string& id) const {
    for (const auto& a : snapshot_.apps)
        if (a.id == id) return a;
    return std::nullopt;
}

void Monitor::quit(const AppUsage& app, bool force) {
    // The start time of each process as the snapshot recorded it; a process the snapshot
    // holds no start for cannot be told apart from a newcomer with its id and is left alone.
    std::unordered_map<std::int32_t, Time> started;
    for (const auto& p : snapshot_.processes)
        if (p.started) started.emplace(p.pid, *p.started);
    LinuxProcessSource source;
    for (std::int32_t pid : app.pids) {
        auto it = started.find(pid);
        if (it == started.end()) continue;
        signalProcess(pid, it->second, force ? SIGKILL : SIGTERM, source);
    }
}

} // namespace vellicor
