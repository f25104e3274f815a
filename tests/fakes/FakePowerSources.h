/*
 * Gives back the supplies a test set, counting each read.
 */
#pragma once

#include "platform/PowerSources.h"

namespace vellicor {

class FakePowerSources : public PowerSources {
public:
    PowerSupplies supplies;
    int reads = 0;

    PowerSupplies read() override {
        ++reads;
        return supplies;
    }
};

} // namespace vellicor
