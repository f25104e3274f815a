/*
 * Checks the two things DiskCollector reports: transfer rates, worked out from the change in
 * summed drive counters between two samples, and a volume list kept for thirty seconds. The
 * collector reads a fake storage and a clock owned by the test, so a test changes both between
 * calls to sample(), and each result depends on the samples before it. The rules for turning one
 * volume's values into VolumeStats are checked apart, through the static readVolume().
 */
#include "sampling/collectors/DiskCollector.h"

#include "fakes/FakeBlockStorage.h"

#include <gtest/gtest.h>

using namespace vellicor;
using namespace std::chrono_literals;

namespace {

// storage points at the fake the collector owns, so it is only good while this Setup lives. The
// clock belongs to the test and has to outlive it.
struct Setup {
    FakeBlockStorage* storage;
    Time* clock;
    DiskCollector collector;
};

Setup make(Time* clock) {
    auto storage = std::make_unique<FakeBlockStorage>();
    auto* s = storage.get();
    // The clock is read through the pointer at each call, which lets a test move time by changing
    // its own variable.
    return {s, clock, DiskCollector(std::move(storage), [clock] { return *clock; })};
}

VolumeResources volume(std::string path, std::int64_t total) {
    VolumeResources v;
    v.path = path;
    // The root is handled apart because cutting after its last slash would leave an empty name.
    v.lastPathComponent = path == "/" ? "/" : path.substr(path.rfind('/') + 1);
    v.totalCapacity = total;
    return v;
}

} // namespace

TEST(DiskCollector, RatesAgainstThePreviousSample) {
    Time t{};
    auto s = make(&t);
    s.storage->drives = std::vector<DriveCounters>{{"a", 1000, 2000}, {"b", 0, 500}};
    DiskStats first = s.collector.sample();
    // With no earlier sample there is nothing to compare with, so the counters so far do not show
    // up as a burst.
    EXPECT_EQ(first.readRate, 0);
    EXPECT_EQ(first.writeRate, 0);

    t += 2s;
    s.storage->drives = std::vector<DriveCounters>{{"a", 3000, 2500}, {"b", 0, 1000}};
    DiskStats second = s.collector.sample();
    // Reads went from 1000 to 3000 over all drives in 2 s, hence 1000 per second. Writes went from
    // 2500 to 3500, hence 500.
    EXPECT_DOUBLE_EQ(second.readRate, 1000);
    EXPECT_DOUBLE_EQ(second.writeRate, 500);

    t += 50ms; // too close together: divided by 0.1 s, not 0.05 s
    s.storage->drives = std::vector<DriveCounters>{{"a", 3100, 2500}, {"b", 0, 1000}};
    // 100 bytes over the shortest span allowed, 0.1 s, is 1000 per second.
    EXPECT_DOUBLE_EQ(s.collector.sample().readRate, 1000);

    t += 1s; // a drive went away: the total fell, that rate is 0 and the next starts from it
    s.storage->drives = std::vector<DriveCounters>{{"a", 3200, 2600}};
    DiskStats fell = s.collector.sample();
    // Written bytes fell from 3500 to 2600. Reads are judged on their own and still give 3200 -
    // 3100 = 100.
    EXPECT_EQ(fell.writeRate, 0);
    EXPECT_DOUBLE_EQ(fell.readRate, 100);
    t += 1s;
    s.storage->drives = std::vector<DriveCounters>{{"a", 3200, 2700}};
    EXPECT_DOUBLE_EQ(s.collector.sample().writeRate, 100);

    t -= 5s;                          // the clock went back
    s.storage->drives = std::nullopt; // and the disks cannot be listed: totals are 0
    EXPECT_EQ(s.collector.sample().readRate, 0);
}

TEST(DiskCollector, VolumeListIsCachedForThirtySeconds) {
    Time t{};
    auto s = make(&t);
    s.storage->volumes = std::vector<std::optional<VolumeResources>>{volume("/", 100)};
    EXPECT_EQ(s.collector.sample().volumes.size(), 1u);
    s.storage->volumes->push_back(volume("/media/usb", 50));
    t += 29s;
    EXPECT_EQ(s.collector.sample().volumes.size(), 1u);
    // At exactly 30 s the list is read again, and the volume added before the last sample shows
    // up.
    t += 1s;
    EXPECT_EQ(s.collector.sample().volumes.size(), 2u);
    EXPECT_EQ(s.storage->volumeListings, 2);

    s.storage->volumes = std::nullopt; // a failed listing is cached like any other
    t += 30s;
    // The failure replaces the old list, so the volumes vanish, and no new listing is tried until
    // another thirty seconds have passed.
    EXPECT_TRUE(s.collector.sample().volumes.empty());
    t += 1s;
    EXPECT_TRUE(s.collector.sample().volumes.empty());
    EXPECT_EQ(s.storage->volumeListings, 3);
}

TEST(DiskCollector, ReadVolumeRules) {
    struct Case {
        const char* what;
        VolumeResources values;
        std::optional<VolumeStats> expected;
    };
    // Takes the volume by value, so root stays unchanged from case to case.
    auto with = [](VolumeResources v, auto change) {
        change(v);
        return v;
    };
    const VolumeResources root = volume("/", 1000);
    const Case cases[] = {
        {"root",
         with(root,
              [](auto& v) {
                  v.availableCapacityForImportantUsage = 400;
                  v.isInternal = true;
              }),
         VolumeStats{"/", "/", 1000, 400, true, false}},
        {"named",
         with(root,
              [](auto& v) {
                  v.name = "Macintosh HD";
                  v.availableCapacity = 300;
              }),
         VolumeStats{"Macintosh HD", "/", 1000, 300, false, false}},
        {"negative important capacity",
         with(root,
              [](auto& v) {
                  // A negative figure becomes 0. It still counts as present, so the 300 below is
                  // not used in its place.
                  v.availableCapacityForImportantUsage = -5;
                  v.availableCapacity = 300;
              }),
         VolumeStats{"/", "/", 1000, 0, false, false}},
        {"not browsable", with(root, [](auto& v) { v.isBrowsable = false; }), std::nullopt},
        {"browsable missing", root, VolumeStats{"/", "/", 1000, 0, false, false}},
        {"empty", volume("/x", 0), std::nullopt},
        {"no capacity", with(root, [](auto& v) { v.totalCapacity.reset(); }), std::nullopt},
        {"under /Volumes/", volume("/Volumes/Stick", 10),
         VolumeStats{"Stick", "/Volumes/Stick", 10, 0, false, true}},
        {"under /media/", volume("/media/alex/Stick", 10),
         VolumeStats{"Stick", "/media/alex/Stick", 10, 0, false, true}},
        {"under /run/media/", volume("/run/media/alex/S", 10),
         VolumeStats{"S", "/run/media/alex/S", 10, 0, false, true}},
        {"removable", with(volume("/mnt/card", 10), [](auto& v) { v.isRemovable = true; }),
         VolumeStats{"card", "/mnt/card", 10, 0, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DiskCollector::readVolume(c.values), c.expected);
    }
    // An entry whose values could not be read yields no volume.
    EXPECT_EQ(DiskCollector::readVolume(std::nullopt), std::nullopt);
}
