#pragma once

// The temperatures and fans of /sys/class/hwmon under a root folder. Temperatures of known
// chips only: CPU packages and cores (coretemp, with the efficiency cores of a hybrid
// processor told apart), AMD packages and chiplets (k10temp, zenpower), a single-board
// computer's CPU (cpu_thermal), AMD and nouveau graphics, NVMe drives, batteries, and the
// sensors of an Intel Mac's controller (applesmc, labelled by their keys). Fans of every chip.
// Values are millidegrees and revolutions per minute in the files.

#include "model/UniqueFd.h"
#include "platform/SensorSource.h"

#include <filesystem>

namespace vellicor {

class LinuxSensorSource : public SensorSource {
public:
    explicit LinuxSensorSource(std::filesystem::path root = "/");
    ~LinuxSensorSource() override;
    LinuxSensorSource(const LinuxSensorSource&) = delete;
    LinuxSensorSource& operator=(const LinuxSensorSource&) = delete;

    // The sensors are found on the first read; later reads read the same files again.
    SensorReadings read() override;

private:
    // Each value file stays open once found: reading it again from offset 0 makes sysfs print
    // the value afresh, at a fraction of the cost of opening it anew on every sample.
    struct TemperatureInput {
        UniqueFd fd;
        TemperatureReading reading;
    };
    struct FanInput {
        UniqueFd input, min, max; // none: the driver has no such file
        FanReading reading;
    };
    void findSensors();

    std::filesystem::path root_;
    bool found_ = false;
    std::vector<TemperatureInput> temperatures_;
    std::vector<FanInput> fans_;
};

} // namespace vellicor
