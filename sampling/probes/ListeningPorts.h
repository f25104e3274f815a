#pragma once

// Which of the user's programs listen on a TCP port, in which project folder each runs and
// whether it is doing anything. One read of the listening sockets per call; no state between
// calls. Runs off the main thread (it reads working folders and looks for project markers).

#include "model/SharedSnapshot.h"
#include "platform/ListeningSockets.h"
#include "sampling/probes/ProbeContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vellicor {

// Processor use by process id, percent of one core.
using CPUByProcess = std::unordered_map<std::int32_t, double>;

// The CPU of each process of a snapshot's list; the first entry of a pid wins.
CPUByProcess cpuByProcess(const std::vector<ProcessUsage>& processes);

// The listening TCP ports of the user's own, non-system processes, read from `sockets`,
// sorted. A process missing from `cpu` counts as idle. Empty when no socket is read.
std::vector<ListeningPort> listeningPorts(const CPUByProcess& cpu, ListeningSockets& sockets,
                                          const ProbeContext& context = {});

// Executable path prefixes that mark a process as the system's, in the order tested.
const std::vector<std::string>& systemPathPrefixes();

// True when the process's executable cannot be read or lies under a system prefix.
bool isSystemProcess(std::int32_t pid, const ProbeContext& context = {});

// The name of the project folder that `directory` belongs to: the nearest folder (itself and
// up to five ancestors, never the home folder or above it) holding a project marker, else the
// directory's own name. None for "/" and for the home folder itself.
std::optional<std::string> projectName(const std::string& directory, const std::string& home);
std::optional<std::string> projectName(const std::string& directory);

// Projects by name in code-point order, ports without a project last; within one project by
// port.
bool listeningPortPrecedes(const ListeningPort& a, const ListeningPort& b);
void sortListeningPorts(std::vector<ListeningPort>& ports);

} // namespace vellicor
