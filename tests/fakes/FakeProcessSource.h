/*
 * Reads about a single process share one lookup, which finds nothing for a pid that is unknown or
 * marked vanished, though the listing may still name it. `add` fills the listing and the table
 * together. A full reading takes two steps: `read`, then `readMemoryAndDisk` for the footprint and
 * disk counters the first left at zero. The call counts rise even when the lookup finds nothing.
 */
#pragma once

// A process table held in memory: tests set processes, counters and the clock directly.

#include "platform/ProcessSource.h"

#include <map>

namespace vellicor {

struct FakeProcess {
    ProcessBasics basics;
    // Present with default values unless a test clears it; cleared, the process still has basics
    // but its counters cannot be read.
    std::optional<ProcessCounters> counters = ProcessCounters{};
    std::optional<std::string> path;
    std::optional<std::string> cwd;
    std::optional<std::string> commandLine;
    std::optional<ProcessUnit> unit;
    bool vanished = false; // listed, but gone when read
};

class FakeProcessSource final : public ProcessSource {
public:
    std::vector<std::int32_t> order; // the listing, in this order
    std::map<std::int32_t, FakeProcess> processes;
    // Stands still until a test moves it, so elapsed time between two samples is exact.
    std::uint64_t clock = 1'000'000'000;
    int pathReads = 0;
    int unitReads = 0;
    int memoryAndDiskReads = 0;
    int reads = 0; // of read(), the first step

    // Adding a pid twice lists it twice but keeps only the later process. The reference stays good
    // as others are added, since map entries do not move, so a test can go on changing the process
    // through it.
    FakeProcess& add(std::int32_t pid, FakeProcess process) {
        order.push_back(pid);
        return processes[pid] = std::move(process);
    }

    std::vector<std::int32_t> pids() override { return order; }
    std::optional<ProcessBasics> basics(std::int32_t pid) override {
        auto p = live(pid);
        if (!p) return std::nullopt;
        return p->basics;
    }
    std::optional<ProcessCounters> counters(std::int32_t pid) override {
        auto p = live(pid);
        if (!p) return std::nullopt;
        return p->counters;
    }
    // As the kernel's files: the first read leaves footprint and disk counters to the second.
    std::optional<ProcessReading> read(std::int32_t pid) override {
        ++reads;
        auto p = live(pid);
        if (!p) return std::nullopt;
        // A copy, so zeroing the counters below leaves the table's values for the second step.
        ProcessReading r{p->basics, p->counters};
        if (r.counters) {
            r.counters->peakFootprint = 0;
            r.counters->footprint = 0;
            r.counters->diskRead = 0;
            r.counters->diskWrite = 0;
        }
        return r;
    }
    // Fills three fields of the caller's counters and leaves the others, peak footprint included,
    // as they were. When the process is gone or has no counters it returns false and touches
    // nothing.
    bool readMemoryAndDisk(std::int32_t pid, ProcessCounters& counters) override {
        ++memoryAndDiskReads;
        auto p = live(pid);
        if (!p || !p->counters) return false;
        counters.footprint = p->counters->footprint;
        counters.diskRead = p->counters->diskRead;
        counters.diskWrite = p->counters->diskWrite;
        return true;
    }
    // Moves with the processor time and the page faults, as a process's does when it runs.
    std::optional<ProcessRunTime> readRunTime(std::int32_t pid) override {
        auto p = live(pid);
        if (!p || !p->counters) return std::nullopt;
        return ProcessRunTime{static_cast<std::uint64_t>(p->counters->cpuNanos),
                              p->counters->faults};
    }
    std::optional<std::string> executablePath(std::int32_t pid) override {
        ++pathReads;
        auto p = live(pid);
        return p ? p->path : std::nullopt;
    }
    std::optional<std::string> workingFolder(std::int32_t pid) override {
        auto p = live(pid);
        return p ? p->cwd : std::nullopt;
    }
    std::optional<std::string> commandLine(std::int32_t pid) override {
        auto p = live(pid);
        return p ? p->commandLine : std::nullopt;
    }
    std::optional<ProcessUnit> unit(std::int32_t pid) override {
        ++unitReads;
        auto p = live(pid);
        return p ? p->unit : std::nullopt;
    }
    std::uint64_t clockNanos() override { return clock; }

private:
    // The pointer leads into the table itself, so it is for use at once, before a test can erase
    // the entry.
    const FakeProcess* live(std::int32_t pid) const {
        auto it = processes.find(pid);
        if (it == processes.end() || it->second.vanished) return nullptr;
        return &it->second;
    }
};

} // namespace vellicor
