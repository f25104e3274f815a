/*
 * Checks how temperature and fan readings turn into the statistics of a sample, read from a fake
 * controller in some tests and from a fake of the Linux sensor list in others. The first sample
 * settles which sensors are listed and later ones read just those again, so several tests sample
 * repeatedly and change values in between. They do this through plain variables and through raw
 * pointers into fakes the collector owns, so the collector has to stay alive for as long as a test
 * edits them. The naming and grouping functions are static and are checked from tables, without a
 * collector.
 */
#include "sampling/collectors/SensorCollector.h"

#include "fakes/FakeSMCTransport.h"
#include "fakes/FakeSensorSource.h"
#include "fakes/FakeThermalState.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

// Both pointers are borrowed from fakes that were handed over to the collector, so they are good
// only as long as this struct lives.
struct Setup {
    FakeSMCTransport* transport;
    FakeThermalState* thermal;
    SensorCollector collector;
};

// The raw pointers are taken before the moves, because a moved-from unique_ptr holds null. The
// null second argument means there is no Linux source, which leaves the controller as the place to
// read sensors from.
Setup make(std::vector<FakeSMCKey> keys) {
    auto transport = std::make_unique<FakeSMCTransport>(std::move(keys));
    auto thermal = std::make_unique<FakeThermalState>();
    auto* t = transport.get();
    auto* th = thermal.get();
    return {t, th, SensorCollector(SMC::open(std::move(transport)), nullptr, std::move(thermal))};
}

// Keeps the order of the readings, so comparing its result checks the order as well as the set of
// sensors.
std::vector<std::string> keysOf(const SensorStats& s) {
    std::vector<std::string> keys;
    for (const auto& r : s.readings)
        keys.push_back(r.key);
    return keys;
}

} // namespace

