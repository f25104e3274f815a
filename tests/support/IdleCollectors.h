#pragma once

// The collectors of a machine of fakes that reads idle: counters, disks, interfaces, graphics,
// power and sensors that report nothing, and the processes of the table a test fills, seen by
// user 501 from process 900. A test that steers one collector replaces it afterwards.

#include "fakes/FakeBlockStorage.h"
#include "fakes/FakeGraphicsAccelerators.h"
#include "fakes/FakeMemoryCounters.h"
#include "fakes/FakeNetworkInterfaces.h"
#include "fakes/FakePowerSources.h"
#include "fakes/FakeProcessorCounters.h"
#include "fakes/FakeSensorSource.h"
#include "fakes/FakeThermalState.h"
#include "sampling/SamplerEngine.h"

#include <memory>

namespace vellicor::test {

inline SamplerEngine::Collectors idleCollectors(ProcessSource& processes, InstalledApps& apps) {
    SamplerEngine::Collectors c;
    c.cpu = std::make_unique<CPUCollector>(std::make_unique<FakeProcessorCounters>());
    c.memory = std::make_unique<MemoryCollector>(1000, std::make_unique<FakeMemoryCounters>());
    c.disk = std::make_unique<DiskCollector>(std::make_unique<FakeBlockStorage>());
    c.network = std::make_unique<NetworkCollector>(std::make_unique<FakeNetworkInterfaces>());
    c.gpu = std::make_unique<GPUCollector>(std::make_unique<FakeGraphicsAccelerators>());
    c.battery = std::make_unique<BatteryCollector>(std::make_unique<FakePowerSources>());
    c.makeSensors = [] {
        return std::make_unique<SensorCollector>(nullptr, std::make_unique<FakeSensorSource>(),
                                                 std::make_unique<FakeThermalState>());
    };
    c.processes = std::make_unique<ProcessCollector>(processes, apps, 501, 900);
    return c;
}

} // namespace vellicor::test
