#include "sampling/collectors/BatteryCollector.h"

#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

// A capacity in mAh: a charge figure (µAh) directly, else an energy figure (µWh) through the
// battery's design voltage.
std::optional<std::int64_t> milliampHours(const std::optional<std::int64_t>& charge,
                                          const std::optional<std::int64_t>& energy,
                                          const BatteryReading& b) {
    if (charge) return *charge / 1000;
    if (!energy || b.voltageMinDesign.value_or(0) <= 0) return std::nullopt;
    return static_cast<std::int64_t>(
        std::llround(double(*energy) / double(*b.voltageMinDesign) * 1000.0));
}

// The present current in amperes, negative while discharging: current_now, else power_now
// over voltage_now. Drivers differ in whether they sign these, so the sign comes from the
// status.
std::optional<double> amperes(const BatteryReading& b) {
    std::optional<double> amps;
    if (b.currentNow)
        amps = std::fabs(double(*b.currentNow)) / 1e6;
    else if (b.powerNow && b.voltageNow.value_or(0) > 0)
        amps = std::fabs(double(*b.powerNow)) / double(*b.voltageNow);
    if (!amps) return std::nullopt;
    return b.status == "Discharging" ? -*amps : *amps;
}

// What is in the battery, what fits, and the flow between them, all of one kind: charge with
// current, or energy with power.
struct Level {
    std::optional<std::int64_t> now, full, flow;
};

Level levelOf(const BatteryReading& b) {
    if (b.chargeNow) return {b.chargeNow, b.chargeFull, b.currentNow};
    return {b.energyNow, b.energyFull, b.powerNow};
}

// The share of a full charge: the driver's percentage, else now over full.
double chargeShare(const BatteryReading& b) {
    if (b.capacity) return double(*b.capacity) / 100;
    Level level = levelOf(b);
    if (!level.full) return 0;
    return *level.full > 0 ? double(level.now.value_or(0)) / double(*level.full) : 0;
}

// Minutes until empty (or full when `charging`): the driver's estimate, else what is left (or
// missing) over the present flow.
std::optional<std::int64_t> minutesLeft(const BatteryReading& b, bool charging) {
    if (auto seconds = charging ? b.timeToFull : b.timeToEmpty) return *seconds / 60;
    if (b.status != (charging ? "Charging" : "Discharging")) return std::nullopt;
    Level level = levelOf(b);
    if (!level.now || !level.flow || *level.flow == 0) return std::nullopt;
    double flow = std::fabs(double(*level.flow));
    if (!charging) return static_cast<std::int64_t>(double(*level.now) / flow * 60);
    if (!level.full || *level.full < *level.now) return std::nullopt;
    return static_cast<std::int64_t>(double(*level.full - *level.now) / flow * 60);
}

// The health the kernel reports when it is anything but good (or unknown).
std::optional<std::string> conditionOf(const BatteryReading& b) {
    if (!b.health || *b.health == "Good" || *b.health == "Unknown") return std::nullopt;
    return b.health;
}

} // namespace

BatteryCollector::BatteryCollector() : BatteryCollector(std::make_unique<LinuxPowerSources>()) {}

BatteryCollector::BatteryCollector(std::unique_ptr<PowerSources> sources)
    : sources_(std::move(sources)) {}

std::optional<BatteryStats> BatteryCollector::sample() {
    if (!hasBattery_) return std::nullopt;
    PowerSupplies supplies = sources_->read();
    // The first battery stands for the machine's; an empty slot means none.
    if (supplies.batteries.empty() || supplies.batteries.front().present == false) {
        hasBattery_ = false;
        return std::nullopt;
    }
    const BatteryReading& battery = supplies.batteries.front();

    BatteryStats b;
    b.isCharging = battery.status == "Charging";
    b.onAC = std::any_of(supplies.adapters.begin(), supplies.adapters.end(),
                         [](const AdapterReading& a) { return a.online; });
    b.fullyCharged = battery.status == "Full";

    b.cycleCount = battery.cycleCount.value_or(0);
    b.designCapacity =
        milliampHours(battery.chargeFullDesign, battery.energyFullDesign, battery).value_or(0);
    b.maxCapacity = milliampHours(battery.chargeFull, battery.energyFull, battery).value_or(0);

    b.health = 1;
    if (b.designCapacity > 0 && b.maxCapacity > 0)
        b.health = std::min(double(b.maxCapacity) / double(b.designCapacity), 1.0);

    double volts = double(battery.voltageNow.value_or(0)) / 1e6;
    b.batteryWatts = volts * amperes(battery).value_or(0);

    if (battery.temperature) b.temperature = double(*battery.temperature) / 10;

    // Linux reports no draw of the whole system: only what the battery gives while unplugged.
    if (!b.onAC && b.batteryWatts < 0) b.systemWatts = -b.batteryWatts;

    // The first online adapter's rating, where it reports its limits.
    for (const auto& a : supplies.adapters) {
        if (!a.online) continue;
        if (a.voltageMax.value_or(0) > 0 && a.currentMax.value_or(0) > 0)
            b.adapterWatts = static_cast<std::int64_t>(
                std::llround(double(*a.voltageMax) * double(*a.currentMax) / 1e12));
        break;
    }

    // Charge, time and condition: a later battery overwrites what an earlier one set.
    for (const auto& each : supplies.batteries) {
        b.percent = chargeShare(each);
        if (auto minutes = minutesLeft(each, b.isCharging); minutes && *minutes > 0)
            b.minutesRemaining = *minutes;
        if (auto condition = conditionOf(each)) b.condition = *condition;
    }
    return b;
}

} // namespace vellicor
