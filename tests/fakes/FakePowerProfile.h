/*
 * Gives back the reading the test last set, however often asked.
 */
#pragma once

#include "platform/PowerProfile.h"

namespace vellicor {

class FakePowerProfile : public PowerProfileSource {
public:
    PowerProfileReading reading;
    PowerProfileReading read() override { return reading; }
};

} // namespace vellicor
