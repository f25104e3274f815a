#include "platform/LinuxSensorSource.h"

#include "support/FixtureCopy.h"

#include <fstream>
#include <gtest/gtest.h>
#include <ostream>

namespace vellicor {

void PrintTo(const TemperatureReading& t, std::ostream* out) {
    *out << t.id << " group " << int(t.group) << " \"" << t.label << "\" " << t.number << " "
         << t.celsius;
}

void PrintTo(const FanReading& f, std::ostream* out) {
    auto rpm = [&](const std::optional<double>& v) {
        if (v)
            *out << " " << *v;
        else
            *out << " -";
    };
    *out << f.id << " \"" << f.label << "\"";
    rpm(f.rpm);
    rpm(f.minRPM);
    rpm(f.maxRPM);
}

} // namespace vellicor

using namespace vellicor;

namespace {
const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";
using G = TemperatureGroup;
} // namespace

TEST(LinuxSensorSource, TemperaturesAndFansOfHwmon) {
    struct Case {
        const char* root;
        std::vector<TemperatureReading> temperatures;
        std::vector<FanReading> fans;
    };
    const Case cases[] = {
        // acpitz and the Super I/O chip's SYSTIN are no known sensors; its fans are. Values out
        // of bounds (Core 2) are the collector's to judge.
        {"hwmon",
         {{"hwmon1/temp1", G::cpuPackage, "Package id 0", 0, 52},
          {"hwmon1/temp2", G::cpuCore, "Core 0", 0, 48},
          {"hwmon1/temp3", G::cpuCore, "Core 1", 1, 50},
          {"hwmon1/temp4", G::cpuCore, "Core 2", 2, 130},
          {"hwmon3/temp1", G::nvme, "Composite", 0, 38.85}},
         {{"hwmon2/fan1", "", 1200, 300, 2000}, {"hwmon2/fan2", "", 800, {}, {}}}},
        // Cores 8 and 9 are the core ids of the cpu_atom processors.
        {"hybrid-cpu",
         {{"hwmon0/temp1", G::cpuPackage, "Package id 0", 0, 61},
          {"hwmon0/temp2", G::cpuCore, "Core 0", 0, 58},
          {"hwmon0/temp3", G::cpuCore, "Core 4", 4, 60},
          {"hwmon0/temp4", G::cpuEfficiencyCore, "Core 8", 8, 47},
          {"hwmon0/temp5", G::cpuEfficiencyCore, "Core 9", 9, 46}},
         {}},
        {"amdgpu",
         {{"hwmon0/temp1", G::gpuEdge, "edge", 0, 45},
          {"hwmon0/temp2", G::gpuJunction, "junction", 0, 51},
          {"hwmon0/temp3", G::gpuMemory, "mem", 0, 60}},
         {{"hwmon0/fan1", "", 0, 0, 3300}}},
        // The driver keeps its attributes on the device; its labels are the controller's keys.
        {"applesmc",
         {{"hwmon0/temp1", G::smcKey, "TB0T", 0, 31},
          {"hwmon0/temp2", G::smcKey, "TC0P", 0, 55.25},
          {"hwmon0/temp3", G::smcKey, "TG0D", 0, 130},
          {"hwmon0/temp4", G::smcKey, "TN0P", 0, 50}},
         {{"hwmon0/fan1", "Exhaust", 2160, 2160, 6156}}},
        // Both packages number their cores from 0: all of them are listed. An input that
        // cannot be read is left out; the drives are numbered in order.
        {"two-sockets",
         {{"hwmon0/temp1", G::cpuPackage, "Package id 0", 0, 61},
          {"hwmon0/temp2", G::cpuCore, "Core 0", 0, 55},
          {"hwmon0/temp3", G::cpuCore, "Core 1", 1, 56},
          {"hwmon1/temp1", G::cpuPackage, "Package id 1", 1, 63},
          {"hwmon1/temp2", G::cpuCore, "Core 0", 0, 57},
          {"hwmon2/temp1", G::nvme, "Composite", 0, 40.85},
          {"hwmon3/temp1", G::nvme, "Composite", 1, 35}},
         {}},
        // Tdie rather than Tctl, which carries an offset here; the battery is named by its
        // chip. A fan whose speed cannot be read is still listed.
        {"ryzen-laptop",
         {{"hwmon0/temp2", G::cpuPackage, "Tdie", 0, 65},
          {"hwmon0/temp3", G::cpuChiplet, "Tccd1", 1, 63},
          {"hwmon0/temp4", G::cpuChiplet, "Tccd2", 2, 60.5},
          {"hwmon1/temp1", G::battery, "BAT0", 0, 30.5}},
         {{"hwmon2/fan1", "", 2900, {}, {}}, {"hwmon2/fan2", "", {}, {}, {}}}},
        {"laptop-discharging", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        LinuxSensorSource source(fixtures + c.root);
        SensorReadings r = source.read();
        EXPECT_EQ(r.temperatures, c.temperatures);
        EXPECT_EQ(r.fans, c.fans);
        EXPECT_EQ(source.read(), r); // the same sensors, read again
    }
}

TEST(LinuxSensorSource, FindsTheSensorsOnceAndReadsThemAfresh) {
    test::FixtureCopy copy(fixtures + "hwmon");
    const auto hwmon = copy.root() / "sys/class/hwmon";
    LinuxSensorSource source(copy.root());
    ASSERT_EQ(source.read().temperatures.size(), 5u);

    // sysfs changes a value in place, and a shorter one leaves nothing of the longer behind.
    std::ofstream(hwmon / "hwmon1/temp1_input") << "9000\n";
    std::filesystem::create_directories(hwmon / "hwmon9");
    std::ofstream(hwmon / "hwmon9/name") << "nvme\n";
    std::ofstream(hwmon / "hwmon9/temp1_label") << "Composite\n";
    std::ofstream(hwmon / "hwmon9/temp1_input") << "30000\n";
    SensorReadings r = source.read();
    ASSERT_EQ(r.temperatures.size(), 5u); // the chip that came later is not picked up
    EXPECT_EQ(r.temperatures[0].celsius, 9);
}
