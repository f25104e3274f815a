// The resource pages' figures and colours as pure functions of a reading: the top-apps figure,
// core labels, load, pressure, battery, fan and sensor rules, each at the edges the pages show.

#include "ui/pages/resources/BatteryView.h"
#include "ui/pages/resources/CPUView.h"
#include "ui/pages/resources/DiskView.h"
#include "ui/pages/resources/GPUView.h"
#include "ui/pages/resources/MemoryView.h"
#include "ui/pages/resources/NetworkView.h"
#include "ui/pages/resources/ResourceStyle.h"
#include "ui/pages/resources/SensorsView.h"
#include "ui/pages/resources/TopAppsPanel.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vellicor;

namespace {

// Every ordered comparison with NaN is false, so a range check alone can let it through. A NaN
// result would also fail the EXPECT_NEAR and EXPECT_EQ checks below, as it is neither near nor
// equal to anything.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Arguments follow the order of the assignments below: memory is a whole number of bytes, and the
// id and name keep their defaults because the figures do not depend on them.
AppUsage usage(double cpu, std::uint64_t memory, double read, double write, double in, double out,
               double energy) {
    AppUsage a;
    a.cpu = cpu;
    a.memory = memory;
    a.diskRead = read;
    a.diskWrite = write;
    a.netIn = in;
    a.netOut = out;
    a.energy = energy;
    return a;
}

} // namespace

TEST(TopAppsPanel, ValueTextOfEachMetric) {
    // Each row sits at an edge. 9.96 keeps its decimal and reads 10.0% while 10 reads 10%, so the
    // number of decimals is chosen before rounding. Rates are summed before the unit is chosen:
    // 600 + 423 = 1023 bytes is still 0 KB/s, 512 + 512 = 1024 is 1.0 KB/s. The disk row with 99e6
    // of network input must ignore that input.
    const struct {
        AppUsage app;
        MenuMetric metric;
        const char* text;
    } cases[] = {
        {usage(9.96, 0, 0, 0, 0, 0, 0), MenuMetric::cpu, "10.0%"},
        {usage(10, 0, 0, 0, 0, 0, 0), MenuMetric::cpu, "10%"},
        {usage(0.04, 0, 0, 0, 0, 0, 0), MenuMetric::cpu, "0.0%"},
        {usage(250.4, 0, 0, 0, 0, 0, 9), MenuMetric::gpu, "250%"},
        {usage(3.25, 0, 0, 0, 0, 0, 9), MenuMetric::temperature, "3.2%"},
        {usage(42, 0, 0, 0, 0, 0, 9), MenuMetric::fans, "42%"},
        {usage(1, 1610612736, 0, 0, 0, 0, 0), MenuMetric::memory, "1.5 GB"},
        {usage(1, 1023, 0, 0, 0, 0, 0), MenuMetric::memory, "1023 B"},
        {usage(0, 0, 0, 0, 600, 423, 0), MenuMetric::network, "0 KB/s"},
        {usage(0, 0, 0, 0, 512, 512, 0), MenuMetric::network, "1.0 KB/s"},
        {usage(0, 0, 1023, 0, 99e6, 0, 0), MenuMetric::disk, "0 KB/s"},
        {usage(0, 0, 1 << 20, 1 << 20, 0, 0, 0), MenuMetric::disk, "2.0 MB/s"},
        {usage(80, 0, 0, 0, 0, 0, 2.5), MenuMetric::battery, "2.5 W"},
        {usage(80, 0, 0, 0, 0, 0, 0), MenuMetric::battery, "0.0 W"},
    };
    for (const auto& c : cases) {
        // Several rows share a metric, so the trace adds the expected text to tell which one
        // failed.
        SCOPED_TRACE(std::string(rawValue(c.metric)) + " " + c.text);
        EXPECT_EQ(topAppValueText(c.app, c.metric), c.text);
    }
    // GPU, temperature and fans measure apps by their processor use; battery by energy.
    const AppUsage a = usage(12, 5000, 1, 2, 3, 4, 7.5);
    EXPECT_EQ(topAppMetricValue(a, MenuMetric::gpu), 12);
    EXPECT_EQ(topAppMetricValue(a, MenuMetric::fans), 12);
    EXPECT_EQ(topAppMetricValue(a, MenuMetric::memory), 5000);
    // Both directions count: 1 + 2 = 3 for the disk and 3 + 4 = 7 for the network. The fields all
    // differ, so reading a wrong one shows.
    EXPECT_EQ(topAppMetricValue(a, MenuMetric::disk), 3);
    EXPECT_EQ(topAppMetricValue(a, MenuMetric::network), 7);
    EXPECT_EQ(topAppMetricValue(a, MenuMetric::battery), 7.5);
}

