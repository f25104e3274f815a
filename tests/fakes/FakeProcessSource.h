#pragma once

// A process table held in memory: tests set processes, counters and the clock directly.

#include "platform/ProcessSource.h"

#include <map>

namespace vellicor {

struct FakeProcess {
    ProcessBasics basics;
    std::optional<ProcessCounters> counters = ProcessCounters{};
    std::optional<std::string> path;
    std::optional<std::string> cwd;
    std::optional<std::string> commandLine;
    std::optional<DesktopUnit> unit;
    bool vanished = false; // listed, but gone when read
};

class FakeProcessSource final : public ProcessSource {
public:
    std::vector<std::int32_t> order; // the listing, in this order
    std::map<std::int32_t, FakeProcess> processes;
    std::uint64_t clock = 1'000'000'000;
    int pathReads = 0;
    int unitReads = 0;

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
    std::optional<ProcessReading> read(std::int32_t pid) override {
        auto p = live(pid);
        if (!p) return std::nullopt;
        ProcessReading r{p->basics, p->counters};
        if (r.counters) r.counters->peakFootprint = 0;
        return r;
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
    std::optional<DesktopUnit> desktopUnit(std::int32_t pid) override {
        ++unitReads;
        auto p = live(pid);
        return p ? p->unit : std::nullopt;
    }
    std::uint64_t clockNanos() override { return clock; }

private:
    const FakeProcess* live(std::int32_t pid) const {
        auto it = processes.find(pid);
        if (it == processes.end() || it->second.vanished) return nullptr;
        return &it->second;
    }
};

} // namespace vellicor
