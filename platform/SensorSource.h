#pragma once

// The machine's temperature sensors and fans as Linux reports them: each temperature with the
// part it measures, its label and degrees Celsius; each fan with its label and its current,
// lowest and highest speed in revolutions per minute.

#include <optional>
#include <string>
#include <vector>

namespace vellicor {

enum class TemperatureGroup {
    cpuPackage,        // a processor package or, where the driver has no packages, the die
    cpuCore,           // one core (a performance core of a hybrid processor)
    cpuEfficiencyCore, // one efficiency core of a hybrid processor
    cpuChiplet,        // one core complex die of an AMD processor
    gpuEdge,           // a graphics card's die edge
    gpuJunction,       // a graphics card's hottest point on the die
    gpuMemory,         // a graphics card's video memory
    nvme,              // an NVMe drive's composite temperature
    battery,           // a battery
    smcKey,            // a sensor of an Intel Mac's controller, labelled by its key ("TC0P")
};

struct TemperatureReading {
    // Where the value is read ("hwmon1/temp2"): the reading's identity while the machine runs.
    std::string id;
    TemperatureGroup group = TemperatureGroup::cpuPackage;
    // The driver's label ("Package id 0", "Core 4", "edge", "Tccd1", "TC0P"), else the chip's
    // name ("BAT0").
    std::string label;
    // The package, core or chiplet number the driver gives; for graphics cards, drives and
    // batteries their place among the machine's ones of that kind, from 0.
    unsigned number = 0;
    double celsius = 0;
    friend bool operator==(const TemperatureReading&, const TemperatureReading&) = default;
};

struct FanReading {
    std::string id;    // "hwmon2/fan1"
    std::string label; // the driver's label, empty when it has none
    // Each absent when it cannot be read (the lowest and highest when the driver has none).
    std::optional<double> rpm;
    std::optional<double> minRPM;
    std::optional<double> maxRPM;
    friend bool operator==(const FanReading&, const FanReading&) = default;
};

struct SensorReadings {
    std::vector<TemperatureReading> temperatures; // unreadable ones left out
    std::vector<FanReading> fans;                 // every fan, readable or not
    friend bool operator==(const SensorReadings&, const SensorReadings&) = default;
};

class SensorSource {
public:
    virtual ~SensorSource() = default;
    // Every sensor's reading now, in the same order each time.
    virtual SensorReadings read() = 0;
};

} // namespace vellicor
