#include "platform/BlockStorage.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {
const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";
}

TEST(BlockStorage, CountsWholePhysicalDisksOnly) {
    // The sample holds loop, zram and device-mapper devices and partitions besides the disks:
    // counting them would count the same bytes twice.
    LinuxBlockStorage storage(fixtures + "machine");
    auto drives = storage.driveCounters();
    ASSERT_TRUE(drives);
    const std::vector<DriveCounters> expected = {
        {"vda", 2645970ULL * 512, 1418776ULL * 512},
        {"sda", 20000ULL * 512, 10000ULL * 512},
        {"sdb", 80ULL * 512, 40ULL * 512},
    };
    EXPECT_EQ(*drives, expected);
    EXPECT_FALSE(LinuxBlockStorage(fixtures + "no-such-root").driveCounters());
}

TEST(BlockStorage, ListsUserVolumesWithLabelsAndKinds) {
    LinuxBlockStorage storage(fixtures + "machine");
    auto volumes = storage.mountedVolumes();
    ASSERT_TRUE(volumes);
    struct Expected {
        std::string path;
        std::optional<std::string> name;
        std::string last;
        bool internal;
        bool ejectable;
    };
    // Left out: kernel and memory file systems, /boot/efi, snaps, a second mount of the root
    // device and a file bound into place (a container's /etc/hosts).
    const Expected expected[] = {
        {"/", std::nullopt, "/", true, false},
        {"/media/alex/BACKUP DISK", "BACKUP DISK", "BACKUP DISK", false, true},
        {"/data", "Data", "data", true, false},
    };
    ASSERT_EQ(volumes->size(), std::size(expected));
    for (size_t i = 0; i < volumes->size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        ASSERT_TRUE((*volumes)[i]);
        const VolumeResources& v = *(*volumes)[i];
        EXPECT_EQ(v.path, expected[i].path);
        EXPECT_EQ(v.name, expected[i].name);
        EXPECT_EQ(v.lastPathComponent, expected[i].last);
        EXPECT_EQ(v.isInternal, expected[i].internal);
        EXPECT_EQ(v.isEjectable, expected[i].ejectable);
        EXPECT_GT(v.totalCapacity.value_or(0), 0);
        EXPECT_GE(v.availableCapacityForImportantUsage.value_or(-1), 0);
    }
}

TEST(BlockStorage, MountinfoFieldsAndEscapes) {
    auto entries =
        parseMountinfo("31 28 8:17 / /media/a\\040b rw shared:40 master:2 - exfat /dev/sdb1 rw\n"
                       "broken line\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, "/media/a b"); // optional fields before "-" skipped
    EXPECT_EQ(entries[0].fsType, "exfat");
    EXPECT_EQ(entries[0].major, 8u);
    EXPECT_EQ(entries[0].minor, 17u);
    EXPECT_EQ(decodeLabel("My\\x20Disk"), "My Disk");
    EXPECT_TRUE(isHiddenMountPoint("/run/user/1000"));
    EXPECT_FALSE(isHiddenMountPoint("/run/media/alex/USB"));
    EXPECT_FALSE(isHiddenMountPoint("/devel"));
}