TEST(CPUView, CoreLabelsCountEfficiencyCoresFirst) {
    CPUStats hybrid;
    hybrid.efficiencyCores = 4;
    hybrid.performanceCores = 6;
    // Neither kind of core is reported here, which selects the plain "Core" labels.
    CPUStats alike;
    const struct {
        // Positions count from 0 and labels from 1. With four efficiency cores, position 3 is
        // E-core 4, and position 4 starts the second kind anew: 4 - 4 + 1 = P-core 1.
        std::size_t position;
        // A reference to one of the two locals above, which outlive the table.
        const CPUStats& cpu;
        const char* label;
    } cases[] = {{0, hybrid, "E-core 1"}, {3, hybrid, "E-core 4"}, {4, hybrid, "P-core 1"},
                 {9, hybrid, "P-core 6"}, {0, alike, "Core 1"},    {31, alike, "Core 32"}};
    for (const auto& c : cases)
        EXPECT_EQ(coreLabel(c.position, c.cpu), c.label) << c.position;
}

TEST(CPUView, CaptionAndNote) {
    CPUStats m2;
    m2.chip = "Apple M2";
    m2.performanceCores = 4;
    m2.efficiencyCores = 4;
    // Performance cores come first in the caption, although the core labels count efficiency cores
    // first.
    EXPECT_EQ(chipCaption(m2), "Apple M2 \u00b7 4 performance + 4 efficiency cores");
    CPUStats unknown; // performance cores unreported: the plain count, even with E-cores set
    unknown.efficiencyCores = 8;
    unknown.cores = {0.1, 0.2};
    // The count is the number of entries in cores, not the 8 efficiency cores. An empty chip name
    // still leaves the separator in front.
    EXPECT_EQ(chipCaption(unknown), " \u00b7 2 cores");
    EXPECT_EQ(chipCaption(CPUStats{}), " \u00b7 0 cores");

    // A first figure of 1 or less gives no note at all, with or without the need for rights.
    for (bool needsRights : {false, true}) {
        EXPECT_EQ(systemCPUNote(1, 1, needsRights), std::nullopt);
        EXPECT_EQ(systemCPUNote(0, 0, needsRights), std::nullopt);
    }
    // When rights are needed the note gives the whole first figure, 1.5, and leaves the second
    // out.
    EXPECT_EQ(systemCPUNote(1.5, 1, true), "The system and other users' processes: 1.5% CPU. "
                                           "Their per-process figures need administrator rights.");
    // Without that need the first figure is split: 12 for ended processes and 12.3 - 12 = 0.3 for
    // the rest.
    EXPECT_EQ(systemCPUNote(12.3, 12, false), "Processes that ended between samples: 12% CPU. "
                                              "The kernel and other unlisted work: 0.3% CPU.");
    // The ended processes' share is held to the total: 4 is more than 1.5, so 1.5 is shown and the
    // rest is 0.0 instead of -2.5.
    EXPECT_EQ(systemCPUNote(1.5, 4, false), "Processes that ended between samples: 1.5% CPU. "
                                            "The kernel and other unlisted work: 0.0% CPU.");
}

