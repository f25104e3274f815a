/*
 * Turns the Monitor's last published figures into short sentences and hands the actions to
 * DesktopActions as callbacks. Each callback reads the Monitor or the AppState when it is invoked,
 * not when it is published, so an answer reflects the figures of that moment.
 */
#include "app/AppIntents.h"

#include "app/AppState.h"
#include "model/Formatters.h"
#include "sampling/Monitor.h"

#include <algorithm>

namespace vellicor {

namespace {

// Levels other than 2 and 4 all read as normal, 1 and 3 alike.
std::string pressureWord(std::int64_t level) {
    if (level == 2) return "warning";
    if (level == 4) return "critical";
    return "normal";
}

} // namespace

std::string vitalsLine(const Snapshot& s) {
    // User and system are fractions of the whole: 0.15 + 0.08 gives 23%. The sum is capped at 1.0,
    // so 1.02 reads 100%.
    const double cpu = std::min(s.cpu.user + s.cpu.system, 1.0) * 100;
    std::string line = "CPU " + formatFixed(cpu, 0) + "%";
    line += ", memory " + formatBytes(static_cast<double>(s.memory.used())) + " of " +
            formatBytes(static_cast<double>(s.memory.total)) + " (pressure " +
            pressureWord(s.memory.pressureLevel) + ")";
    line +=
        ", network down " + formatRate(s.network.inRate) + ", up " + formatRate(s.network.outRate);
    // The charge is a fraction too, so 0.87 reads 87%; without a battery this part is left out.
    if (s.battery) line += ", battery " + formatFixed(s.battery->percent * 100, 0) + "%";
    if (s.sensors.cpuTemperature)
        line += ", CPU " + formatFixed(*s.sensors.cpuTemperature, 0) + "\u00B0C";
    return line;
}

ActionAnswer GetVitalsIntent::perform(const Monitor& monitor) {
    std::string line = vitalsLine(monitor.snapshot());
    return {line, line};
}

ActionAnswer TopAppIntent::perform(const Monitor& monitor) {
    const auto top = monitor.topApps(MenuMetric::cpu, 1);
    if (top.empty()) return {"Nothing", "Nothing is busy right now."};
    const AppUsage& app = top.front();
    return {app.name, app.name + " is using " + formatPercent(app.cpu) + " CPU and " +
                          formatBytes(static_cast<double>(app.memory)) + " of memory."};
}

void OpenTavryIntent::perform(AppState& state) {
    state.bringMainWindowToFront();
}

bool TavryShortcuts::publish(DesktopActions& actions, const Monitor& monitor, AppState& state) {
    // The callbacks hold references, so the monitor and the state must outlive the published
    // actions.
    return actions.publish({
        {.name = "GetVitals",
         .title = std::string(GetVitalsIntent::title),
         .answer = [&monitor] { return GetVitalsIntent::perform(monitor); }},
        {.name = "TopApp",
         .title = std::string(TopAppIntent::title),
         .answer = [&monitor] { return TopAppIntent::perform(monitor); }},
        {.name = "Open",
         .title = std::string(OpenTavryIntent::title),
         .perform = [&state] { OpenTavryIntent::perform(state); }},
    });
}

} // namespace vellicor
