#include "sampling/collectors/SensorCollector.h"

#include "fakes/FakeSMCTransport.h"
#include "fakes/FakeThermalState.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";

struct Setup {
    FakeSMCTransport* transport;
    FakeThermalState* thermal;
    SensorCollector collector;
};

Setup make(std::vector<SMCKey> keys) {
    auto transport = std::make_unique<FakeSMCTransport>(std::move(keys));
    auto thermal = std::make_unique<FakeThermalState>();
    auto* t = transport.get();
    auto* th = thermal.get();
    return {t, th, SensorCollector(SMC::open(std::move(transport)), std::move(thermal))};
}

} // namespace

TEST(SensorCollector, GroupsAndLabels) {
    struct Case {
        const char* key;
        std::optional<std::string> group;
        std::string label;
    };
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
        if (group) {
            EXPECT_EQ(SensorCollector::sensorLabel(c.key, *group), c.label);
        }
    }
    const std::pair<int, const char*> states[] = {{0, "Nominal"},  {1, "Fair"},    {2, "Serious"},
                                                  {3, "Critical"}, {7, "Unknown"}, {-1, "Unknown"}};
    for (auto [state, text] : states)
        EXPECT_EQ(SensorCollector::thermalStateText(state), text);
}

TEST(SensorCollector, DiscoversOnceAndKeepsPlausibleSensors) {
    double cpu1 = 50, cpu2 = 62, cpu3 = 58, gpu1 = 40, gpu2 = 44, edge = 5.0, top = 125.0,
           low = 5.5, high = 124.9, hot = 130;
    auto s = make({floatKey("Tp01", &cpu1), floatKey("Tp02", &cpu2), floatKey("Te03", &cpu3),
                   floatKey("Tg0a", &gpu1), floatKey("Tg0b", &gpu2), floatKey("TA00", &edge),
                   floatKey("TA01", &top), floatKey("TA02", &low), floatKey("TA03", &high),
                   floatKey("TB0T", &hot), floatKey("Tz01", &cpu1), floatKey("XT01", &cpu1),
                   fixedKey("F0Ac", "flt ", smcFloat(-1)), fixedKey("F0Mn", "fpe2", {0x1F, 0x40}),
                   fixedKey("F1Ac", "flt ", smcFloat(1800))});
    s.thermal->state = 2;
    SensorStats first = s.collector.sample();
    EXPECT_EQ(s.collector.fanCount(), 2);
    std::vector<std::string> keys;
    for (const auto& r : first.readings)
        keys.push_back(r.key);
    // 5.0 and 125.0 are out of bounds; 130 is out at discovery and so for good.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"Tp01", "Tp02", "Te03", "Tg0a", "Tg0b", "TA02", "TA03"}));
    EXPECT_EQ(first.readings[0].name, "Performance core 01");
    EXPECT_EQ(first.readings[0].group, "CPU");
    EXPECT_EQ(first.cpuTemperature, 62);
    EXPECT_EQ(first.gpuTemperature, 42);
    EXPECT_EQ(first.thermalState, "Serious");
    ASSERT_EQ(first.fans.size(), 2u);
    EXPECT_EQ(first.fans[0], (FanStats{0, 0, 2000, 0})); // speed -1 shows as 0; no max key
    EXPECT_EQ(first.fans[1], (FanStats{1, 1800, 0, 0}));

    const int walked = s.transport->count(SMCKeyData::keyAtIndexCommand);
    cpu2 = 130; // out of bounds for this sample only
    gpu1 = gpu2 = 1;
    hot = 60; // left out at discovery: never comes back
    SensorStats second = s.collector.sample();
    EXPECT_EQ(s.transport->count(SMCKeyData::keyAtIndexCommand), walked);
    EXPECT_EQ(second.readings.size(), 4u);
    EXPECT_EQ(second.cpuTemperature, 58);
    EXPECT_FALSE(second.gpuTemperature);
    cpu2 = 62;
    EXPECT_EQ(s.collector.sample().readings.size(), 5u);
}