TEST(SensorCollector, GroupsAndLabels) {
    struct Case {
        const char* key;
        std::optional<std::string> group;
        std::string label;
    };
    // Letter case counts in the prefixes: Tp is a CPU core, TP is power. A key without a more
    // specific label gets its group followed by the key itself, as TC1C becomes "CPU TC1C".
    const Case cases[] = {
        {"Tp01", "CPU", "Performance core 01"},
        {"Tf04", "CPU", "Performance core 04"},
        {"Te05", "CPU", "Efficiency core 05"},
        {"TC1C", "CPU", "CPU TC1C"},
        {"TC0P", "CPU", "CPU proximity"},
        {"TC0E", "CPU", "CPU die"},
        {"TG0D", "GPU", "GPU die"},
        {"TG0P", "GPU", "GPU proximity"},
        {"Tg0f", "GPU", "GPU Tg0f"},
        {"TB1T", "Battery", "Battery TB1T"},
        {"Tm02", "Memory", "Memory Tm02"},
        {"TH0a", "Storage", "Storage TH0a"},
        {"Ts0S", "Surface", "Surface Ts0S"},
        {"TW0P", "Wireless", "Wireless TW0P"},
        {"Ta0P", "Ambient", "Ambient Ta0P"},
        {"TP0Z", "Power", "Power TP0Z"},
        {"TV0R", "Power", "Power TV0R"},
        {"TR0Z", "Power", "Power TR0Z"},
        {"Tz01", std::nullopt, ""},
        {"FNum", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto group = SensorCollector::sensorGroup(c.key);
        EXPECT_EQ(group, c.group);
        // A label is built from a group, so rows without one stop here and their empty label is
        // not compared.
        if (group) {
            EXPECT_EQ(SensorCollector::sensorLabel(c.key, *group), c.label);
        }
    }
    // Only 0 to 3 have names; a number on either side of them, such as -1 or 7, gives "Unknown".
    const std::pair<int, const char*> states[] = {{0, "Nominal"},  {1, "Fair"},    {2, "Serious"},
                                                  {3, "Critical"}, {7, "Unknown"}, {-1, "Unknown"}};
    for (auto [state, text] : states)
        EXPECT_EQ(SensorCollector::thermalStateText(state), text);
}

TEST(SensorCollector, DiscoversOnceAndKeepsPlausibleSensors) {
    // The fake keys hold the addresses of these variables, so assigning to one changes what the
    // next sample reads. Being declared before the collector, they also outlive it.
    double cpu1 = 50, cpu2 = 62, cpu3 = 58, gpu1 = 40, gpu2 = 44, edge = 5.0, top = 125.0,
           low = 5.5, high = 124.9, hot = 130;
    // Tz01 and XT01 share the plausible 50 of cpu1, so it is their names and not their values that
    // keep them out. The fpe2 bytes 0x1F 0x40 make 8000, and with two fraction bits that is 8000 /
    // 4 = 2000.
    auto s =
        make({floatKey("Tp01", &cpu1), floatKey("Tp02", &cpu2), floatKey("Te03", &cpu3),
              floatKey("Tg0a", &gpu1), floatKey("Tg0b", &gpu2), floatKey("TA00", &edge),
              floatKey("TA01", &top), floatKey("TA02", &low), floatKey("TA03", &high),
              floatKey("TB0T", &hot), floatKey("Tz01", &cpu1), floatKey("XT01", &cpu1),
              fixedKey("FNum", "ui8 ", {2}), fixedKey("F0Ac", "flt ", fltBytes(-1)),
              fixedKey("F0Mn", "fpe2", {0x1F, 0x40}), fixedKey("F1Ac", "flt ", fltBytes(1800))});
    s.thermal->state = 2;
    SensorStats first = s.collector.sample();
    EXPECT_EQ(s.collector.fanCount(), 2);
    // In the controller's order; 5.0 and 125.0 are out of bounds; 130 is out at discovery and
    // so for good.
    EXPECT_EQ(keysOf(first),
              (std::vector<std::string>{"TA02", "TA03", "Te03", "Tg0a", "Tg0b", "Tp01", "Tp02"}));
    EXPECT_EQ(first.readings[5].name, "Performance core 01");
    EXPECT_EQ(first.readings[5].group, "CPU");
    // The CPU figure is the highest of 50, 62 and 58, while the GPU figure is a mean: (40 + 44) /
    // 2 = 42.
    EXPECT_EQ(first.cpuTemperature, 62);
    EXPECT_EQ(first.gpuTemperature, 42);
    EXPECT_EQ(first.thermalState, "Serious");
    ASSERT_EQ(first.fans.size(), 2u);
    EXPECT_EQ(first.fans[0], (FanStats{0, 0, 2000, 0})); // speed -1 shows as 0; no max key
    EXPECT_EQ(first.fans[1], (FanStats{1, 1800, 0, 0}));

    // Later samples only read values: no key is looked up again, not even the missing ones.
    const auto lookups = s.transport->lookups.size();
    cpu2 = 130; // out of bounds for this sample only
    gpu1 = gpu2 = 1;
    hot = 60; // left out at discovery: never comes back
    SensorStats second = s.collector.sample();
    EXPECT_EQ(s.transport->lookups.size(), lookups);
    // Of the seven sensors, Tp02 at 130 and both GPU ones at 1 drop out, which leaves four. The
    // CPU maximum falls to the 58 of Te03, and with no GPU reading left its figure is absent
    // rather than 0.
    EXPECT_EQ(second.readings.size(), 4u);
    EXPECT_EQ(second.cpuTemperature, 58);
    EXPECT_FALSE(second.gpuTemperature);
    // Tp02 passed at discovery, so it returns as soon as its value is plausible again; the GPU
    // sensors still read 1 and stay out.
    cpu2 = 62;
    EXPECT_EQ(s.collector.sample().readings.size(), 5u);
}

TEST(SensorCollector, FanKeysOfTwoDigitIndexesAreCutToFourCharacters) {
    auto s = make({fixedKey("FNum", "ui8 ", {11}), fixedKey("F10A", "flt ", fltBytes(900)),
                   fixedKey("F10M", "flt ", fltBytes(300))});
    auto fans = s.collector.sample().fans;
    ASSERT_EQ(fans.size(), 11u);
    // The names for the lowest and highest speed, F10Mn and F10Mx, both shorten to F10M, so that
    // one key fills both fields with 300. The speed comes from F10A.
    EXPECT_EQ(fans[10], (FanStats{10, 900, 300, 300}));
    EXPECT_EQ(fans[3], (FanStats{3, 0, 0, 0})); // listed though nothing can be read
}

TEST(SensorCollector, WithoutSensorsOnlyTheThermalState) {
    auto thermal = std::make_unique<FakeThermalState>();
    thermal->state = 3;
    // With neither a controller nor a source, sampling still completes and counts discovery as
    // done; the temperatures are absent and both lists empty.
    SensorCollector collector(nullptr, nullptr, std::move(thermal));
    SensorStats r = collector.sample();
    EXPECT_TRUE(collector.discovered());
    EXPECT_EQ(r, (SensorStats{std::nullopt, std::nullopt, {}, {}, "Critical"}));
}

TEST(SensorCollector, NamesTheTemperaturesLinuxReports) {
    using G = TemperatureGroup;
    struct Case {
        TemperatureReading reading;
        // Absent when the reading is to be left out, as for a controller key that has no group
        // (TN0P) or is one character short (TC0).
        std::optional<SensorCollector::TemperatureKey> key;
    };
    // The fourth field numbers the part. Packages and GPU dies show it from 1 up, so 0 gives "CPU
    // die" and 1 gives "CPU die 1"; cores pad it to two digits, 4 becoming "04". A chiplet is
    // named by its reported label. For smcKey rows the label also replaces the hwmon path as the
    // key.
    const Case cases[] = {
        {{"hwmon1/temp1", G::cpuPackage, "Package id 0", 0, 50},
         {{"hwmon1/temp1", "CPU die", "CPU"}}},
        {{"hwmon2/temp1", G::cpuPackage, "Package id 1", 1, 50},
         {{"hwmon2/temp1", "CPU die 1", "CPU"}}},
        {{"hwmon1/temp3", G::cpuCore, "Core 4", 4, 50},
         {{"hwmon1/temp3", "Performance core 04", "CPU"}}},
        {{"hwmon1/temp9", G::cpuCore, "Core 12", 12, 50},
         {{"hwmon1/temp9", "Performance core 12", "CPU"}}},
        {{"hwmon1/temp5", G::cpuEfficiencyCore, "Core 8", 8, 50},
         {{"hwmon1/temp5", "Efficiency core 08", "CPU"}}},
        {{"hwmon0/temp3", G::cpuChiplet, "Tccd1", 1, 50}, {{"hwmon0/temp3", "CPU Tccd1", "CPU"}}},
        {{"hwmon4/temp1", G::gpuEdge, "edge", 0, 50}, {{"hwmon4/temp1", "GPU proximity", "GPU"}}},
        {{"hwmon5/temp2", G::gpuJunction, "junction", 1, 50},
         {{"hwmon5/temp2", "GPU die 1", "GPU"}}},
        {{"hwmon4/temp3", G::gpuMemory, "mem", 0, 50}, {{"hwmon4/temp3", "GPU memory", "GPU"}}},
        {{"hwmon6/temp1", G::nvme, "Composite", 1, 50},
         {{"hwmon6/temp1", "NVMe drive 1", "Storage"}}},
        {{"hwmon7/temp1", G::battery, "BAT0", 0, 30}, {{"hwmon7/temp1", "Battery", "Battery"}}},
        // An Intel Mac's controller keys, named and grouped by the key rules.
        {{"hwmon0/temp2", G::smcKey, "TC0P", 0, 50}, {{"TC0P", "CPU proximity", "CPU"}}},
        {{"hwmon0/temp1", G::smcKey, "TB0T", 0, 30}, {{"TB0T", "Battery TB0T", "Battery"}}},
        {{"hwmon0/temp4", G::smcKey, "TN0P", 0, 50}, std::nullopt},
        {{"hwmon0/temp5", G::smcKey, "TC0", 0, 50}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading.id + " " + c.reading.label);
        EXPECT_EQ(SensorCollector::describe(c.reading), c.key);
    }
}

TEST(SensorCollector, TheSameRulesOverTheSensorsLinuxReports) {
    using G = TemperatureGroup;
    auto source = std::make_unique<FakeSensorSource>();
    auto* fake = source.get();
    // A reference into the fake itself, so every edit of the list below is what the next sample
    // sees.
    auto& temps = fake->readings.temperatures;
    temps = {{"hwmon1/temp1", G::cpuPackage, "Package id 0", 0, 62},
             {"hwmon1/temp2", G::cpuCore, "Core 0", 0, 50},
             {"hwmon1/temp3", G::cpuEfficiencyCore, "Core 8", 8, 58},
             {"hwmon2/temp1", G::gpuEdge, "edge", 0, 40},
             {"hwmon2/temp2", G::gpuJunction, "junction", 0, 44},
             {"hwmon3/temp1", G::nvme, "Composite", 0, 5.0},
             {"hwmon4/temp1", G::nvme, "Composite", 1, 125.0},
             {"hwmon5/temp1", G::nvme, "Composite", 2, 5.5},
             {"hwmon6/temp1", G::battery, "BAT0", 0, 124.9},
             {"hwmon7/temp1", G::battery, "BAT1", 1, 130},
             {"hwmon8/temp1", G::smcKey, "TN0P", 0, 50}};
    // A speed of -1 and the absent fields all come out as 0, and a fan with nothing readable is
    // still listed. Fans are numbered by their position here.
    fake->readings.fans = {{"hwmon9/fan1", "", -1, {}, 3000}, {"hwmon9/fan2", "", {}, {}, {}}};
    auto thermal = std::make_unique<FakeThermalState>();
    thermal->state = 1;
    SensorCollector collector(nullptr, std::move(source), std::move(thermal));

    SensorStats first = collector.sample();
    EXPECT_EQ(keysOf(first), (std::vector<std::string>{
                                 "hwmon1/temp1", "hwmon1/temp2", "hwmon1/temp3", "hwmon2/temp1",
                                 "hwmon2/temp2", "hwmon5/temp1", "hwmon6/temp1"}));
    EXPECT_EQ(first.readings[2], (SensorReading{"hwmon1/temp3", "Efficiency core 08", "CPU", 58}));
    EXPECT_EQ(first.cpuTemperature, 62);
    EXPECT_EQ(first.gpuTemperature, 42);
    EXPECT_EQ(first.thermalState, "Fair");
    EXPECT_EQ(first.fans, (std::vector<FanStats>{{0, 0, 0, 3000}, {1, 0, 0, 0}}));

    temps[0].celsius = 130;         // out of bounds for this sample only
    // Erasing moves the later entries down by one, which is why BAT1, planted at index 9, is
    // reached as 8 on the next line.
    temps.erase(temps.begin() + 3); // unreadable this time
    temps[8].celsius = 60;          // BAT1, out at discovery: never comes back
    fake->readings.fans[0].rpm = 1200;
    SensorStats second = collector.sample();
    EXPECT_EQ(keysOf(second),
              (std::vector<std::string>{"hwmon1/temp2", "hwmon1/temp3", "hwmon2/temp2",
                                        "hwmon5/temp1", "hwmon6/temp1"}));
    // Without the package sensor the highest CPU value is 58, and without the edge sensor the GPU
    // mean is the junction's 44 alone.
    EXPECT_EQ(second.cpuTemperature, 58);
    EXPECT_EQ(second.gpuTemperature, 44);
    EXPECT_EQ(second.fans[0], (FanStats{0, 1200, 0, 3000}));
    // The package sensor was accepted at discovery, so it is back at 61 and makes six; the edge
    // sensor is still missing from the source.
    temps[0].celsius = 61;
    EXPECT_EQ(collector.sample().readings.size(), 6u);

    // A controller, when there is one, is read instead.
    double tc0p = 55;
    // The copied fake still holds plausible sensors, so getting TC0P alone shows that the two
    // inputs are not merged. The thermal state may be null too.
    SensorCollector both(SMC::open(std::make_unique<FakeSMCTransport>(
                             std::vector<FakeSMCKey>{floatKey("TC0P", &tc0p)})),
                         std::make_unique<FakeSensorSource>(*fake), nullptr);
    EXPECT_EQ(keysOf(both.sample()), (std::vector<std::string>{"TC0P"}));
}
