#pragma once

// Byte counters of the physical disks and the list of mounted volumes. The Linux reader takes
// /proc/diskstats, /proc/self/mountinfo, /sys/block, /sys/dev/block and /dev/disk/by-label
// under a root folder, and sizes each volume with statvfs.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// Running byte totals of one whole disk since boot.
struct DriveCounters {
    std::string name;
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    friend bool operator==(const DriveCounters&, const DriveCounters&) = default;
};

// What the system tells about one mounted volume; every value may be missing.
struct VolumeResources {
    std::string path;              // the mount point
    std::string lastPathComponent; // "/" for the root
    std::optional<std::string> name;
    std::optional<std::int64_t> totalCapacity;
    std::optional<std::int64_t> availableCapacityForImportantUsage;
    std::optional<std::int64_t> availableCapacity;
    std::optional<bool> isInternal;
    std::optional<bool> isEjectable;
    std::optional<bool> isBrowsable;
    std::optional<bool> isRemovable;
};

class BlockStorage {
public:
    virtual ~BlockStorage() = default;
    // The counters of every whole physical disk; absent when the disks cannot be listed.
    virtual std::optional<std::vector<DriveCounters>> driveCounters() = 0;
    // The mounted volumes other than hidden ones, in mount order; absent when they cannot be
    // listed. An entry is absent when its values could not be read.
    virtual std::optional<std::vector<std::optional<VolumeResources>>> mountedVolumes() = 0;
};

class LinuxBlockStorage : public BlockStorage {
public:
    explicit LinuxBlockStorage(std::filesystem::path root = "/");
    std::optional<std::vector<DriveCounters>> driveCounters() override;
    std::optional<std::vector<std::optional<VolumeResources>>> mountedVolumes() override;

private:
    bool isPhysicalDisk(const std::string& name);

    std::filesystem::path root_;
    std::map<std::string, bool>
        physical_; // device name -> whole physical disk; names keep their kind
};

// One line of /proc/diskstats: the device's name and its sectors read and written (always
// counted in 512-byte units).
struct DiskstatsLine {
    std::string name;
    std::uint64_t sectorsRead = 0;
    std::uint64_t sectorsWritten = 0;
};
std::vector<DiskstatsLine> parseDiskstats(std::string_view text);

// One line of mountinfo, octal escapes of the paths decoded.
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root; // the folder of the file system mounted here
    std::string mountPoint;
    std::string fsType;
    std::string source;
};
std::vector<MountEntry> parseMountinfo(std::string_view text);

// File systems that hold no user data (kernel interfaces, memory-backed, containers' layers)
// and mount points of system trees; such volumes are hidden.
bool isPseudoFileSystem(std::string_view fsType);
bool isHiddenMountPoint(std::string_view mountPoint);

// Undoes the "\x20" escapes of /dev/disk/by-label names.
std::string decodeLabel(std::string_view name);

} // namespace vellicor