TEST(SensorCollector, FanKeysOfTwoDigitIndexesAreCutToFourCharacters) {
    std::vector<SMCKey> keys = {fixedKey("FNum", "ui8 ", {11}),
                                fixedKey("F10A", "flt ", smcFloat(900)),
                                fixedKey("F10M", "flt ", smcFloat(300))};
    auto s = make(keys);
    auto fans = s.collector.sample().fans;
    ASSERT_EQ(fans.size(), 11u);
    EXPECT_EQ(fans[10], (FanStats{10, 900, 300, 300}));
    EXPECT_EQ(fans[3], (FanStats{3, 0, 0, 0})); // listed though nothing can be read
}

TEST(SensorCollector, WithoutSMCOnlyTheThermalState) {
    auto thermal = std::make_unique<FakeThermalState>();
    thermal->state = 3;
    SensorCollector collector(nullptr, std::move(thermal));
    SensorStats r = collector.sample();
    EXPECT_TRUE(collector.discovered());
    EXPECT_EQ(r, (SensorStats{std::nullopt, std::nullopt, {}, {}, "Critical"}));
}

TEST(SensorCollector, ReadsHwmonAndApplesmcFixtures) {
    struct Reading {
        const char* key;
        const char* name;
        const char* group;
        double value;
    };
    struct Case {
        const char* root;
        std::vector<Reading> readings;
        std::vector<FanStats> fans;
        std::optional<double> cpu, gpu;
        bool hasSensors = true;
    };
    const Case cases[] = {
        // Core 2 reads 130: never listed. The unlabelled acpitz and SYSTIN inputs have no key.
        {"hwmon",
         {{"TC0D", "CPU die", "CPU", 52},
          {"Tp00", "Performance core 00", "CPU", 48},
          {"Tp01", "Performance core 01", "CPU", 50},
          {"TH0C", "Storage TH0C", "Storage", 38.85}},
         {{0, 1200, 300, 2000}, {1, 800, 0, 0}},
         52,
         {}},
        {"hybrid-cpu",
         {{"TC0D", "CPU die", "CPU", 61},
          {"Tp00", "Performance core 00", "CPU", 58},
          {"Tp04", "Performance core 04", "CPU", 60},
          {"Te08", "Efficiency core 08", "CPU", 47},
          {"Te09", "Efficiency core 09", "CPU", 46}},
         {},
         61,
         {}},
        {"amdgpu",
         {{"TG0P", "GPU proximity", "GPU", 45},
          {"TG0D", "GPU die", "GPU", 51},
          {"TG0M", "GPU TG0M", "GPU", 60}},
         {{0, 0, 0, 3300}},
         {},
         52},
        // On an Intel Mac the controller's own keys: TN0P belongs to no group, TG0D reads 130.
        {"applesmc",
         {{"TB0T", "Battery TB0T", "Battery", 31}, {"TC0P", "CPU proximity", "CPU", 55.25}},
         {{0, 2160, 2160, 6156}},
         55.25,
         {}},
        {"laptop-discharging", {}, {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        auto smc = SMC::open(openSMCTransport(fixtures + c.root));
        EXPECT_EQ(smc != nullptr, c.hasSensors);
        SensorCollector collector(std::move(smc),
                                  std::make_unique<LinuxThermalState>(fixtures + c.root));
        SensorStats r = collector.sample();
        ASSERT_EQ(r.readings.size(), c.readings.size());
        for (size_t i = 0; i < r.readings.size(); ++i) {
            EXPECT_EQ(r.readings[i].key, c.readings[i].key);
            EXPECT_EQ(r.readings[i].name, c.readings[i].name);
            EXPECT_EQ(r.readings[i].group, c.readings[i].group);
            EXPECT_NEAR(r.readings[i].value, c.readings[i].value, 1e-4);
        }
        EXPECT_EQ(r.fans, c.fans);
        EXPECT_EQ(r.cpuTemperature.has_value(), c.cpu.has_value());
        if (c.cpu) {
            EXPECT_NEAR(*r.cpuTemperature, *c.cpu, 1e-4);
        }
        EXPECT_EQ(r.gpuTemperature.has_value(), c.gpu.has_value());
        if (c.gpu) {
            EXPECT_NEAR(*r.gpuTemperature, *c.gpu, 1e-4);
        }
        EXPECT_EQ(r.thermalState, "Nominal");
    }
}
