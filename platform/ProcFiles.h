#pragma once

// Parsers of the per-process files of /proc and of cgroup unit names. Pure functions over the
// files' text, so each is tested on saved samples.

#include "platform/ProcessSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The fields of /proc/PID/stat that the app reads.
struct ProcStat {
    std::string name; // between the first "(" and the last ")": the name may hold both
    char state = '?';
    std::int32_t ppid = 0;
    std::uint64_t minorFaults = 0; // page faults of the process, its ended threads included
    std::uint64_t majorFaults = 0;
    std::uint64_t childFaults = 0; // minor and major faults of the children it has reaped
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    std::uint64_t childTicks = 0; // user and system ticks of the children it has reaped
    std::int64_t threads = 0;
    std::uint64_t startTicks = 0; // clock ticks after boot
};
std::optional<ProcStat> parseProcStat(std::string_view text);

// /proc/PID/statm: resident and shared pages.
struct ProcStatm {
    std::uint64_t residentPages = 0;
    std::uint64_t sharedPages = 0;
};
std::optional<ProcStatm> parseProcStatm(std::string_view text);

// /proc/PID/schedstat: the time the task has spent on a processor (ns) and how many times it
// was put on one.
struct ProcSchedstat {
    std::uint64_t runNanos = 0;
    std::uint64_t timesRun = 0;
};
std::optional<ProcSchedstat> parseProcSchedstat(std::string_view text);

// /proc/PID/io: bytes that really reached or came from storage.
struct ProcIo {
    std::uint64_t readBytes = 0;
    std::uint64_t writeBytes = 0;
};
std::optional<ProcIo> parseProcIo(std::string_view text);

// /proc/PID/status: the effective user id ("Uid:", second value) and the peak resident size
// ("VmHWM:", in bytes).
std::optional<std::uint32_t> parseStatusUid(std::string_view text);
std::optional<std::uint64_t> parseStatusPeak(std::string_view text);

// "btime" of /proc/stat, seconds since 1970.
std::optional<std::int64_t> parseBootTime(std::string_view text);

// /proc/PID/cgroup: the systemd unit a process runs in, as a path from the hierarchy's root
// (starts with "/") with whether it lies in the unified hierarchy (otherwise in systemd's named
// one). The unit is the outermost desktop app unit ("app-*.scope", "app-*.service",
// "snap.*.scope") when the path has one, sub-groups cut off; else the innermost unit of the path
// (a ".service" or ".scope"). Absent when the path names no unit at all (a container's "/").
struct UnitCgroup {
    std::string path;
    ProcessUnit::Kind kind = ProcessUnit::Kind::scope; // "init.scope" is the manager's
    bool unified = true;
    // The app ids of the innermost "app-<id>.slice" the unit lies in (a terminal that groups its
    // server and its tabs in a slice of its own); empty when there is none.
    std::vector<std::string> sliceAppIds;
};
std::optional<UnitCgroup> unitCgroup(std::string_view text);

// The desktop-file ids (without ".desktop") that a unit name may carry: for
// "app[-<launcher>]-<id>[-<random>].scope" and "app[-<launcher>]-<id>[@<random>].service" every
// dash-separated part, unescaped; for "snap.<snap>.<app>-<uuid>.scope" "<snap>_<app>"; for a
// slice "app-<id>.slice" whose id has a dot (a reverse-DNS app id, not one of systemd's own
// slices such as "app-graphical.slice") that id, unescaped.
std::vector<std::string> appIdsOfUnit(std::string_view unitName);

} // namespace vellicor
