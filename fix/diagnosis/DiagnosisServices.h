#pragma once

// What the diagnosis works with besides the Monitor and the navigation state: the per-app
// history, the power profile, the boot time, the language model and the link opener. The app
// hands in its own; tests hand in fakes. `read` gathers the rules' inputs from
// them, which is the only place the rules' data comes from.

#include "fix/diagnosis/DiagnosisInputs.h"
#include "fix/diagnosis/Finding.h"
#include "model/Time.h"

#include <functional>
#include <vector>

namespace vellicor {

class AppHistoryStore;
class BootTimeSource;
class LinkOpener;
class Monitor;
class OnDeviceAI;
class PowerProfileSource;
struct PowerProfileReading;

struct DiagnosisServices {
    AppHistoryStore& history;
    PowerProfileSource& powerProfile;
    BootTimeSource& bootTime;
    OnDeviceAI& ai;
    LinkOpener& links;
    std::function<Time()> clock = [] { return now(); };

    // The inputs of a check now: the monitor's snapshot and points, the per-app history's
    // last two minutes and its memory growth over the last six hours (read from its files,
    // on the calling thread), Low Power Mode and the uptime. Main thread.
    DiagnosisInputs read(const Monitor& monitor) const;
};

// Low Power Mode from the power profile: the daemon's "power-saver" when the daemon answers,
// else the firmware's "low-power"; unknown counts as off.
bool lowPowerModeEnabled(const PowerProfileReading& reading);

// The check: the rules over what `services` reads now.
std::vector<Finding> diagnose(const Monitor& monitor, const DiagnosisServices& services);

} // namespace vellicor
