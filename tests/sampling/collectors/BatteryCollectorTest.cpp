/*
 * Checks how BatteryCollector turns raw power supply readings into BatteryStats: capacity, health,
 * watts, charge, time left and condition. The tables hand it readings through a fake source, one
 * fresh collector per case, and name only the attributes a case needs, so the rest also shows what
 * a missing attribute does. The last test reads the same kind of values from fixture directories
 * through LinuxPowerSources. Readings are in millionths (µAh, µWh, µV, µA, µW), temperatures in
 * tenths of a degree and times in seconds.
 */
#include "sampling/collectors/BatteryCollector.h"

#include "fakes/FakePowerSources.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";

// Every call builds a new collector, so nothing remembered from one case, such as a missing
// battery, can reach the next.
std::optional<BatteryStats> sampleOf(PowerSupplies supplies) {
    auto fake = std::make_unique<FakePowerSources>();
    fake->supplies = std::move(supplies);
    return BatteryCollector(std::move(fake)).sample();
}

// The two empty values are the adapter's voltage and current limits, which many cases do without.
const AdapterReading unplugged{false, {}, {}};
const AdapterReading plugged{true, {}, {}};

} // namespace

TEST(BatteryCollector, CapacityHealthAndPower) {
    struct Expected {
        // Charge is divided by 1000: 3600000 µAh is 3600 mAh. Energy is first divided by the
        // design voltage: 51300000 µWh at 11.4 V is 4500 mAh. Without that voltage the energy
        // cannot be converted, and both capacities are 0.
        std::int64_t maxCapacity, designCapacity; // mAh
        // Full over design, 3600 / 4000 = 0.9, and at most 1: 4200 / 4000 still reads 1. Without a
        // design capacity it is 1 as well.
        double health;
        // Positive while charging, negative while discharging. The sign follows the status and not
        // the reading, since drivers differ on signing the current: 12 V at 1.5 A or -1.5 A both
        // give -18. Without a voltage or a power reading it is 0.
        double batteryWatts;
        // Empty, not 0, when the draw is unknown. On battery it is the discharge power turned
        // positive; on the adapter, what the battery takes in says nothing about the whole system.
        std::optional<double> systemWatts;
    };
    struct Case {
        const char* what;
        BatteryReading battery;
        AdapterReading adapter;
        Expected expected;
    };
    const Case cases[] = {
        {"worn",
         {.status = "Full", .chargeFull = 3600000, .chargeFullDesign = 4000000},
         plugged,
         {3600, 4000, 0.9, 0, {}}},
        {"above design",
         {.status = "Full", .chargeFull = 4200000, .chargeFullDesign = 4000000},
         plugged,
         {4200, 4000, 1, 0, {}}},
        {"no design", {.status = "Full", .chargeFull = 3600000}, plugged, {3600, 0, 1, 0, {}}},
        {"energy through the design voltage",
         {.status = "Full",
          .energyFull = 51300000,
          .energyFullDesign = 57000000,
          .voltageMinDesign = 11400000},
         plugged,
         {4500, 5000, 0.9, 0, {}}},
        {"energy without a design voltage",
         {.status = "Full", .energyFull = 51300000},
         plugged,
         {0, 0, 1, 0, {}}},
        {"unplugged, discharging",
         {.status = "Discharging", .voltageNow = 12000000, .currentNow = 1500000},
         unplugged,
         {0, 0, 1, -18, 18}},
        {"a driver that signs the current",
         {.status = "Discharging", .voltageNow = 12000000, .currentNow = -1500000},
         unplugged,
         {0, 0, 1, -18, 18}},
        {"power but no current",
         {.status = "Discharging", .voltageNow = 12000000, .powerNow = 18000000},
         unplugged,
         {0, 0, 1, -18, 18}},
        {"charging on the adapter: no system draw",
         {.status = "Charging", .voltageNow = 12000000, .currentNow = 1500000},
         plugged,
         {0, 0, 1, 18, {}}},
        {"no voltage",
         {.status = "Discharging", .currentNow = 1500000},
         unplugged,
         {0, 0, 1, 0, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = sampleOf({{c.battery}, {c.adapter}});
        ASSERT_TRUE(b);
        EXPECT_EQ(b->maxCapacity, c.expected.maxCapacity);
        EXPECT_EQ(b->designCapacity, c.expected.designCapacity);
        EXPECT_DOUBLE_EQ(b->health, c.expected.health);
        EXPECT_DOUBLE_EQ(b->batteryWatts, c.expected.batteryWatts);
        EXPECT_EQ(b->systemWatts, c.expected.systemWatts);
    }
}

TEST(BatteryCollector, StateTemperatureAndAdapter) {
    // 20 V at 3.25 A; the first online adapter counts.
    const AdapterReading usbC{true, 20000000, 3250000};
    // The offline adapter is passed over, and the later online one without limits does not replace
    // the USB-C adapter's 20 V x 3.25 A = 65 W.
    auto b = sampleOf(
        {{{.status = "Full", .cycleCount = 412, .temperature = 305}}, {unplugged, usbC, plugged}});
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->fullyCharged);
    EXPECT_FALSE(b->isCharging);
    EXPECT_TRUE(b->onAC);
    EXPECT_DOUBLE_EQ(*b->temperature, 30.5);
    EXPECT_EQ(b->cycleCount, 412);
    EXPECT_EQ(b->adapterWatts, 65);

    // With the order turned round, the first online adapter has no limits, and the collector does
    // not go on to the next one for them.
    b = sampleOf({{{.status = "Charging"}}, {plugged, usbC}});
    EXPECT_TRUE(b->isCharging);
    EXPECT_FALSE(b->fullyCharged);
    EXPECT_FALSE(b->adapterWatts); // the online one reports no limits
    EXPECT_FALSE(b->temperature);

    // An offline adapter's limits are ignored even when it reports them.
    b = sampleOf({{{.status = "Discharging"}}, {AdapterReading{false, 20000000, 3250000}}});
    EXPECT_FALSE(b->onAC);
    EXPECT_FALSE(b->adapterWatts);
    EXPECT_EQ(b->cycleCount, 0);
}

TEST(BatteryCollector, ChargeTimeAndCondition) {
    struct Case {
        const char* what;
        // In reading order. Each later battery replaces the values it has and leaves the others,
        // so in the last case the charge is the second battery's 60 percent and the 30 minutes are
        // the first one's 1800 s.
        std::vector<BatteryReading> batteries;
        // A share from 0 to 1, from the driver's percentage or else charge over full: 2880000 /
        // 3600000 = 0.8. If the full value is missing or zero, it stays 0 and nothing is divided.
        double percent;
        // The driver's time is used if it suits the direction of flow, else it is worked out and
        // cut to whole minutes. To full: (51.3 - 25.65) Wh / 20 W is 76.95 minutes, so 76. To
        // empty: 2.88 Ah / 1.5 A is 115.2, so 115. Zero times, zero flow and other states give
        // none.
        std::optional<std::int64_t> minutes;
        // Missing, "Good" and "Unknown" health all read as "Normal"; a reported problem is passed
        // on in the driver's words.
        std::string condition = "Normal";
    };
    const Case cases[] = {
        {"the driver's percentage", {{.status = "Discharging", .capacity = 80}}, 0.8, {}},
        {"charge over full",
         {{.status = "Discharging", .chargeNow = 2880000, .chargeFull = 3600000}},
         0.8,
         {}},
        {"full of zero", {{.status = "Discharging", .chargeNow = 2880000, .chargeFull = 0}}, 0, {}},
        {"charge without full: unknown", {{.status = "Discharging", .chargeNow = 80}}, 0, {}},
        {"the driver's time to full", {{.status = "Charging", .timeToFull = 2700}}, 0, 45},
        {"time to full from energy and power",
         {{.status = "Charging",
           .energyNow = 25650000,
           .energyFull = 51300000,
           .powerNow = 20000000}},
         0.5,
         76},
        {"time to empty from charge and current",
         {{.status = "Discharging", .chargeNow = 2880000, .currentNow = -1500000}},
         0,
         115},
        {"time to empty of zero", {{.status = "Discharging", .timeToEmpty = 0}}, 0, {}},
        {"charging, only a time to empty", {{.status = "Charging", .timeToEmpty = 5400}}, 0, {}},
        {"no flow", {{.status = "Discharging", .chargeNow = 2880000, .currentNow = 0}}, 0, {}},
        {"neither charging nor discharging",
         {{.status = "Not charging", .chargeNow = 2880000, .currentNow = 1500000}},
         0,
         {}},
        {"a health problem", {{.status = "Discharging", .health = "Overheat"}}, 0, {}, "Overheat"},
        {"good health", {{.status = "Discharging", .health = "Good"}}, 0, {}},
        {"unknown health", {{.status = "Discharging", .health = "Unknown"}}, 0, {}},
        {"a later battery overwrites, but not with nothing",
         {{.status = "Discharging", .capacity = 20, .timeToEmpty = 1800},
          {.status = "Discharging", .capacity = 60}},
         0.6,
         30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = sampleOf({c.batteries, {}});
        ASSERT_TRUE(b);
        EXPECT_DOUBLE_EQ(b->percent, c.percent);
        EXPECT_EQ(b->minutesRemaining, c.minutes);
        EXPECT_EQ(b->condition, c.condition);
    }
}

TEST(BatteryCollector, NoBatteryIsAskedForOnlyOnce) {
    auto fake = std::make_unique<FakePowerSources>();
    // The collector takes ownership below but the fake itself does not move, so this pointer stays
    // good for as long as the collector lives.
    auto* sources = fake.get();
    fake->supplies.adapters = {plugged};
    BatteryCollector desktop(std::move(fake));
    EXPECT_FALSE(desktop.sample());
    EXPECT_FALSE(desktop.sample());
    EXPECT_FALSE(desktop.hasBattery());
    // The second call answered from memory: once no battery was found, the sources are not read
    // again.
    EXPECT_EQ(sources->reads, 1);

    // An empty battery slot: no battery, for good. Without the attribute: the sample goes on.
    fake = std::make_unique<FakePowerSources>();
    sources = fake.get();
    fake->supplies.batteries = {{.status = "Unknown"}};
    BatteryCollector laptop(std::move(fake));
    EXPECT_TRUE(laptop.sample());
    sources->supplies.batteries[0].present = false;
    EXPECT_FALSE(laptop.sample());
    EXPECT_FALSE(laptop.hasBattery());
    // The battery coming back is not noticed, because the sample before settled the matter for
    // this collector. That is why the count of reads stays at 2.
    sources->supplies.batteries[0].present = true;
    EXPECT_FALSE(laptop.sample());
    EXPECT_EQ(sources->reads, 2);
}

TEST(BatteryCollector, ReadsPowerSupplyFixtures) {
    struct Case {
        const char* root;
        std::optional<BatteryStats> expected;
    };
    // Fields not set here keep their defaults, and they are compared too, so a stray value in any
    // of them fails the case.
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
    charging.batteryWatts = 20; // power_now, through voltage_now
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
        // Nothing to compare for the desktop, and going on would dereference an empty optional.
        if (!b) {
            EXPECT_FALSE(collector.hasBattery());
            continue;
        }
        // The watts come from a multiplication and may be off in the last digits. They are checked
        // with a tolerance, then overwritten with the expected value so that the comparison of the
        // whole struct does not trip over them.
        EXPECT_NEAR(b->batteryWatts, c.expected->batteryWatts, 1e-9);
        b->batteryWatts = c.expected->batteryWatts;
        EXPECT_EQ(*b, *c.expected);
    }
}
