#pragma once

// The processor: what it is, per-core time counters and load averages. The Linux reader takes
// /proc/cpuinfo, /proc/stat, /proc/loadavg and the CPU folders of /sys under a root folder, so
// tests run it on saved samples.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// Time one logical core spent in each state since boot, in the kernel's clock ticks, as a
// "cpuN" line of /proc/stat lists it (guest time is already inside user and nice).
struct CoreTimes {
    std::uint64_t user = 0;
    std::uint64_t nice = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t iowait = 0;
    std::uint64_t irq = 0;
    std::uint64_t softirq = 0;
    std::uint64_t steal = 0;

    friend bool operator==(const CoreTimes&, const CoreTimes&) = default;
};

// What the processor is; none of it changes while the machine runs.
struct ProcessorIdentity {
    // The name /proc/cpuinfo gives ("model name", else "Model" or "Hardware"), else the
    // device-tree model; absent when none names it.
    std::optional<std::string> brand;
    // Logical cores of each kind on a hybrid processor; absent where all cores are alike.
    std::optional<int> performanceCores;
    std::optional<int> efficiencyCores;

    friend bool operator==(const ProcessorIdentity&, const ProcessorIdentity&) = default;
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
    virtual ProcessorIdentity identity() = 0;
    // One entry per logical core, efficiency cores first; absent when unreadable.
    virtual std::optional<std::vector<CoreTimes>> coreTimes() = 0;
    // The 1-, 5- and 15-minute load averages; absent when unreadable.
    virtual std::optional<std::array<double, 3>> loadAverages() = 0;
};

class LinuxProcessorCounters : public ProcessorCounters {
public:
    explicit LinuxProcessorCounters(std::filesystem::path root = "/");
    ProcessorIdentity identity() override;
    std::optional<std::vector<CoreTimes>> coreTimes() override;
    std::optional<std::array<double, 3>> loadAverages() override;

private:
    std::filesystem::path root_;
    CoreKinds kinds_; // read once: the kinds of cores never change while running
};

// "cpuN" lines of /proc/stat as (N, times) in file order; the "cpu" total line and everything
// else is passed over, and fields an older kernel does not list read 0.
std::vector<std::pair<int, CoreTimes>> parseProcStatCores(std::string_view text);

// The first three numbers of /proc/loadavg.
std::optional<std::array<double, 3>> parseLoadAverages(std::string_view text);

// The processor's name from the text of /proc/cpuinfo; absent when it names none.
std::optional<std::string> cpuBrandFromCpuinfo(std::string_view cpuinfo);

// A kernel CPU list such as "0-3,8,10-11".
std::vector<int> parseCpuList(std::string_view text);

// Hybrid processors: Intel lists its two kinds in /sys/devices/cpu_core/cpus and
// /sys/devices/cpu_atom/cpus; ARM tells them apart by cpu_capacity (the largest capacity is the
// performance kind). Processors whose cores are all alike give two empty lists.
CoreKinds readCoreKinds(const std::filesystem::path& root);

} // namespace vellicor
