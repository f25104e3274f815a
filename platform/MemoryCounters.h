#pragma once

// The machine's memory as the kernel accounts for it: the figures of /proc/meminfo, what the
// zram devices hold, and the pressure stall figures. The Linux reader takes /proc and /sys
// under a root folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vellicor {

// The figures of /proc/meminfo the memory reading is made of, in bytes; a line the kernel does
// not list (Zswap and Percpu are newer than the others) reads 0.
struct Meminfo {
    std::uint64_t memTotal = 0;
    std::uint64_t anonPages = 0;
    std::uint64_t shmem = 0;
    std::uint64_t cached = 0;
    std::uint64_t buffers = 0;
    std::uint64_t sUnreclaim = 0;
    std::uint64_t kernelStack = 0;
    std::uint64_t pageTables = 0;
    std::uint64_t percpu = 0;
    std::uint64_t zswap = 0;
    std::uint64_t swapTotal = 0;
    std::uint64_t swapFree = 0;
    // Not in meminfo: the compressed size of what the zram devices hold, which meminfo counts
    // nowhere.
    std::uint64_t zramCompressed = 0;

    friend bool operator==(const Meminfo&, const Meminfo&) = default;
};

// The "avg10" figures of /proc/pressure/memory: the share of the last 10 seconds, in percent,
// in which some tasks, or all non-idle tasks at once, were stalled waiting for memory.
struct MemoryPressure {
    double someAvg10 = 0;
    double fullAvg10 = 0;

    friend bool operator==(const MemoryPressure&, const MemoryPressure&) = default;
};

class MemoryCounters {
public:
    virtual ~MemoryCounters() = default;
    // Absent when /proc/meminfo cannot be read.
    virtual std::optional<Meminfo> meminfo() = 0;
    // Absent on a kernel without pressure stall information.
    virtual std::optional<MemoryPressure> pressure() = 0;
};

class LinuxMemoryCounters : public MemoryCounters {
public:
    explicit LinuxMemoryCounters(std::filesystem::path root = "/");
    std::optional<Meminfo> meminfo() override;
    std::optional<MemoryPressure> pressure() override;

private:
    std::filesystem::path root_;
};

// The figures of a /proc/meminfo text (its "kB" are KiB); absent when MemTotal is missing
// (not a meminfo text). zramCompressed is left 0.
std::optional<Meminfo> parseMeminfo(std::string_view text);

// The "some" and "full" lines of /proc/pressure/memory; absent when the text holds neither.
std::optional<MemoryPressure> parseMemoryPressure(std::string_view text);

} // namespace vellicor