TEST(ResourceStyle, SharesAndLoadColours) {
    // Shares are fractions of 1 shown as whole percents, rounded to the nearest: 0.4 gives 0, 99.6
    // gives 100 and 25.6 gives 26.
    EXPECT_EQ(shareText(0.004), "0%");
    EXPECT_EQ(shareText(0.996), "100%");
    EXPECT_EQ(shareText(0.256), "26%");
    // Both limits belong to the calmer colour: exactly 0.6 is still green and exactly 0.85 still
    // orange. The values just above them catch a comparison that includes the limit.
    const struct {
        double share;
        SystemColor color;
    } loads[] = {{0, SystemColor::green},          {0.6, SystemColor::green},
                 {0.6000001, SystemColor::orange}, {0.85, SystemColor::orange},
                 {0.8500001, SystemColor::red},    {1, SystemColor::red}};
    for (const auto& c : loads)
        EXPECT_EQ(loadColor(c.share), c.color) << c.share;
}

TEST(MemoryView, PressureAndFreeSegment) {
    // Text and colour are decided separately. The text matches levels 2 and 4 exactly and is
    // "Normal" otherwise, while the colour goes by range: up to 1 green, 2 and 3 orange, from 4
    // red. Levels 0, 3 and 8 show the difference.
    const struct {
        std::int64_t level;
        const char* text;
        SystemColor color;
    } levels[] = {{1, "Normal", SystemColor::green},   {0, "Normal", SystemColor::green},
                  {2, "Warning", SystemColor::orange}, {3, "Normal", SystemColor::orange},
                  {4, "Critical", SystemColor::red},   {8, "Normal", SystemColor::red}};
    for (const auto& c : levels) {
        EXPECT_EQ(pressureText(c.level), c.text) << c.level;
        EXPECT_EQ(pressureColor(c.level), c.color) << c.level;
    }
    // The cached part is taken out of the free figure: 10 - 3 = 7. Where more is cached than free,
    // the result stops at zero.
    EXPECT_EQ(uncachedFree({.cached = 3, .free = 10}), 7u);
    EXPECT_EQ(uncachedFree({.cached = 10, .free = 3}), 0u) << "never negative";
    EXPECT_EQ(uncachedFree({.cached = 5, .free = 5}), 0u);
}

TEST(DiskView, VolumeRules) {
    // The last flag says whether the volume is reported ejectable. It is set for the root too, so
    // only the mount point "/" can keep the eject button away there.
    const VolumeStats root{"Debian", "/", 100, 10, true, true};
    const VolumeStats data{"home", "/home", 100, 10, true, false};
    const VolumeStats stick{"KINGSTON", "/media/ana/KINGSTON", 0, 0, false, true};
    EXPECT_FALSE(offersEject(root)) << "the root never, even when reported ejectable";
    EXPECT_FALSE(offersEject(data));
    EXPECT_TRUE(offersEject(stick));
    EXPECT_DOUBLE_EQ(usedShare(root), 0.9);
    // Dividing by a size of zero would give NaN, which fails this check and would then reach the
    // colour rule below.
    EXPECT_EQ(usedShare(stick), 0) << "a volume of no size";
    EXPECT_EQ(loadColor(usedShare(stick)), SystemColor::green);
    EXPECT_EQ(volumeSpaceText(stick), "0 B free of 0 B");
    // 16ull keeps the shift in 64 bits, since 16 << 30 does not fit an int. Units are powers of
    // 1024: 1288490189 / 1073741824 is 1.2.
    EXPECT_EQ(volumeSpaceText({"", "/x", 16ull << 30, 1288490189, false, false}),
              "1.2 GB free of 16.0 GB");
}

