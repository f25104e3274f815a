#pragma once

// A Monitor for pages and windows to draw from: it holds whatever snapshot, points, ports and
// agents a test or the gallery sets, and never samples by itself (it is not started). Its
// samples, when one is asked for (Refresh Now), come from fakes that read an idle machine
// with no processes. Settings live in memory.

#include "fakes/FakeInstalledApps.h"
#include "fakes/FakeProcessSignals.h"
#include "fakes/FakeProcessSource.h"
#include "fakes/FakeSettingsStore.h"
#include "platform/ProcessSignals.h"
#include "sampling/Monitor.h"
#include "sampling/SamplerEngine.h"
#include "sampling/probes/NetTop.h"
#include "sampling/settings/Prefs.h"
#include "support/IdleCollectors.h"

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
        SamplerEngine::Collectors c = idleCollectors(processes, apps);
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
