#pragma once

// One complete reading of the machine: processor, memory, disks, network, graphics, battery,
// sensors, every app (processes rolled up under the app responsible for them) and every
// process. Plain values; each record lists its fields for the JSON codec and equality.

#include "model/Record.h"
#include "model/Time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// Processor load; shares are fractions 0..1.
struct CPUStats {
    double user = 0;   // user mode, nice time included
    double system = 0; // system mode
    double idle = 1;
    std::vector<double> cores; // busy share per logical core, in core order
    double load1 = 0;
    double load5 = 0;
    double load15 = 0;
    std::int64_t performanceCores = 0;
    std::int64_t efficiencyCores = 0;
    std::string chip;

    static constexpr auto fields() {
        return std::make_tuple(field("user", &CPUStats::user), field("system", &CPUStats::system),
                               field("idle", &CPUStats::idle), field("cores", &CPUStats::cores),
                               field("load1", &CPUStats::load1), field("load5", &CPUStats::load5),
                               field("load15", &CPUStats::load15),
                               field("performanceCores", &CPUStats::performanceCores),
                               field("efficiencyCores", &CPUStats::efficiencyCores),
                               field("chip", &CPUStats::chip));
    }
    friend bool operator==(const CPUStats& a, const CPUStats& b) { return recordEquals(a, b); }
};

// Memory and swap in bytes. Used memory is app + wired + compressed.
struct MemoryStats {
    std::uint64_t total = 0;
    std::uint64_t app = 0;
    std::uint64_t wired = 0;
    std::uint64_t compressed = 0;
    std::uint64_t cached = 0;
    std::uint64_t free = 0;
    std::uint64_t swapUsed = 0;
    std::uint64_t swapTotal = 0;
    std::int64_t pressureLevel = 1; // 1 normal, 2 warning, 4 critical

    std::uint64_t used() const { return app + wired + compressed; }

    static constexpr auto fields() {
        return std::make_tuple(
            field("total", &MemoryStats::total), field("app", &MemoryStats::app),
            field("wired", &MemoryStats::wired), field("compressed", &MemoryStats::compressed),
            field("cached", &MemoryStats::cached), field("free", &MemoryStats::free),
            field("swapUsed", &MemoryStats::swapUsed), field("swapTotal", &MemoryStats::swapTotal),
            field("pressureLevel", &MemoryStats::pressureLevel));
    }
    friend bool operator==(const MemoryStats& a, const MemoryStats& b) {
        return recordEquals(a, b);
    }
};

struct VolumeStats {
    std::string name;
    std::string path; // the mount point; the volume's identity
    std::uint64_t total = 0;
    std::uint64_t available = 0;
    bool isInternal = false;
    bool isEjectable = false;

    const std::string& id() const { return path; }

    static constexpr auto fields() {
        return std::make_tuple(field("name", &VolumeStats::name), field("path", &VolumeStats::path),
                               field("total", &VolumeStats::total),
                               field("available", &VolumeStats::available),
                               field("isInternal", &VolumeStats::isInternal),
                               field("isEjectable", &VolumeStats::isEjectable));
    }
    friend bool operator==(const VolumeStats& a, const VolumeStats& b) {
        return recordEquals(a, b);
    }
};

struct DiskStats {
    double readRate = 0;  // bytes per second, all physical disks
    double writeRate = 0; // bytes per second
    std::vector<VolumeStats> volumes;

    static constexpr auto fields() {
        return std::make_tuple(field("readRate", &DiskStats::readRate),
                               field("writeRate", &DiskStats::writeRate),
                               field("volumes", &DiskStats::volumes));
    }
    friend bool operator==(const DiskStats& a, const DiskStats& b) { return recordEquals(a, b); }
};

struct InterfaceStats {
    std::string name; // the interface's identity
    std::string kind;
    std::optional<std::string> address; // IPv4, numeric
    double inRate = 0;
    double outRate = 0;
    std::uint64_t totalIn = 0;
    std::uint64_t totalOut = 0;

    const std::string& id() const { return name; }

    static constexpr auto fields() {
        return std::make_tuple(
            field("name", &InterfaceStats::name), field("kind", &InterfaceStats::kind),
            field("address", &InterfaceStats::address), field("inRate", &InterfaceStats::inRate),
            field("outRate", &InterfaceStats::outRate), field("totalIn", &InterfaceStats::totalIn),
            field("totalOut", &InterfaceStats::totalOut));
    }
    friend bool operator==(const InterfaceStats& a, const InterfaceStats& b) {
        return recordEquals(a, b);
    }
};

