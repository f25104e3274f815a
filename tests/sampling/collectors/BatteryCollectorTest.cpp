#include "sampling/collectors/BatteryCollector.h"

#include "fakes/FakePowerSources.h"

#include <gtest/gtest.h>

using namespace vellicor;
using nlohmann::json;

namespace {

const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";

std::optional<BatteryStats> sampleOf(json props, std::vector<json> sources = {}) {
    auto fake = std::make_unique<FakePowerSources>();
    fake->properties = std::move(props);
    fake->sources = std::move(sources);
    return BatteryCollector(std::move(fake)).sample();
}

json battery(json description) {
    description["Type"] = "InternalBattery";
    return description;
}

} // namespace

TEST(BatteryCollector, RegistryFigures) {
    struct Case {
        const char* what;
        json props;
        double health;
        double batteryWatts;
        std::optional<double> systemWatts;
    };
    const Case cases[] = {
        {"worn", {{"DesignCapacity", 4000}, {"AppleRawMaxCapacity", 3600}}, 0.9, 0, {}},
        {"above design", {{"DesignCapacity", 4000}, {"AppleRawMaxCapacity", 4200}}, 1, 0, {}},
        {"no design", {{"AppleRawMaxCapacity", 3600}}, 1, 0, {}},
        {"nominal when no raw",
         {{"DesignCapacity", 4000}, {"NominalChargeCapacity", 2000}, {"MaxCapacity", 100}},
         0.5,
         0,
         {}},
        {"unplugged, discharging", {{"Voltage", 12000}, {"InstantAmperage", -1500}}, 1, -18, 18},
        {"plain amperage", {{"Voltage", 12000}, {"Amperage", -1000}}, 1, -12, 12},
        {"charging on AC",
         {{"Voltage", 12000}, {"InstantAmperage", 1500}, {"ExternalConnected", true}},
         1,
         18,
         {}},
        {"telemetry",
         {{"Voltage", 12000},
          {"InstantAmperage", -1500},
          {"PowerTelemetryData", {{"SystemPowerIn", 9500}}}},
         1,
         -18,
         9.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = sampleOf(c.props);
        ASSERT_TRUE(b);
        EXPECT_DOUBLE_EQ(b->health, c.health);
        EXPECT_DOUBLE_EQ(b->batteryWatts, c.batteryWatts);
        EXPECT_EQ(b->systemWatts, c.systemWatts);
    }
    auto b =
        sampleOf({{"Temperature", 3055}, {"AdapterDetails", {{"Watts", 96}}}, {"CycleCount", 412}});
    EXPECT_DOUBLE_EQ(*b->temperature, 30.55);
    EXPECT_EQ(b->adapterWatts, 96);
    EXPECT_EQ(b->cycleCount, 412);
    EXPECT_FALSE(sampleOf(json::object())->temperature);
}

TEST(BatteryCollector, PowerSourceFigures) {
    struct Case {
        const char* what;
        bool charging;
        std::vector<json> sources;
        double percent;
        std::optional<std::int64_t> minutes;
        std::string condition;
    };
    const Case cases[] = {
        {"percent of max",
         false,
         {battery({{"Current Capacity", 80}, {"Max Capacity", 100}})},
         0.8,
         {},
         "Normal"},
        {"no max", false, {battery({{"Current Capacity", 80}})}, 0.8, {}, "Normal"},
        {"max zero",
         false,
         {battery({{"Current Capacity", 80}, {"Max Capacity", 0}})},
         0,
         {},
         "Normal"},
        {"charging", true, {battery({{"Time to Full Charge", 45}})}, 0, 45, "Normal"},
        {"discharging, zero", false, {battery({{"Time to Empty", 0}})}, 0, {}, "Normal"},
        {"discharging, unknown", false, {battery({{"Time to Empty", -1}})}, 0, {}, "Normal"},
        {"charging, only empty time", true, {battery({{"Time to Empty", 90}})}, 0, {}, "Normal"},
        {"condition",
         false,
         {battery({{"BatteryHealthCondition", "Service Recommended"}})},
         0,
         {},
         "Service Recommended"},
        {"not a battery", false, {{{"Type", "UPS"}, {"Current Capacity", 50}}}, 0, {}, "Normal"},
        {"later battery overwrites",
         false,
         {battery({{"Current Capacity", 20}, {"Time to Empty", 30}}),
          battery({{"Current Capacity", 60}})},
         0.6,
         30,
         "Normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = sampleOf({{"IsCharging", c.charging}}, c.sources);
        ASSERT_TRUE(b);
        EXPECT_DOUBLE_EQ(b->percent, c.percent);
        EXPECT_EQ(b->minutesRemaining, c.minutes);
        EXPECT_EQ(b->condition, c.condition);
    }
}

TEST(BatteryCollector, NoBatteryIsAskedForOnlyOnce) {
    auto fake = std::make_unique<FakePowerSources>();
    auto* sources = fake.get();
    fake->battery = false;
    BatteryCollector desktop(std::move(fake));
    EXPECT_FALSE(desktop.sample());
    EXPECT_FALSE(desktop.sample());
    EXPECT_EQ(sources->lookups, 1);

    // Unreadable properties: absent this time only. "BatteryInstalled" false: for good.
    fake = std::make_unique<FakePowerSources>();
    sources = fake.get();
    fake->properties = std::nullopt;
    BatteryCollector laptop(std::move(fake));
    EXPECT_FALSE(laptop.sample());
    EXPECT_TRUE(laptop.hasBattery());
    sources->properties = json{{"BatteryInstalled", false}};
    EXPECT_FALSE(laptop.sample());
    EXPECT_FALSE(laptop.hasBattery());
    sources->properties = json{{"BatteryInstalled", "yes"}}; // not a boolean: goes on
    EXPECT_TRUE(sampleOf(*sources->properties));
}

TEST(BatteryCollector, ReadsPowerSupplyFixtures) {
    struct Case {
        const char* root;
        std::optional<BatteryStats> expected;
    };
    BatteryStats discharging;
    discharging.percent = 0.8;
    discharging.cycleCount = 123;
    discharging.health = 0.9;
    discharging.maxCapacity = 3600;
    discharging.designCapacity = 4000;
    discharging.batteryWatts = -18;
    discharging.systemWatts = 18;
    discharging.temperature = 30.5;
    discharging.minutesRemaining = 115; // charge_now / current_now, no time attribute

    BatteryStats charging;
    charging.percent = 0.5;
    charging.isCharging = true;
    charging.onAC = true; // the USB-C adapter is online
    charging.health = 0.9;
    charging.maxCapacity = 4500; // energy_full through the design voltage
    charging.designCapacity = 5000;
    charging.batteryWatts = 12.6 * 1.587; // power_now / voltage_now as current
    charging.adapterWatts = 65;
    charging.minutesRemaining = 76;
    charging.condition = "Overheat";

    const Case cases[] = {
        {"laptop-discharging", discharging},
        {"laptop-charging", charging},
        {"desktop", std::nullopt}, // only the mouse has a battery
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        BatteryCollector collector(std::make_unique<LinuxPowerSources>(fixtures + c.root));
        auto b = collector.sample();
        ASSERT_EQ(b.has_value(), c.expected.has_value());
        if (!b) {
            EXPECT_FALSE(collector.hasBattery());
            continue;
        }
        EXPECT_NEAR(b->batteryWatts, c.expected->batteryWatts, 1e-9);
        b->batteryWatts = c.expected->batteryWatts;
        EXPECT_EQ(*b, *c.expected) << nlohmann::json(b->percent).dump();
    }
}
