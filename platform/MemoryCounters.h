#pragma once

// Virtual-memory page counts and swap usage. The Linux reader takes /proc/meminfo (and the
// zram devices' compressed sizes) under a root folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vellicor {

// Page counts in the categories the memory reading is computed from; a "page" is
// `pageSize` bytes.
struct VMStatistics {
    std::uint64_t pageSize = 4096;
    std::uint64_t internalPages = 0;   // anonymous memory of processes
    std::uint64_t purgeablePages = 0;  // memory the system may drop at once
    std::uint64_t wirePages = 0;       // memory the kernel holds and cannot page out
    std::uint64_t compressorPages = 0; // compressed memory
    std::uint64_t externalPages = 0;   // file-backed caches

    friend bool operator==(const VMStatistics&, const VMStatistics&) = default;
};

struct SwapUsage {
    std::uint64_t total = 0; // bytes
    std::uint64_t used = 0;
    friend bool operator==(const SwapUsage&, const SwapUsage&) = default;
};

class MemoryCounters {
public:
    virtual ~MemoryCounters() = default;
    virtual std::optional<VMStatistics> vmStatistics() = 0;
    virtual std::optional<SwapUsage> swapUsage() = 0;
};

class LinuxMemoryCounters : public MemoryCounters {
public:
    explicit LinuxMemoryCounters(std::filesystem::path root = "/");
    std::optional<VMStatistics> vmStatistics() override;
    std::optional<SwapUsage> swapUsage() override;

private:
    std::filesystem::path root_;
};

// From /proc/meminfo, in pages of 1 KiB (its own unit): internal = AnonPages + Shmem;
// purgeable = 0; wire = SUnreclaim + KernelStack + PageTables + Percpu; compressor = Zswap +
// the zram devices' compressed bytes; external = Cached + Buffers - Shmem (never below 0).
// Absent when MemTotal is missing (not a meminfo text).
std::optional<VMStatistics> vmStatisticsFromMeminfo(std::string_view meminfo,
                                                    std::uint64_t zramCompressedBytes);

// SwapTotal and SwapTotal - SwapFree, in bytes; absent when either line is missing.
std::optional<SwapUsage> swapUsageFromMeminfo(std::string_view meminfo);

} // namespace vellicor
