#pragma once

// Battery charge, charging state, health, power flows, temperature, time remaining and
// condition; absent on a machine without a battery, which is then never asked again.

#include "model/Snapshot.h"
#include "platform/PowerSources.h"

#include <memory>
#include <optional>

namespace vellicor {

class BatteryCollector {
public:
    BatteryCollector(); // this machine
    explicit BatteryCollector(std::unique_ptr<PowerSources> sources);

    std::optional<BatteryStats> sample();
    bool hasBattery() const { return hasBattery_; }

private:
    std::unique_ptr<PowerSources> sources_;
    bool hasBattery_ = true;
};

} // namespace vellicor
