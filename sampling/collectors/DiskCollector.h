#pragma once

// Read and write rates of all physical disks together, and the mounted volumes (listed again
// at most every 30 seconds).

#include "model/Snapshot.h"
#include "platform/BlockStorage.h"
#include "sampling/Clock.h"

#include <memory>
#include <optional>
#include <vector>

namespace vellicor {

class DiskCollector {
public:
    DiskCollector(); // this machine
    explicit DiskCollector(std::unique_ptr<BlockStorage> storage, Clock clock = systemClock());

    DiskStats sample();
    std::vector<VolumeStats> mountedVolumes();
    static std::optional<VolumeStats> readVolume(const std::optional<VolumeResources>& values);

private:
    struct Totals {
        std::uint64_t read = 0;
        std::uint64_t write = 0;
        Time time;
    };
    struct VolumeCache {
        Time date;
        std::vector<VolumeStats> list;
    };

    std::unique_ptr<BlockStorage> storage_;
    Clock clock_;
    std::optional<Totals> previous_;
    std::optional<VolumeCache> volumeCache_;
};

} // namespace vellicor
