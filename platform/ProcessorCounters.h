#pragma once

// Per-core tick counters and load averages of the processor. The Linux reader takes /proc/stat
// and /proc/loadavg under a root folder, so tests run it on saved samples.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vellicor {

// Ticks one logical core spent in each state since boot.
struct CoreTicks {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;

    friend bool operator==(const CoreTicks&, const CoreTicks&) = default;
};

// Which logical cores are of the performance kind and which of the efficiency kind, by their
// kernel numbers; both empty on a processor whose cores are all alike.
struct CoreKinds {
    std::vector<int> performance;
    std::vector<int> efficiency;
};

class ProcessorCounters {
public:
    virtual ~ProcessorCounters() = default;
    // One entry per logical core, efficiency cores first; absent when unreadable.
    virtual std::optional<std::vector<CoreTicks>> coreTicks() = 0;
    // The 1-, 5- and 15-minute load averages; absent when unreadable.
    virtual std::optional<std::array<double, 3>> loadAverages() = 0;
};

class LinuxProcessorCounters : public ProcessorCounters {
public:
    explicit LinuxProcessorCounters(std::filesystem::path root = "/");
    std::optional<std::vector<CoreTicks>> coreTicks() override;
    std::optional<std::array<double, 3>> loadAverages() override;

private:
    std::filesystem::path root_;
    std::vector<int> efficiency_; // read once: the kinds of cores never change while running
};

// "cpuN" lines of /proc/stat as (N, ticks) in file order: user = user; nice = nice;
// system = system + irq + softirq + steal; idle = idle + iowait. The "cpu" total line and
// everything else is passed over.
std::vector<std::pair<int, CoreTicks>> parseProcStatCores(std::string_view text);

// The first three numbers of /proc/loadavg.
std::optional<std::array<double, 3>> parseLoadAverages(std::string_view text);

// A kernel CPU list such as "0-3,8,10-11".
std::vector<int> parseCpuList(std::string_view text);

// Hybrid processors: Intel lists its two kinds in /sys/devices/cpu_core/cpus and
// /sys/devices/cpu_atom/cpus; ARM tells them apart by cpu_capacity (the largest capacity is the
// performance kind). Processors whose cores are all alike give two empty lists.
CoreKinds readCoreKinds(const std::filesystem::path& root);

} // namespace vellicor
