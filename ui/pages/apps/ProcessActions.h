#pragma once

// Stopping and inspecting one process by its id, as the apps tables' menus do it and as other
// pages' Quit and Stop buttons do. Signals go through the Monitor, which sends one only while
// the process under the id is still the one a sample saw (same start time), never to an id of
// 0 or less and never to the app itself; a refused or undeliverable signal fails silently and
// nothing follows a signal (no sample, no message). Main thread only.

#include "model/Snapshot.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace vellicor {

class AppState;
class Monitor;

// Opens the inspector on the process and brings the main window forward.
void inspectProcess(AppState& state, std::int32_t pid);

// An action that sends SIGTERM to the process that has `pid` in the Monitor's latest sample.
// Its start time is taken when the action is made, so an action kept while the process ends
// and the id goes to another process sends nothing.
std::function<void()> quitProcessAction(Monitor& monitor, std::int32_t pid);

// The same with SIGKILL.
std::function<void()> forceQuitProcessAction(Monitor& monitor, std::int32_t pid);

// Sends `signal` to the process the record describes (its pid and start time).
void signalProcess(Monitor& monitor, int signal, const ProcessUsage& process);

// The first id of the set in its order (the smallest), or none for an empty set.
std::optional<std::int32_t> firstSelectedPID(const std::set<std::int32_t>& pids);

} // namespace vellicor
