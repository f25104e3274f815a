/*
 * Turns the hwmon tree under a root folder into temperature and fan readings. The first read()
 * runs a single search that recognises chips by their name attribute, opens their value files and
 * stores each beside a half-filled reading with its id and label. Every read() then copies those
 * stored readings and adds the current values, so a sensor that appears after the search is not
 * picked up. The order of the chips matters, because packages, graphics cards, drives and
 * batteries are numbered as they are met.
 */
#include "platform/LinuxSensorSource.h"

#include "model/TextFields.h"
#include "platform/FileSystem.h"
#include "platform/ProcessorCounters.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace vellicor {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> attribute(const fs::path& file) {
    auto line = readFirstLine(file);
    if (!line) return std::nullopt;
    return std::string(trim(*line));
}

std::optional<std::int64_t> number(const fs::path& file) {
    auto line = readFirstLine(file);
    return line ? parseSigned(trim(*line)) : std::nullopt;
}

// A failed open is not reported here: the entry is stored anyway, and valueOf checks the
// descriptor on each read.
UniqueFd openValue(const fs::path& file) {
    return UniqueFd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
}

// The number a value file holds now; absent when it cannot be read (a driver answers an error
// while a sensor has no value).
std::optional<std::int64_t> valueOf(const UniqueFd& file) {
    if (!file) return std::nullopt;
    char buf[32];
    ssize_t n;
    do {
        // pread leaves the descriptor's own offset alone, so every sample starts at the first byte
        // without a seek.
        n = ::pread(file.get(), buf, sizeof buf, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return std::nullopt;
    // The buffer has no terminating zero, so the length must come from n: "45000\n" gives n = 6,
    // and trimming leaves 45000.
    return parseSigned(trim(std::string_view(buf, static_cast<std::size_t>(n))));
}

// The numbers N of "<prefix>N<suffix>" files in a folder, ascending.
std::vector<unsigned> numbered(const fs::path& folder, std::string_view prefix,
                               std::string_view suffix) {
    std::vector<unsigned> out;
    for (const auto& name : listFolder(folder)) {
        std::string_view n = name;
        // The length test demands at least one character between prefix and suffix and keeps the
        // subtraction below from wrapping. "temp12_input" has 12 characters, less 4 and 6, which
        // leaves "12".
        if (!n.starts_with(prefix) || !n.ends_with(suffix) ||
            n.size() <= prefix.size() + suffix.size())
            continue;
        auto value =
            parseUnsigned(n.substr(prefix.size(), n.size() - prefix.size() - suffix.size()));
        if (value && *value <= 0xFFFF) out.push_back(static_cast<unsigned>(*value));
    }
    // Sorted as numbers, so 2 comes before 10; callers that take only the front element get the
    // lowest-numbered input.
    std::sort(out.begin(), out.end());
    return out;
}

// The number after a label's prefix ("Core 12" after "Core "), absent when there is none.
std::optional<unsigned> numberAfter(std::string_view label, std::string_view prefix) {
    if (!label.starts_with(prefix)) return std::nullopt;
    auto n = parseUnsigned(label.substr(prefix.size()));
    if (!n || *n > 0xFFFF) return std::nullopt;
    return static_cast<unsigned>(*n);
}

} // namespace

LinuxSensorSource::LinuxSensorSource(fs::path root) : root_(std::move(root)) {}

LinuxSensorSource::~LinuxSensorSource() = default;

void LinuxSensorSource::findSensors() {
    // Set before the search, so a machine where nothing is found is not searched again on every
    // read.
    found_ = true;
    const auto hwmon = root_ / "sys/class/hwmon";
    std::vector<std::pair<unsigned, std::string>> chips;
    for (const auto& name : listFolder(hwmon)) {
        if (auto n = numberAfter(name, "hwmon")) chips.emplace_back(*n, name);
    }
    // Pairs compare by number first, which puts hwmon2 before hwmon10; the counters below depend
    // on this order.
    std::sort(chips.begin(), chips.end());

    // The core ids of a hybrid processor's efficiency cores, as coretemp labels cores by them.
    std::set<unsigned> efficiencyCoreIds;
    // Processors that share a core collapse into one id in the set. A core whose id cannot be read
    // is left out and is then reported as an ordinary core.
    for (int cpu : readCoreKinds(root_).efficiency) {
        auto id = number(root_ / "sys/devices/system/cpu" / ("cpu" + std::to_string(cpu)) /
                         "topology/core_id");
        if (id && *id >= 0) efficiencyCoreIds.insert(static_cast<unsigned>(*id));
    }

    // These count chips, not sensors, across the whole loop: the edge, junction and memory
    // readings of one card share a number, and a chip uses up its number even if it yields no
    // reading.
    unsigned amdPackages = 0, gpus = 0, drives = 0, batteries = 0;
    for (const auto& [chipNumber, chip] : chips) {
        // Older drivers (applesmc) keep their name and attributes on the device itself.
        fs::path folder = hwmon / chip;
        auto chipName = attribute(folder / "name");
        // From here on folder points at the device, so labels, values and fans are looked up there
        // too. With no name in either place the name is empty: no temperature branch matches, but
        // fans are still collected.
        if (!chipName) {
            folder /= "device";
            chipName = attribute(folder / "name");
        }
        const std::string name = chipName.value_or("");

        // The id is built from the hwmon folder and the input, such as "hwmon3/temp1", even when
        // the files lie in the device folder.
        auto add = [&](unsigned n, TemperatureGroup group, std::string label, unsigned number) {
            const std::string temp = "temp" + std::to_string(n);
            temperatures_.push_back({openValue(folder / (temp + "_input")),
                                     {chip + "/" + temp, group, std::move(label), number, 0}});
        };
        const auto temps = numbered(folder, "temp", "_input");
        // Runs parallel to temps: index i names the same sensor in both, with an empty string
        // where there is no label.
        std::vector<std::string> labels;
        for (unsigned n : temps)
            labels.push_back(
                attribute(folder / ("temp" + std::to_string(n) + "_label")).value_or(""));

        if (name == "coretemp") {
            for (size_t i = 0; i < temps.size(); ++i) {
                // The number comes from the label, not the file: temp6 labelled "Core 4" is core
                // 4. Inputs with neither label are skipped.
                if (auto id = numberAfter(labels[i], "Package id ")) {
                    add(temps[i], TemperatureGroup::cpuPackage, labels[i], *id);
                } else if (auto core = numberAfter(labels[i], "Core ")) {
                    add(temps[i],
                        efficiencyCoreIds.contains(*core) ? TemperatureGroup::cpuEfficiencyCore
                                                          : TemperatureGroup::cpuCore,
                        labels[i], *core);
                }
            }
        } else if (name == "k10temp" || name == "zenpower") {
            // Tctl carries an offset on some processors; Tdie, where there is one, does not.
            const bool hasTdie = std::find(labels.begin(), labels.end(), "Tdie") != labels.end();
            for (size_t i = 0; i < temps.size(); ++i) {
                // With both labels present only Tdie is added, so the package is not reported
                // twice.
                if (labels[i] == "Tdie" || (labels[i] == "Tctl" && !hasTdie))
                    add(temps[i], TemperatureGroup::cpuPackage, labels[i], amdPackages);
                else if (auto ccd = numberAfter(labels[i], "Tccd"))
                    add(temps[i], TemperatureGroup::cpuChiplet, labels[i], *ccd);
            }
            ++amdPackages;
        } else if (name == "cpu_thermal") {
            if (!temps.empty())
                add(temps.front(), TemperatureGroup::cpuPackage,
                    labels.front().empty() ? name : labels.front(), 0);
        } else if (name == "amdgpu" || name == "nouveau") {
            for (size_t i = 0; i < temps.size(); ++i) {
                // An unlabelled input is accepted only from nouveau, where it counts as the
                // junction and takes the chip's name as its label.
                if (labels[i] == "edge")
                    add(temps[i], TemperatureGroup::gpuEdge, labels[i], gpus);
                else if (labels[i] == "junction")
                    add(temps[i], TemperatureGroup::gpuJunction, labels[i], gpus);
                else if (labels[i] == "mem")
                    add(temps[i], TemperatureGroup::gpuMemory, labels[i], gpus);
                else if (name == "nouveau" && labels[i].empty())
                    add(temps[i], TemperatureGroup::gpuJunction, name, gpus);
            }
            ++gpus;
        } else if (name == "nvme") {
            for (size_t i = 0; i < temps.size(); ++i)
                if (labels[i] == "Composite")
                    add(temps[i], TemperatureGroup::nvme, labels[i], drives);
            ++drives;
        } else if (name.starts_with("BAT")) {
            // The number is the order of discovery, not the digit in the name: a lone BAT1 gets 0.
            if (!temps.empty()) add(temps.front(), TemperatureGroup::battery, name, batteries);
            ++batteries;
        } else if (name == "applesmc") {
            // All of these have number 0, so only the label and id tell them apart.
            for (size_t i = 0; i < temps.size(); ++i)
                if (!labels[i].empty()) add(temps[i], TemperatureGroup::smcKey, labels[i], 0);
        }

        // Outside the chain of names above, so fans are taken from chips it does not recognise as
        // well.
        for (unsigned n : numbered(folder, "fan", "_input")) {
            const std::string fan = "fan" + std::to_string(n);
            FanInput input;
            input.input = openValue(folder / (fan + "_input"));
            input.min = openValue(folder / (fan + "_min"));
            input.max = openValue(folder / (fan + "_max"));
            input.reading.id = chip + "/" + fan;
            input.reading.label = attribute(folder / (fan + "_label")).value_or("");
            fans_.push_back(std::move(input));
        }
    }
}

SensorReadings LinuxSensorSource::read() {
    if (!found_) findSensors();
    SensorReadings out;
    out.temperatures.reserve(temperatures_.size());
    for (const auto& t : temperatures_) {
        auto millidegrees = valueOf(t.fd);
        // Left out of this result only; the entry stays and is tried again on the next read. A fan
        // without a value is instead kept below, with its speed absent.
        if (!millidegrees) continue;
        out.temperatures.push_back(t.reading);
        // Dividing as double keeps the fraction: 45500 becomes 45.5.
        out.temperatures.back().celsius = double(*millidegrees) / 1000.0;
    }
    out.fans.reserve(fans_.size());
    // Keeps a file that gives no value (absent) distinct from a fan that reports 0.
    auto rpm = [](const UniqueFd& file) -> std::optional<double> {
        auto value = valueOf(file);
        return value ? std::optional(double(*value)) : std::nullopt;
    };
    for (const auto& f : fans_) {
        out.fans.push_back(f.reading);
        out.fans.back().rpm = rpm(f.input);
        out.fans.back().minRPM = rpm(f.min);
        out.fans.back().maxRPM = rpm(f.max);
    }
    return out;
}

} // namespace vellicor