TEST(NetworkView, InterfaceColumns) {
    // The two rates lie on either side of 1 KB: 1024 reads 1.0 KB/s and 1023 reads 0 KB/s. The
    // totals add up to 1500000 bytes, which is 1.43 in units of 1048576 and so 1.4 MB.
    InterfaceStats wifi{"wlan0", "Wi-Fi", "192.168.1.4", 1024, 1023, 1'000'000, 500'000};
    const InterfaceTexts t = interfaceTexts(wifi);
    EXPECT_EQ(t.name, "wlan0");
    EXPECT_EQ(t.kind, "Wi-Fi");
    EXPECT_EQ(t.address, "192.168.1.4");
    EXPECT_EQ(t.in, "\u2193 1.0 KB/s");
    EXPECT_EQ(t.out, "\u2191 0 KB/s");
    EXPECT_EQ(t.total, "1.4 MB total");
    // The address is optional; an interface without one gets an empty column.
    wifi.address.reset();
    EXPECT_EQ(interfaceTexts(wifi).address, "");
}

TEST(GPUView, TemperatureText) {
    // Whole degrees, rounded to the nearest and not cut off: 58.6 becomes 59.
    EXPECT_EQ(gpuTemperatureText(41.4), "41\u00b0C");
    EXPECT_EQ(gpuTemperatureText(58.6), "59\u00b0C");
}

TEST(BatteryView, StateTimeAndColours) {
    // Fields left out of an initializer keep their defaults. Charging is looked at first, and full
    // counts only on the adapter: the last row is full yet "On battery". Minutes are shown while
    // charging or on battery, so the 40 on the adapter give a dash, and charging without minutes
    // gives "Calculating". 187 minutes are 3h 7m; below an hour the hours are dropped.
    const struct {
        BatteryStats b;
        const char* state;
        const char* timeLabel;
        const char* time;
    } cases[] = {
        {{.isCharging = true, .onAC = true, .minutesRemaining = 75},
         "Charging",
         "Until full",
         "1h 15m"},
        {{.isCharging = true, .onAC = true}, "Charging", "Until full", "Calculating\u2026"},
        {{.onAC = true, .fullyCharged = true}, "Charged", "Remaining", "\u2014"},
        {{.onAC = true, .minutesRemaining = 40}, "On power adapter", "Remaining", "\u2014"},
        {{.minutesRemaining = 187}, "On battery", "Remaining", "3h 7m"},
        {{.fullyCharged = true, .minutesRemaining = 59}, "On battery", "Remaining", "59m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(batteryStateText(c.b), c.state);
        EXPECT_EQ(batteryTimeLabel(c.b), c.timeLabel);
        EXPECT_EQ(batteryTimeText(c.b), c.time);
    }
    // Low means strictly below 0.15 and off the adapter; health is low strictly below 0.80.
    EXPECT_TRUE(batteryChargeIsLow({.percent = 0.14}));
    EXPECT_FALSE(batteryChargeIsLow({.percent = 0.15}));
    EXPECT_FALSE(batteryChargeIsLow({.percent = 0.10, .onAC = true}));
    EXPECT_TRUE(batteryHealthIsLow({.health = 0.79}));
    EXPECT_FALSE(batteryHealthIsLow({.health = 0.80}));
}

TEST(BatteryView, PowerTexts) {
    // The sign is taken before rounding, so -0.04 becomes -0.0 while 0 gets a plus.
    const struct {
        double watts;
        const char* text;
    } flows[] = {
        {12.34, "+12.3 W"}, {-5, "-5.0 W"}, {0, "+0.0 W"}, {-0.04, "-0.0 W"}, {99.95, "+100.0 W"}};
    for (const auto& c : flows)
        EXPECT_EQ(batteryFlowText(c.watts), c.text) << c.watts;
    // An unknown power shows a dash, which keeps it apart from a measured 0.0 W.
    EXPECT_EQ(systemPowerText(std::nullopt), "\u2014");
    EXPECT_EQ(systemPowerText(11.42), "11.4 W");
}

TEST(SensorsView, FanFractionSpeedAndRange) {
    // A fan's figures after the first are speed, minimum and maximum. The fraction is the place in
    // the range, (1200 - 1000) / (5000 - 1000) = 0.05, held between 0 and 1. A range that is empty
    // or reversed gives 0 instead of a division by zero or a negative share.
    const struct {
        FanStats fan;
        double fraction;
        const char* speed;
    } fans[] = {
        {{0, 1200, 1000, 5000}, 0.05, "1200 rpm"}, {{0, 6000, 1000, 5000}, 1, "6000 rpm"},
        {{0, 500, 1000, 5000}, 0, "500 rpm"},      {{0, 900, 0, 0}, 0, "900 rpm"}, // max = min
        {{0, 900, 3000, 1000}, 0, "900 rpm"},                                      // max < min
        {{0, notANumber, 1000, 5000}, 0, nullptr}, // an unreadable speed fills nothing
        {{0, 1200, 1000, notANumber}, 0, nullptr}, // an unreadable range neither
        {{0, 0.5, 800, 3000}, 0, "Off"},           {{0, 1, 0, 3000}, 1.0 / 3000, "1 rpm"},
    };
    for (const auto& c : fans) {
        SCOPED_TRACE(::testing::Message()
                     << c.fan.rpm << " in " << c.fan.minRPM << "..." << c.fan.maxRPM);
        // The tolerance is for fractions such as 1/3000 that binary cannot hold exactly.
        EXPECT_NEAR(fanFraction(c.fan), c.fraction, 1e-12);
        // A null speed marks the rows with an unreadable figure, where only the fraction is
        // checked.
        if (c.speed) {
            EXPECT_EQ(fanSpeedText(c.fan), c.speed);
        }
    }
    EXPECT_EQ(fanRangeText({0, 0, 1000, 5000}), "(1000\u20135000)");
}

TEST(SensorsView, TemperatureColoursAndTexts) {
    // 75 and 90 belong to the band below them, and up to 75 a reading gets no colour of its own.
    EXPECT_EQ(readingColor(75.0), std::nullopt);
    EXPECT_EQ(readingColor(75.1), SystemColor::orange);
    EXPECT_EQ(readingColor(90.0), SystemColor::orange);
    EXPECT_EQ(readingColor(90.1), SystemColor::red);
    EXPECT_EQ(thermalStateColor("Nominal"), SystemColor::green);
    EXPECT_EQ(thermalStateColor("Fair"), SystemColor::orange);
    // Only the two states above have a calmer colour. Any other text, known or not, falls through
    // to red.
    for (const char* state : {"Serious", "Critical", "Unknown", ""})
        EXPECT_EQ(thermalStateColor(state), SystemColor::red) << state;
    EXPECT_EQ(sensorTemperatureText(std::nullopt), "\u2014");
    EXPECT_EQ(sensorTemperatureText(62.4), "62\u00b0C");
}

TEST(SensorsView, GroupsInCharacterOrderReadingsInSnapshotOrder) {
    // The fields are key, name, group and value. The groups arrive unsorted, and "alpha" and
    // "Zeta" differ in case so that the kind of ordering shows.
    const std::vector<SensorReading> readings = {
        {"a", "Palm rest", "Surface", 30}, {"b", "Battery 1", "Battery", 31},
        {"c", "Battery 2", "Battery", 29}, {"d", "Inlet", "Ambient", 22},
        {"e", "lower", "alpha", 1},        {"f", "upper", "Zeta", 1}};
    const auto groups = groupSensorReadings(readings);
    std::vector<std::string> names;
    for (const auto& [name, members] : groups)
        names.push_back(name);
    // By character codes, not by the user's language: upper case before lower case.
    EXPECT_EQ(names, (std::vector<std::string>{"Ambient", "Battery", "Surface", "Zeta", "alpha"}));
    // Stops the test here if the count is wrong, as the two lines below index into the group.
    ASSERT_EQ(groups.at("Battery").size(), 2u);
    // The 31 degree reading stays ahead of the 29 degree one: members keep their input order and
    // are not sorted by value.
    EXPECT_EQ(groups.at("Battery")[0].key, "b");
    EXPECT_EQ(groups.at("Battery")[1].key, "c");
    EXPECT_TRUE(groupSensorReadings({}).empty());
}
