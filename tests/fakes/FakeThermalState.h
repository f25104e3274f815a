/*
 * Reports the number the test stored, zero until it is changed.
 */
#pragma once

#include "platform/ThermalState.h"

namespace vellicor {

class FakeThermalState : public ThermalStateSource {
public:
    int state = 0;
    int thermalState() override { return state; }
};

} // namespace vellicor
