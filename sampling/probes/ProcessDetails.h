#pragma once

// Everything the process inspector shows about one process: identity, parent and owner,
// command line and working folder, start, CPU time, memory, threads, and the sockets and files
// it holds open. Synchronous (one lsof run of at most 8 seconds); keeps no state.
//
// Linux programs carry no code signature: the signature fields stay absent and `isApple`
// false.

#include "model/Time.h"
#include "sampling/probes/ProbeContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellicor {

struct ProcessDetails {
    std::int32_t pid = 0;
    std::string name; // last component of `path`, else the kernel's process name
    std::optional<std::string> path;
    std::int32_t ppid = 0;
    std::optional<std::string> parentName;
    std::string user; // user name, else the user id in decimal
    std::vector<std::string> arguments;
    std::optional<std::string> directory;
    std::optional<Time> started;
    std::optional<double> cpuTime;           // seconds
    std::optional<std::uint64_t> memory;     // bytes
    std::optional<std::uint64_t> peakMemory; // bytes
    std::int64_t threads = 0;
    std::optional<std::string> signingID;
    std::optional<std::string> teamID;
    std::optional<std::string> authority;
    std::optional<bool> signatureValid;
    std::optional<bool> hardenedRuntime;
    std::optional<bool> sandboxed;
    bool isApple = false;
    std::vector<std::string> openFiles; // regular files and folders held by a descriptor
    std::vector<std::string> ports;     // IPv4 and IPv6 sockets without a remote end
};

// Absent when the process's basic record cannot be read (it has ended or is not visible).
std::optional<ProcessDetails> readProcessDetails(std::int32_t pid,
                                                 const ProbeContext& context = {});

// The 20 labelled rows of the process report; an absent value gives an empty text.
std::vector<std::pair<std::string, std::string>> inspectorRows(const ProcessDetails& details);

} // namespace vellicor
