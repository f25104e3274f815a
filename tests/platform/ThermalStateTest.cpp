#include "platform/ThermalState.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {
const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";
}

TEST(ThermalState, ZonesAgainstTheirTripPoints) {
    struct Case {
        const char* root;
        int state;
    };
    const Case cases[] = {
        {"laptop-discharging", 0},                 // below every trip
        {"laptop-charging", 1},                    // past passive; the "hot" trip at 0 is disabled
        {"thermal-hot", 2},                        // the hotter of two zones decides
        {"thermal-critical", 3},   {"desktop", 0}, // no zones at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(LinuxThermalState(fixtures + c.root).thermalState(), c.state);
    }
}
