#pragma once

#include "platform/SensorSource.h"

namespace vellicor {

// Hands over whatever the test puts in `readings`, and counts the reads.
class FakeSensorSource : public SensorSource {
public:
    SensorReadings readings;
    int reads = 0;

    SensorReadings read() override {
        ++reads;
        return readings;
    }
};

} // namespace vellicor
