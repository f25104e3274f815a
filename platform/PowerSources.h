#pragma once

// The machine's batteries and power adapters as /sys/class/power_supply describes them, read
// under a root folder. Values are in the kernel's units; an attribute the driver does not
// offer, or that cannot be read this time, is absent.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

struct BatteryReading {
    // "Charging", "Discharging", "Full", "Not charging" or "Unknown"; empty when unreadable.
    std::string status;
    std::optional<bool> present;
    std::optional<std::int64_t> capacity; // percent of full charge
    // Drivers report either charge (µAh) or energy (µWh).
    std::optional<std::int64_t> chargeNow;
    std::optional<std::int64_t> chargeFull;
    std::optional<std::int64_t> chargeFullDesign;
    std::optional<std::int64_t> energyNow;
    std::optional<std::int64_t> energyFull;
    std::optional<std::int64_t> energyFullDesign;
    std::optional<std::int64_t> voltageNow;       // µV
    std::optional<std::int64_t> voltageMinDesign; // µV
    // The present flow, µA and µW; some drivers sign it (negative while discharging), others
    // do not.
    std::optional<std::int64_t> currentNow;
    std::optional<std::int64_t> powerNow;
    // The driver's own estimates, in seconds.
    std::optional<std::int64_t> timeToEmpty;
    std::optional<std::int64_t> timeToFull;
    std::optional<std::int64_t> cycleCount;
    std::optional<std::int64_t> temperature; // tenths of a degree Celsius
    std::optional<std::string> health;       // "Good", "Overheat", "Dead", ...

    friend bool operator==(const BatteryReading&, const BatteryReading&) = default;
};

// A mains or USB supply.
struct AdapterReading {
    bool online = false;
    // The supply's limits, where it reports them (USB-C power delivery does).
    std::optional<std::int64_t> voltageMax; // µV
    std::optional<std::int64_t> currentMax; // µA

    friend bool operator==(const AdapterReading&, const AdapterReading&) = default;
};

struct PowerSupplies {
    // The machine's own batteries, by name; the batteries of mice, keyboards and headsets
    // (scope "Device") are not among them.
    std::vector<BatteryReading> batteries;
    // Mains and USB supplies, by name.
    std::vector<AdapterReading> adapters;

    friend bool operator==(const PowerSupplies&, const PowerSupplies&) = default;
};

class PowerSources {
public:
    virtual ~PowerSources() = default;
    virtual PowerSupplies read() = 0;
};

class LinuxPowerSources : public PowerSources {
public:
    explicit LinuxPowerSources(std::filesystem::path root = "/");
    PowerSupplies read() override;

private:
    std::filesystem::path root_;
};

} // namespace vellicor
