/*
 * Block storage held in memory: tests set the drives and volumes, both empty lists at first, and
 * may use nullopt for no answer.
 */
#pragma once

#include "platform/BlockStorage.h"

namespace vellicor {

class FakeBlockStorage : public BlockStorage {
public:
    std::optional<std::vector<DriveCounters>> drives = std::vector<DriveCounters>{};
    std::optional<std::vector<std::optional<VolumeResources>>> volumes =
        std::vector<std::optional<VolumeResources>>{};
    // Counts calls to mountedVolumes, so tests can check how often volumes are listed.
    int volumeListings = 0;

    std::optional<std::vector<DriveCounters>> driveCounters() override { return drives; }
    std::optional<std::vector<std::optional<VolumeResources>>> mountedVolumes() override {
        ++volumeListings;
        return volumes;
    }
};

} // namespace vellicor
