// The tray readouts: texts and strained states at their thresholds, the bars each metric draws
// from the points, and what stands in for missing readings.

#include "app/tray/MenuBarDisplay.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vellicor;

namespace {

using Lines = std::vector<std::string>;
using Series = std::vector<double>;

// Readouts show the two shares added together, so a case can pass the total as user and leave
// system at 0.
Snapshot cpuAt(double user, double system) {
    Snapshot s = Snapshot::empty();
    s.cpu.user = user;
    s.cpu.system = system;
    return s;
}

// Leaving systemWatts without a value makes the readout fall back to batteryWatts, which may be
// negative.
Snapshot withBattery(double percent, bool onAC, std::optional<double> systemWatts,
                     double batteryWatts = 0) {
    Snapshot s = Snapshot::empty();
    s.battery = BatteryStats{
        .percent = percent, .onAC = onAC, .batteryWatts = batteryWatts, .systemWatts = systemWatts};
    return s;
}

Snapshot withTemperature(std::optional<double> celsius, std::string state) {
    Snapshot s = Snapshot::empty();
    s.sensors.cpuTemperature = celsius;
    s.sensors.thermalState = std::move(state);
    return s;
}

Snapshot withFans(std::vector<FanStats> fans) {
    Snapshot s = Snapshot::empty();
    s.sensors.fans = std::move(fans);
    return s;
}

} // namespace

TEST(MenuBarDisplay, TextsAndStrainAtTheThresholds) {
    using enum MenuMetric;
    // With a total of 0 there is nothing to divide by, so the share must read 0% even though some
    // memory is in use.
    Snapshot noTotal = Snapshot::empty();
    noTotal.memory.app = 1 << 20;
    // 250 of 1000 is only 25%, so the strain in this case comes from pressure level 2 and not from
    // the share.
    Snapshot warned = Snapshot::empty();
    warned.memory.total = 1000;
    warned.memory.app = 250;
    warned.memory.pressureLevel = 2;
    Snapshot busyGPU = Snapshot::empty();
    busyGPU.gpu = GPUStats{.utilization = 0.91};
    // The limits are strict: 0.9 exactly is not strained, while 0.91 above is.
    Snapshot gpuAtLimit = Snapshot::empty();
    gpuAtLimit.gpu = GPUStats{.utilization = 0.9};

    struct Case {
        const char* what;
        MenuMetric metric;
        Snapshot snapshot;
        Lines lines;
        bool strained;
    };
    // Strain is judged on the unrounded reading: 95.4 is strained and 95 is not, though both print
    // as 95°. A serious or critical thermal state is enough without a hot reading, and a low
    // battery counts only off the adapter. Watts are rounded without their sign, so -7.6 shows as
    // 8W, and 0.4 rounds to nothing and is left out.
    const Case cases[] = {
        {"busy processor", cpu, cpuAt(0.6, 0.3), {"90%"}, true},
        {"exactly 0.85 is not strained", cpu, cpuAt(0.85, 0), {"85%"}, false},
        {"more than the whole is capped", cpu, cpuAt(0.9, 0.4), {"100%"}, true},
        {"memory without a total", memory, noTotal, {"0%"}, false},
        {"memory pressure warning", memory, warned, {"25%"}, true},
        {"no GPU", gpu, Snapshot::empty(), {"0%"}, false},
        {"GPU above 0.9", gpu, busyGPU, {"91%"}, true},
        {"GPU at 0.9", gpu, gpuAtLimit, {"90%"}, false},
        {"no battery", battery, Snapshot::empty(), {"AC"}, false},
        {"low battery on its own", battery, withBattery(0.12, false, 5.2), {"12% 5W"}, true},
        {"low battery on the adapter", battery, withBattery(0.12, true, 5.2), {"12% 5W"}, false},
        {"little power", battery, withBattery(0.8, false, 0.4), {"80%"}, false},
        {"system power", battery, withBattery(0.8, false, 7.6), {"80% 8W"}, false},
        {"battery power without a system figure",
         battery,
         withBattery(0.8, false, {}, -7.6),
         {"80% 8W"},
         false},
        {"no temperature, serious state", temperature, withTemperature({}, "Serious"), {"—"}, true},
        {"hot", temperature, withTemperature(95.4, "Nominal"), {"95°"}, true},
        {"at 95", temperature, withTemperature(95, "Fair"), {"95°"}, false},
        {"critical state", temperature, withTemperature(60, "Critical"), {"60°"}, true},
        {"no fans", fans, Snapshot::empty(), {"—"}, false},
        {"fans standing", fans, withFans({{.index = 0}, {.index = 1}}), {"Off"}, false},
        {"fastest fan",
         fans,
         withFans({{.index = 0, .rpm = 1200.4, .minRPM = 1200, .maxRPM = 6000},
                   {.index = 1, .rpm = 1800, .minRPM = 1200, .maxRPM = 6000}}),
         {"1800"},
         false},
    };
    for (const Case& c : cases) {
        // No points are passed, so the lines and the strained state have to come from the snapshot
        // alone.
        const MenuBarReadout r = menuBarDisplay(c.metric, c.snapshot, {});
        EXPECT_EQ(r.lines, c.lines) << c.what;
        EXPECT_EQ(r.strained, c.strained) << c.what;
    }
}

