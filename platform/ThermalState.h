#pragma once

// The system's thermal state: 0 nominal, 1 fair, 2 serious, 3 critical. On Linux, each zone of
// /sys/class/thermal (under a root folder) against its trip points: at or above a critical
// trip 3, a hot trip 2, a passive trip 1, else 0; the hottest zone decides; no zones: 0.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vellicor {

class ThermalStateSource {
public:
    virtual ~ThermalStateSource() = default;
    virtual int thermalState() = 0;
};

class LinuxThermalState : public ThermalStateSource {
public:
    explicit LinuxThermalState(std::filesystem::path root = "/");
    int thermalState() override;

private:
    std::filesystem::path root_;
};

// One zone's level from its temperature and its (type, temperature) trip points, all in
// millidegrees; trip points at or below 0 are disabled ones.
int thermalLevel(std::int64_t temperature,
                 const std::vector<std::pair<std::string, std::int64_t>>& trips);

} // namespace vellicor
