#include "sampling/collectors/BatteryCollector.h"

#include "sampling/collectors/Registry.h"

#include <algorithm>

namespace vellicor {

using nlohmann::json;

BatteryCollector::BatteryCollector() : BatteryCollector(std::make_unique<LinuxPowerSources>()) {}

BatteryCollector::BatteryCollector(std::unique_ptr<PowerSources> sources)
    : sources_(std::move(sources)) {}

std::optional<BatteryStats> BatteryCollector::sample() {
    if (!hasBattery_) return std::nullopt;
    if (!sources_->hasSmartBattery()) {
        hasBattery_ = false;
        return std::nullopt;
    }
    auto props = sources_->smartBatteryProperties();
    if (!props) return std::nullopt;
    if (registryBool(*props, "BatteryInstalled") == false) {
        hasBattery_ = false;
        return std::nullopt;
    }

    BatteryStats b;
    b.isCharging = registryBool(*props, "IsCharging").value_or(false);
    b.onAC = registryBool(*props, "ExternalConnected").value_or(false);
    b.fullyCharged = registryBool(*props, "FullyCharged").value_or(false);

    b.cycleCount = registryInt(*props, "CycleCount").value_or(0);
    b.designCapacity = registryInt(*props, "DesignCapacity").value_or(0);
    auto maxCapacity = registryInt(*props, "AppleRawMaxCapacity");
    if (!maxCapacity) maxCapacity = registryInt(*props, "NominalChargeCapacity");
    if (!maxCapacity) maxCapacity = registryInt(*props, "MaxCapacity");
    b.maxCapacity = maxCapacity.value_or(0);

    b.health = 1;
    if (b.designCapacity > 0 && b.maxCapacity > 0)
        b.health = std::min(double(b.maxCapacity) / double(b.designCapacity), 1.0);

    double volts = double(registryInt(*props, "Voltage").value_or(0)) / 1000;
    auto amperage = registryInt(*props, "InstantAmperage");
    if (!amperage) amperage = registryInt(*props, "Amperage");
    double amps = double(amperage.value_or(0)) / 1000;
    b.batteryWatts = volts * amps;

    if (auto t = registryInt(*props, "Temperature")) b.temperature = double(*t) / 100;

    const json* telemetry = registryMap(*props, "PowerTelemetryData");
    auto systemPowerIn = telemetry ? registryDouble(*telemetry, "SystemPowerIn") : std::nullopt;
    if (systemPowerIn && *systemPowerIn > 0)
        b.systemWatts = *systemPowerIn / 1000;
    else if (!b.onAC && b.batteryWatts < 0)
        b.systemWatts = -b.batteryWatts;

    if (const json* adapter = registryMap(*props, "AdapterDetails"))
        b.adapterWatts = registryInt(*adapter, "Watts");

    b.percent = 0;
    b.condition = "Normal";
    const char* timeKey = b.isCharging ? "Time to Full Charge" : "Time to Empty";
    if (auto sources = sources_->powerSourceDescriptions()) {
        for (const auto& d : *sources) {
            if (registryText(d, "Type") != "InternalBattery") continue;
            double current = registryDouble(d, "Current Capacity").value_or(0);
            if (auto max = registryDouble(d, "Max Capacity"))
                b.percent = *max > 0 ? current / *max : 0;
            else
                b.percent = current / 100;
            if (auto minutes = registryInt(d, timeKey); minutes && *minutes > 0)
                b.minutesRemaining = *minutes;
            if (auto condition = registryText(d, "BatteryHealthCondition"))
                b.condition = *condition;
        }
    }
    return b;
}

} // namespace vellicor