struct NetworkStats {
    double inRate = 0;                      // bytes per second over the counted interfaces
    double outRate = 0;                     // bytes per second
    std::vector<InterfaceStats> interfaces; // most bytes first
    std::optional<std::string> localAddress;

    static constexpr auto fields() {
        return std::make_tuple(field("inRate", &NetworkStats::inRate),
                               field("outRate", &NetworkStats::outRate),
                               field("interfaces", &NetworkStats::interfaces),
                               field("localAddress", &NetworkStats::localAddress));
    }
    friend bool operator==(const NetworkStats& a, const NetworkStats& b) {
        return recordEquals(a, b);
    }
};

struct GPUStats {
    std::string name;
    double utilization = 0; // shares 0..1
    double renderer = 0;
    double tiler = 0;
    std::uint64_t memoryInUse = 0; // bytes

    static constexpr auto fields() {
        return std::make_tuple(
            field("name", &GPUStats::name), field("utilization", &GPUStats::utilization),
            field("renderer", &GPUStats::renderer), field("tiler", &GPUStats::tiler),
            field("memoryInUse", &GPUStats::memoryInUse));
    }
    friend bool operator==(const GPUStats& a, const GPUStats& b) { return recordEquals(a, b); }
};

struct BatteryStats {
    double percent = 0; // state of charge, share
    bool isCharging = false;
    bool onAC = false;
    bool fullyCharged = false;
    std::int64_t cycleCount = 0;
    double health = 1;               // max / design capacity, at most 1
    std::int64_t maxCapacity = 0;    // mAh
    std::int64_t designCapacity = 0; // mAh
    double batteryWatts = 0;         // signed
    std::optional<double> systemWatts;
    std::optional<std::int64_t> adapterWatts;
    std::optional<double> temperature; // degrees Celsius
    std::optional<std::int64_t> minutesRemaining;
    std::string condition = "Normal";

    static constexpr auto fields() {
        return std::make_tuple(
            field("percent", &BatteryStats::percent),
            field("isCharging", &BatteryStats::isCharging), field("onAC", &BatteryStats::onAC),
            field("fullyCharged", &BatteryStats::fullyCharged),
            field("cycleCount", &BatteryStats::cycleCount), field("health", &BatteryStats::health),
            field("maxCapacity", &BatteryStats::maxCapacity),
            field("designCapacity", &BatteryStats::designCapacity),
            field("batteryWatts", &BatteryStats::batteryWatts),
            field("systemWatts", &BatteryStats::systemWatts),
            field("adapterWatts", &BatteryStats::adapterWatts),
            field("temperature", &BatteryStats::temperature),
            field("minutesRemaining", &BatteryStats::minutesRemaining),
            field("condition", &BatteryStats::condition));
    }
    friend bool operator==(const BatteryStats& a, const BatteryStats& b) {
        return recordEquals(a, b);
    }
};

struct SensorReading {
    std::string key; // four-character sensor key; the reading's identity
    std::string name;
    std::string group;
    double value = 0; // degrees Celsius

    const std::string& id() const { return key; }

    static constexpr auto fields() {
        return std::make_tuple(
            field("key", &SensorReading::key), field("name", &SensorReading::name),
            field("group", &SensorReading::group), field("value", &SensorReading::value));
    }
    friend bool operator==(const SensorReading& a, const SensorReading& b) {
        return recordEquals(a, b);
    }
};

struct FanStats {
    std::int64_t index = 0; // from 0; the fan's identity
    double rpm = 0;
    double minRPM = 0;
    double maxRPM = 0;

    std::int64_t id() const { return index; }

    static constexpr auto fields() {
        return std::make_tuple(field("index", &FanStats::index), field("rpm", &FanStats::rpm),
                               field("minRPM", &FanStats::minRPM),
                               field("maxRPM", &FanStats::maxRPM));
    }
    friend bool operator==(const FanStats& a, const FanStats& b) { return recordEquals(a, b); }
};

struct SensorStats {
    std::optional<double> cpuTemperature; // the hottest processor sensor
    std::optional<double> gpuTemperature; // mean of the graphics sensors
    std::vector<SensorReading> readings;
    std::vector<FanStats> fans;
    std::string thermalState = "Nominal"; // Nominal, Fair, Serious, Critical or Unknown

