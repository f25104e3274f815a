#pragma once

#include "platform/PowerSources.h"

namespace vellicor {

class FakePowerSources : public PowerSources {
public:
    bool battery = true;
    std::optional<nlohmann::json> properties = nlohmann::json::object();
    std::optional<std::vector<nlohmann::json>> sources = std::vector<nlohmann::json>{};
    int lookups = 0; // calls of any kind

    bool hasSmartBattery() override {
        ++lookups;
        return battery;
    }
    std::optional<nlohmann::json> smartBatteryProperties() override {
        ++lookups;
        return properties;
    }
    std::optional<std::vector<nlohmann::json>> powerSourceDescriptions() override {
        ++lookups;
        return sources;
    }
};

} // namespace vellicor
