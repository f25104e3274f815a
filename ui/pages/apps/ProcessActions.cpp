/*
 * Turns a process id into an inspector request or a signal. Every signal goes to the Monitor
 * together with a start time, taken from the snapshot or from the caller's record, so that a
 * reused id can be told apart.
 */
#include "ui/pages/apps/ProcessActions.h"

#include "app/AppState.h"
#include "sampling/Monitor.h"

#include <algorithm>
#include <csignal>

namespace vellicor {

namespace {

// The lookup happens now and the sending later: the returned action holds pid and start time by
// value but the Monitor by reference, so the Monitor must outlive it.
std::function<void()> signalAction(Monitor& monitor, std::int32_t pid, int signal) {
    const auto& processes = monitor.snapshot().processes;
    auto it = std::find_if(processes.begin(), processes.end(),
                           [pid](const ProcessUsage& p) { return p.pid == pid; });
    // A pid the sample does not list has no known start time, and the action sends nothing.
    const std::optional<Time> started = it != processes.end() ? it->started : std::optional<Time>();
    return [&monitor, pid, started, signal] { monitor.sendSignal(pid, started, signal); };
}

} // namespace

void inspectProcess(AppState& state, std::int32_t pid) {
    state.setInspecting(pid);
    state.bringMainWindowToFront();
}

std::function<void()> quitProcessAction(Monitor& monitor, std::int32_t pid) {
    return signalAction(monitor, pid, SIGTERM);
}

std::function<void()> forceQuitProcessAction(Monitor& monitor, std::int32_t pid) {
    // Unlike SIGTERM, SIGKILL cannot be caught or ignored by the process.
    return signalAction(monitor, pid, SIGKILL);
}

void signalProcess(Monitor& monitor, int signal, const ProcessUsage& process) {
    monitor.sendSignal(process.pid, process.started, signal);
}

std::optional<std::int32_t> firstSelectedPID(const std::set<std::int32_t>& pids) {
    if (pids.empty()) return std::nullopt;
    return *pids.begin();
}

} // namespace vellicor
