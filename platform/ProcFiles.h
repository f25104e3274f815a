#pragma once

// Parsers of the per-process files of /proc and of cgroup unit names. Pure functions over the
// files' text, so each is tested on saved samples.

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
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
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

// /proc/PID/cgroup: the cgroup path of the desktop app unit the process is in ("app-*.scope",
// "app-*.service", "snap.*.scope"), sub-groups cut off, with whether it lies in the unified
// hierarchy (otherwise in systemd's named one). Absent when the process is in no such unit.
struct UnitCgroup {
    std::string path; // from the hierarchy's root, starts with "/"
    bool unified = true;
};
std::optional<UnitCgroup> desktopUnitCgroup(std::string_view text);

// The desktop-file ids (without ".desktop") that a unit name may carry: for
// "app[-<launcher>]-<id>[-<random>].scope" and "app[-<launcher>]-<id>[@<random>].service" every
// dash-separated part, unescaped; for "snap.<snap>.<app>-<uuid>.scope" "<snap>_<app>".
std::vector<std::string> appIdsOfUnit(std::string_view unitName);

} // namespace vellicor
