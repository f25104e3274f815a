#pragma once

// The battery and the power sources, as property maps shaped like the smart-battery entry and
// the power-source descriptions the battery collector reads ("IsCharging", "Voltage",
// "Current Capacity", ...). The Linux reader maps /sys/class/power_supply under a root folder
// onto those keys through one table (see PowerSources.cpp).

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

class PowerSources {
public:
    virtual ~PowerSources() = default;
    // Whether the machine has a battery at all.
    virtual bool hasSmartBattery() = 0;
    // The battery's properties; absent when they cannot be read this time.
    virtual std::optional<nlohmann::json> smartBatteryProperties() = 0;
    // One description per power source ("Type" "InternalBattery" for a battery); absent when
    // the sources cannot be listed.
    virtual std::optional<std::vector<nlohmann::json>> powerSourceDescriptions() = 0;
};

class LinuxPowerSources : public PowerSources {
public:
    explicit LinuxPowerSources(std::filesystem::path root = "/");
    bool hasSmartBattery() override;
    std::optional<nlohmann::json> smartBatteryProperties() override;
    std::optional<std::vector<nlohmann::json>> powerSourceDescriptions() override;

private:
    // The folders of the machine's own batteries (type "Battery", scope not "Device"), by name.
    std::vector<std::filesystem::path> batteries();
    // The folders of adapters (type "Mains" or "USB...").
    std::vector<std::filesystem::path> adapters();

    std::filesystem::path root_;
};

} // namespace vellicor
