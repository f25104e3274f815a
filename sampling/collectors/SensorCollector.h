#pragma once

// Temperatures and fans read through the SMC, and the system's thermal state. The first
// sample walks every key once and keeps the plausible temperature sensors of known groups;
// later samples read only those and three keys per fan.

#include "model/Snapshot.h"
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

    // `smc` may be absent (no controller and no sensors).
    SensorCollector(std::unique_ptr<SMC> smc, std::unique_ptr<ThermalStateSource> thermal);

    SensorStats sample();
    void discover();

    static std::optional<std::string> sensorGroup(std::string_view key);
    static std::string sensorLabel(std::string_view key, std::string_view group);
    // The thermal state's text: "Nominal", "Fair", "Serious", "Critical", else "Unknown".
    static std::string thermalStateText(int state);

    const std::vector<TemperatureKey>& temperatureKeys() const { return temperatureKeys_; }
    std::int64_t fanCount() const { return fanCount_; }
    bool discovered() const { return discovered_; }
    bool hasSMC() const { return smc_ != nullptr; }

private:
    std::optional<double> value(std::string_view key);

    std::unique_ptr<SMC> smc_;
    std::unique_ptr<ThermalStateSource> thermal_;
    std::vector<TemperatureKey> temperatureKeys_;
    std::int64_t fanCount_ = 0;
    bool discovered_ = false;
};

} // namespace vellicor
