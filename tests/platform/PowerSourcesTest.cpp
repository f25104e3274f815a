/*
 * Compares batteries and adapters read from saved power supply folders with readings built by
 * hand. The figures are whole numbers in the kernel's units: millionths of a volt, ampere, watt,
 * ampere-hour or watt-hour. One battery reports charge and the other energy, and each expected
 * reading sets only what its battery reports.
 */
#include "platform/PowerSources.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {
const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";
}

TEST(PowerSources, ReadsBatteriesAndAdaptersFromPowerSupplyFolders) {
    // A charge-reporting battery, unplugged.
    BatteryReading discharging;
    discharging.status = "Discharging";
    discharging.present = true;
    discharging.capacity = 80;
    // 2880000 of 3600000 is 80 %, in line with the capacity above.
    discharging.chargeNow = 2880000;
    discharging.chargeFull = 3600000;
    discharging.chargeFullDesign = 4000000;
    discharging.voltageNow = 12000000;
    discharging.currentNow = 1500000;
    discharging.cycleCount = 123;
    // Tenths of a degree Celsius, so 305 is 30.5 °C.
    discharging.temperature = 305;
    discharging.health = "Good";

    // An energy-reporting battery charging from USB-C, whose supply reports its limits.
    BatteryReading charging;
    charging.status = "Charging";
    charging.present = true;
    charging.capacity = 50;
    // 25650000 of 51300000 is 50 %, again matching the capacity.
    charging.energyNow = 25650000;
    charging.energyFull = 51300000;
    charging.energyFullDesign = 57000000;
    charging.voltageNow = 12600000;
    charging.voltageMinDesign = 11400000;
    charging.powerNow = 20000000;
    charging.cycleCount = 0;
    charging.health = "Overheat";

    struct Case {
        const char* root;
        PowerSupplies expected;
    };
    // Empty braces in an adapter stand for a limit it does not report. A root that does not exist
    // gives no batteries and no adapters, not an error.
    const Case cases[] = {
        {"laptop-discharging", {{discharging}, {AdapterReading{false, {}, {}}}}},
        {"laptop-charging", {{charging}, {AdapterReading{true, 20000000, 3250000}}}},
        // The mouse's battery (scope "Device") is not the machine's.
        {"desktop", {{}, {AdapterReading{true, {}, {}}}}},
        {"no-such-root", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        PowerSupplies read = LinuxPowerSources(fixtures + c.root).read();
        // Must stop the test on a difference, because the loop below uses one index for both lists
        // and would run past the end of the shorter one.
        ASSERT_EQ(read.batteries.size(), c.expected.batteries.size());
        for (size_t i = 0; i < read.batteries.size(); ++i)
            EXPECT_EQ(read.batteries[i], c.expected.batteries[i]);
        EXPECT_EQ(read.adapters, c.expected.adapters);
    }
}