TEST(MenuBarDisplay, RatesShowTwoLinesAndBarsOverACommonScale) {
    Snapshot s = Snapshot::empty();
    s.network.outRate = 1.5 * 1024 * 1024;
    s.network.inRate = 200 * 1024;
    s.disk.readRate = 12 * 1024 * 1024;
    s.disk.writeRate = 340 * 1024;
    // A steady 32 KiB/s stays under the 64 KiB/s floor: bars of half height.
    std::vector<MetricPoint> quiet(3);
    for (MetricPoint& p : quiet)
        p.netIn = p.netOut = 32 * 1024;

    MenuBarReadout net = menuBarDisplay(MenuMetric::network, s, quiet);
    // Sent traffic comes first, both in the lines and as the main series; received traffic is the
    // second series.
    EXPECT_EQ(net.lines, (Lines{"↑1.5M", "↓200K"}));
    EXPECT_EQ(net.series, (Series{0.5, 0.5, 0.5}));
    EXPECT_EQ(net.secondSeries, (Series{0.5, 0.5, 0.5}));
    EXPECT_FALSE(net.strained);

    // A burst sets the scale for every bar, out and in alike.
    quiet[1].netIn = 256 * 1024;
    net = menuBarDisplay(MenuMetric::network, s, quiet);
    // The scale is now 256 KiB/s, so the steady 32 becomes 0.125 even in the outgoing series,
    // which had no burst. One scale keeps the two sets of bars comparable.
    EXPECT_EQ(net.series, (Series{0.125, 0.125, 0.125}));
    EXPECT_EQ(net.secondSeries, (Series{0.125, 1, 0.125}));

    // No points: empty bars, the second series present but empty.
    const MenuBarReadout disk = menuBarDisplay(MenuMetric::disk, s, {});
    EXPECT_EQ(disk.lines, (Lines{"R 12M", "W 340K"}));
    EXPECT_TRUE(disk.series.empty());
    // Stops the test here if there is no second series, as the next line dereferences it.
    ASSERT_TRUE(disk.secondSeries.has_value());
    EXPECT_TRUE(disk.secondSeries->empty());
    std::vector<MetricPoint> slow(1);
    slow[0].diskWrite = 128 * 1024; // under the 256 KiB/s floor
    EXPECT_EQ(menuBarDisplay(MenuMetric::disk, s, slow).secondSeries, (Series{0.5}));
}

TEST(MenuBarDisplay, BarsComeFromTheLast24PointsOldestFirst) {
    // Of 30 points the last 24 are indexes 6 to 29, so the CPU bars run from 0.06 to 0.29.
    std::vector<MetricPoint> points(30);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].cpu = double(i) / 100;
        points[i].memory = 0.5;
        // Even indexes from 6 to 28 give the 12 battery readings expected below.
        if (i % 2 == 0) points[i].battery = 0.5;
        // Only the last two points have a temperature; 40 and 80 over the hottest give 0.5 and 1.
        if (i >= 28) points[i].cpuTemp = i == 28 ? 40.0 : 80.0;
    }
    const MenuBarReadout cpu = menuBarDisplay(MenuMetric::cpu, Snapshot::empty(), points);
    ASSERT_EQ(cpu.series.size(), 24u);
    EXPECT_DOUBLE_EQ(cpu.series.front(), 0.06);
    EXPECT_DOUBLE_EQ(cpu.series.back(), 0.29);
    EXPECT_FALSE(cpu.secondSeries.has_value());

    // Only the points that have a reading: the battery's every other one among the last 24.
    Snapshot s = withBattery(0.5, true, {});
    EXPECT_EQ(menuBarDisplay(MenuMetric::battery, s, points).series.size(), 12u);
    // Temperatures as shares of the hottest.
    EXPECT_EQ(menuBarDisplay(MenuMetric::temperature, s, points).series, (Series{0.5, 1}));
    // A machine without a battery draws no bars, whatever the points hold.
    EXPECT_TRUE(menuBarDisplay(MenuMetric::battery, Snapshot::empty(), points).series.empty());
}

TEST(MenuBarDisplay, FanBarsAreEachFanWithinItsRange) {
    const Snapshot s = withFans({
        {.index = 0, .rpm = 1800, .minRPM = 1200, .maxRPM = 6000},
        {.index = 1, .rpm = 3000, .minRPM = 3000, .maxRPM = 3000}, // no range
        {.index = 2, .rpm = 9000, .minRPM = 1200, .maxRPM = 6000}, // past its maximum
        {.index = 3, .rpm = 100, .minRPM = 1200, .maxRPM = 6000},  // below its minimum
        {.index = 4, .rpm = NAN, .minRPM = 0, .maxRPM = 6000},
    });
    // Each bar is the speed's place between minimum and maximum: (1800 - 1200) / (6000 - 1200) =
    // 0.125. Results are held within 0 and 1, and a fan with no range or an unreadable speed gives
    // 0, so each fan keeps its place in the series.
    EXPECT_EQ(menuBarDisplay(MenuMetric::fans, s, {}).series, (Series{0.125, 0, 1, 0, 0}));
}

// Values are divided by the largest one, or by 1 if that is greater: 20 and 80 become 0.25 and 1,
// while 0.25 and 0.5 stay as they are. An empty list stays empty.
TEST(MenuBarDisplay, NormalizedToMax) {
    EXPECT_EQ(normalizedToMax({}), Series{});
    EXPECT_EQ(normalizedToMax({0.25, 0.5}), (Series{0.25, 0.5})); // never scaled up past 1
    EXPECT_EQ(normalizedToMax({20, 80}), (Series{0.25, 1}));
}
