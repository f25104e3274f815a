#pragma once

// A Monitor for pages and windows to draw from: it holds whatever snapshot, points, ports and
// agents a test or the gallery sets, and never samples by itself (it is not started). Its
// samples, when one is asked for (Refresh Now), come from fakes that read an idle machine
// with no processes. Settings live in memory.

#include "fakes/FakeBlockStorage.h"
#include "fakes/FakeGraphicsAccelerators.h"
#include "fakes/FakeInstalledApps.h"
#include "fakes/FakeMemoryCounters.h"
#include "fakes/FakeNetworkInterfaces.h"
#include "fakes/FakePowerSources.h"
#include "fakes/FakeProcessSignals.h"
#include "fakes/FakeProcessSource.h"
#include "fakes/FakeProcessorCounters.h"
#include "fakes/FakeSensorSource.h"
#include "fakes/FakeSettingsStore.h"
#include "fakes/FakeThermalState.h"
#include "platform/ProcessSignals.h"
#include "sampling/Monitor.h"
#include "sampling/SamplerEngine.h"
#include "sampling/probes/NetTop.h"
#include "sampling/settings/Prefs.h"

#include <memory>

namespace vellicor::test {

class FixedMonitor {
public:
    FakeSettingsStore store;
    Prefs prefs{store};
    FakeProcessSource processes;
    FakeInstalledApps apps;
    // What a quit sends; owned by the monitor.
    FakeProcessSignals* quitSignals = nullptr;
    std::unique_ptr<Monitor> monitor;

    FixedMonitor() {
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
        auto sent = std::make_unique<FakeProcessSignals>();
        quitSignals = sent.get();
        monitor = std::make_unique<Monitor>(
            Monitor::Parts{.engine = std::make_unique<SamplerEngine>(std::move(c)),
                           .processSignals = std::move(sent),
                           .prefs = &prefs});
    }

    Monitor& operator*() { return *monitor; }
    Monitor* operator->() { return monitor.get(); }
};

} // namespace vellicor::test
