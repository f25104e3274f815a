#pragma once

// What the kernel tells about processes, behind one small interface so that the process
// utilities and the process collector run on a fixture tree or a fake in tests. Texts come as
// the kernel gives them (raw bytes); callers decode them.

#include "model/Time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// The basic record of one process: parent, owner, name and start.
struct ProcessBasics {
    std::int32_t ppid = 0;
    std::uint32_t uid = 0;       // effective user id
    std::string name;            // the kernel's short process name
    std::optional<Time> started; // absent when the kernel does not tell
};

// The resource counters of one process since it started.
struct ProcessCounters {
    double cpuNanos = 0;             // user plus system processor time
    std::uint64_t footprint = 0;     // private resident memory, bytes
    std::uint64_t peakFootprint = 0; // largest resident memory, bytes (0 when not read)
    std::uint64_t diskRead = 0;      // bytes read from storage (0 when not readable)
    std::uint64_t diskWrite = 0;     // bytes written to storage (0 when not readable)
    std::uint64_t energy = 0;        // nanojoules (no per-process counter on Linux: 0)
    std::int64_t threads = 0;
};

// What one sample needs of a process, read in one go.
struct ProcessReading {
    ProcessBasics basics;
    std::optional<ProcessCounters> counters; // absent when the kernel refuses them
};

// The desktop app unit (a systemd scope or service of a launched app) a process runs in.
struct DesktopUnit {
    std::int32_t leader = 0;         // the earliest-started process of the unit; 0 when unknown
    std::vector<std::string> appIds; // desktop-file ids the unit's name may carry, in order
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;

    // Every process id of the machine, in the kernel's order.
    virtual std::vector<std::int32_t> pids() = 0;
    virtual std::optional<ProcessBasics> basics(std::int32_t pid) = 0;
    // Counters with the peak footprint; absent when the process is gone or refused.
    virtual std::optional<ProcessCounters> counters(std::int32_t pid) = 0;
    // The per-sample read: basics and counters without the peak footprint. Absent when the
    // process is gone. Meant to be called on every sample, so it may keep what makes it cheap.
    virtual std::optional<ProcessReading> read(std::int32_t pid) = 0;
    virtual std::optional<std::string> executablePath(std::int32_t pid) = 0;
    virtual std::optional<std::string> workingFolder(std::int32_t pid) = 0;
    // The argument block: each argument ended by a zero byte.
    virtual std::optional<std::string> commandLine(std::int32_t pid) = 0;
    virtual std::optional<DesktopUnit> desktopUnit(std::int32_t pid) = 0;
    // A monotonic clock in nanoseconds that keeps counting while the machine sleeps.
    virtual std::uint64_t clockNanos() = 0;
};

} // namespace vellicor
