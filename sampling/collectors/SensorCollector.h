#pragma once

// Temperatures and fans, and the system's thermal state. On an Intel Mac whose controller this
// process may read, the first sample walks every SMC key once and keeps the plausible
// temperature sensors of known groups; later samples read only those and three keys per fan.
// Everywhere else the same rules run over the sensors Linux reports: the first sample keeps
// the plausible temperatures of known groups, later samples list only those, and every fan.

#include "model/Snapshot.h"
#include "platform/SensorSource.h"
#include "platform/ThermalState.h"
#include "sampling/collectors/SMC.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

class SensorCollector {
public:
    struct TemperatureKey {
        std::string key;
        std::string name;
        std::string group;
        friend bool operator==(const TemperatureKey&, const TemperatureKey&) = default;
    };

    // This machine's controller, sensors and thermal state.
    SensorCollector();
    // The controller's keys when there is `smc`, else the readings of `sensors`; with neither
    // only the thermal state.
    SensorCollector(std::unique_ptr<SMC> smc, std::unique_ptr<SensorSource> sensors,
                    std::unique_ptr<ThermalStateSource> thermal);

    SensorStats sample();
    void discover();

    static std::optional<std::string> sensorGroup(std::string_view key);
    static std::string sensorLabel(std::string_view key, std::string_view group);
    // The thermal state's text: "Nominal", "Fair", "Serious", "Critical", else "Unknown".
    static std::string thermalStateText(int state);
    // The key, name and group of a temperature Linux reports; absent when it is no sensor of
    // the groups above (a controller key outside them).
    static std::optional<TemperatureKey> describe(const TemperatureReading& reading);

    const std::vector<TemperatureKey>& temperatureKeys() const { return temperatureKeys_; }
    std::int64_t fanCount() const { return fanCount_; }
    bool discovered() const { return discovered_; }

private:
    std::optional<double> value(std::string_view key);
    void discoverKeys();
    void discoverSensors();
    void readKeys(SensorStats& stats);
    void readSensors(SensorStats& stats);

    std::unique_ptr<SMC> smc_;
    std::unique_ptr<SensorSource> sensors_;
    std::unique_ptr<ThermalStateSource> thermal_;
    std::vector<TemperatureKey> temperatureKeys_;
    // With `sensors_`: the reading id of each entry of temperatureKeys_.
    std::vector<std::string> sensorIds_;
    std::int64_t fanCount_ = 0;
    bool discovered_ = false;
};

} // namespace vellicor