    static constexpr auto fields() {
        return std::make_tuple(field("cpuTemperature", &SensorStats::cpuTemperature),
                               field("gpuTemperature", &SensorStats::gpuTemperature),
                               field("readings", &SensorStats::readings),
                               field("fans", &SensorStats::fans),
                               field("thermalState", &SensorStats::thermalState));
    }
    friend bool operator==(const SensorStats& a, const SensorStats& b) {
        return recordEquals(a, b);
    }
};

// One app, or one group of processes without an app. CPU in percent of one core.
struct AppUsage {
    std::string id; // bundle path, else responsible or own executable path, else "pid:N"
    std::string name;
    std::optional<std::string> bundleID;
    std::optional<std::string> bundlePath;
    std::vector<std::int32_t> pids;
    double cpu = 0;
    std::uint64_t memory = 0;
    double diskRead = 0;
    double diskWrite = 0;
    double netIn = 0;
    double netOut = 0;
    double energy = 0; // watts
    std::int64_t threads = 0;

    static constexpr auto fields() {
        return std::make_tuple(
            field("id", &AppUsage::id), field("name", &AppUsage::name),
            field("bundleID", &AppUsage::bundleID), field("bundlePath", &AppUsage::bundlePath),
            field("pids", &AppUsage::pids), field("cpu", &AppUsage::cpu),
            field("memory", &AppUsage::memory), field("diskRead", &AppUsage::diskRead),
            field("diskWrite", &AppUsage::diskWrite), field("netIn", &AppUsage::netIn),
            field("netOut", &AppUsage::netOut), field("energy", &AppUsage::energy),
            field("threads", &AppUsage::threads));
    }
    friend bool operator==(const AppUsage& a, const AppUsage& b) { return recordEquals(a, b); }
};

struct ProcessUsage {
    std::int32_t pid = 0; // the process's identity
    std::int32_t ppid = 0;
    std::string name;
    std::optional<std::string> path;
    std::uint32_t uid = 0;
    std::optional<std::string> groupID; // the AppUsage id; absent when usage was unreadable
    double cpu = 0;                     // percent of one core
    std::uint64_t memory = 0;
    std::int64_t threads = 0;
    std::optional<Time> started;

    std::int32_t id() const { return pid; }

    static constexpr auto fields() {
        return std::make_tuple(
            field("pid", &ProcessUsage::pid), field("ppid", &ProcessUsage::ppid),
            field("name", &ProcessUsage::name), field("path", &ProcessUsage::path),
            field("uid", &ProcessUsage::uid), field("groupID", &ProcessUsage::groupID),
            field("cpu", &ProcessUsage::cpu), field("memory", &ProcessUsage::memory),
            field("threads", &ProcessUsage::threads), field("started", &ProcessUsage::started));
    }
    friend bool operator==(const ProcessUsage& a, const ProcessUsage& b) {
        return recordEquals(a, b);
    }
};

// One sample of the whole machine. No equality: consumers compare its parts.
struct Snapshot {
    Time date{};
    CPUStats cpu;
    MemoryStats memory;
    DiskStats disk;
    NetworkStats network;
    std::optional<GPUStats> gpu;
    std::optional<BatteryStats> battery;
    SensorStats sensors;
    std::vector<AppUsage> apps;
    std::vector<ProcessUsage> processes;
    double systemCPU = 0; // percent of one core that no app accounts for
    // The part of `systemCPU` that processes which ended since the previous sample used, as
    // far as the kernel tells (what their parents reaped). The window's alone: not written to
    // the snapshot file.
    double endedCPU = 0;

    // The reading before any sample: dated now, every figure at its empty value.
    static Snapshot empty();

    static constexpr auto fields() {
        return std::make_tuple(field("date", &Snapshot::date), field("cpu", &Snapshot::cpu),
                               field("memory", &Snapshot::memory), field("disk", &Snapshot::disk),
                               field("network", &Snapshot::network), field("gpu", &Snapshot::gpu),
                               field("battery", &Snapshot::battery),
                               field("sensors", &Snapshot::sensors), field("apps", &Snapshot::apps),
                               field("processes", &Snapshot::processes),
                               field("systemCPU", &Snapshot::systemCPU));
    }
};

// True when `user` cannot see every process's figures: the sample lists processes of other
// users whose counters the kernel refused (their processor time is then part of `systemCPU`),
// and `user` is not root, who may read them all.
bool needsAdministratorRights(const Snapshot& snapshot, std::uint32_t user);

} // namespace vellicor
