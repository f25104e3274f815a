/*
 * Reads the thermal zone folders anew on each call and reduces them to one number.
 * LinuxThermalState gathers a zone's temperature and trip points from its files and hands them to
 * thermalLevel; the highest result over the zones is returned. Nothing but the root folder is kept
 * between calls.
 */
#include "platform/ThermalState.h"

#include "model/TextFields.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace vellicor {

// Trip points may come in any order, since the highest level reached wins: 95000 against passive
// 80000, hot 90000 and critical 100000 gives 2. Other types do not count.
int thermalLevel(std::int64_t temperature,
                 const std::vector<std::pair<std::string, std::int64_t>>& trips) {
    int level = 0;
    for (const auto& [type, at] : trips) {
        if (at <= 0 || temperature < at) continue;
        if (type == "critical")
            level = std::max(level, 3);
        else if (type == "hot")
            level = std::max(level, 2);
        else if (type == "passive")
            level = std::max(level, 1);
    }
    return level;
}

LinuxThermalState::LinuxThermalState(std::filesystem::path root) : root_(std::move(root)) {}

int LinuxThermalState::thermalState() {
    const auto folder = root_ / "sys/class/thermal";
    int state = 0;
    for (const auto& zone : listFolder(folder)) {
        if (!zone.starts_with("thermal_zone")) continue;
        const auto z = folder / zone;
        auto tempText = readFirstLine(z / "temp");
        auto temp = tempText ? parseSigned(trim(*tempText)) : std::nullopt;
        if (!temp) continue;
        std::vector<std::pair<std::string, std::int64_t>> trips;
        for (const auto& name : listFolder(z)) {
            if (!name.starts_with("trip_point_") || !name.ends_with("_type")) continue;
            auto type = readFirstLine(z / name);
            // The five characters cut off are "_type", so trip_point_0_type leads to
            // trip_point_0_temp.
            auto at = readFirstLine(z / (name.substr(0, name.size() - 5) + "_temp"));
            auto value = at ? parseSigned(trim(*at)) : std::nullopt;
            if (type && value) trips.emplace_back(std::string(trim(*type)), *value);
        }
        state = std::max(state, thermalLevel(*temp, trips));
    }
    return state;
}

} // namespace vellicor
