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
    // Page faults since it started, minor and major, its own and those of the children it
    // has reaped: with the processor time, what changes when a process has run or has reaped a
    // child (whose disk counters the kernel then adds to its own).
    std::uint64_t faults = 0;
    // The processor time of the children it has reaped, theirs included: where the time of a
    // process that ended goes.
    double childCpuNanos = 0;
};

// What one sample reads first of a process.
struct ProcessReading {
    ProcessBasics basics;
    std::optional<ProcessCounters> counters; // absent when the kernel refuses them
};

// The time the main thread of a process has spent on a processor and how many times it was put
// on one: for a process of one thread, what moves whenever the process runs.
struct ProcessRunTime {
    std::uint64_t nanos = 0;
    std::uint64_t runs = 0;
    friend bool operator==(const ProcessRunTime&, const ProcessRunTime&) = default;
};

// The systemd unit a process runs in, as its control group tells.
struct ProcessUnit {
    enum class Kind {
        app,     // a desktop app unit ("app-*.scope", "app-*.service", "snap.*.scope")
        service, // any other service, of the system or of a user
        manager, // the service manager itself (systemd, systemd --user)
        scope,   // any other scope: a login session, a terminal's tab, a container
    };
    Kind kind = Kind::scope;
    std::string name;                // "cron.service"
    std::int32_t leader = 0;         // apps and services: the earliest-started process; else 0
    std::vector<std::string> appIds; // desktop-file ids its name, or the app slice it lies
                                     // in, may carry, in order
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;

    // Every process id of the machine, in the kernel's order.
    virtual std::vector<std::int32_t> pids() = 0;
    virtual std::optional<ProcessBasics> basics(std::int32_t pid) = 0;
    // Counters with the peak footprint; absent when the process is gone or refused.
    virtual std::optional<ProcessCounters> counters(std::int32_t pid) = 0;
    // The per-sample reads, in two steps, so that a process that has not run since the last
    // sample costs one file. read(): basics, processor time, page faults and threads; footprint
    // and disk counters are left 0. Absent when the process is gone.
    virtual std::optional<ProcessReading> read(std::int32_t pid) = 0;
    // Then, when wanted: the footprint and disk counters of the process that read() last read
    // under `pid`, filled into `counters`. False when it is gone. Both may keep what makes
    // them cheap on every sample.
    virtual bool readMemoryAndDisk(std::int32_t pid, ProcessCounters& counters) = 0;
    // The run time of the process under `pid`, from a file much cheaper to read than read()'s:
    // what tells, before that, whether a process of one thread has run. Absent when the process
    // is gone or the kernel does not tell.
    virtual std::optional<ProcessRunTime> readRunTime(std::int32_t pid) = 0;
    virtual std::optional<std::string> executablePath(std::int32_t pid) = 0;
    virtual std::optional<std::string> workingFolder(std::int32_t pid) = 0;
    // The argument block: each argument ended by a zero byte.
    virtual std::optional<std::string> commandLine(std::int32_t pid) = 0;
    // Absent when the process is gone or in no unit (a machine or container without systemd).
    virtual std::optional<ProcessUnit> unit(std::int32_t pid) = 0;
    // A monotonic clock in nanoseconds that keeps counting while the machine sleeps.
    virtual std::uint64_t clockNanos() = 0;
};

} // namespace vellicor
