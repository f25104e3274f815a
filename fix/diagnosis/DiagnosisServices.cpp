/*
 * Collects the inputs of one check and passes them to the rules. read fills a DiagnosisInputs from
 * the monitor, the app history, the power profile and the boot time, and the two-argument diagnose
 * hands that to the overload that holds the rules.
 */
#include "fix/diagnosis/DiagnosisServices.h"

#include "fix/diagnosis/Diagnose.h"
#include "fix/diagnosis/LinkOpener.h"
#include "fix/diagnosis/OnDeviceAI.h"
#include "fix/diagnosis/Uptime.h"
#include "platform/BootTime.h"
#include "platform/PowerProfile.h"
#include "platform/SettingsTools.h"
#include "sampling/Monitor.h"
#include "sampling/history/AppHistoryStore.h"

#include <QDBusConnection>
#include <chrono>

namespace vellicor {

namespace {
constexpr double recentWindow = 120; // seconds
constexpr auto growthPeriod = std::chrono::hours(6);
constexpr std::uint64_t minimumGrowth = 536'870'912; // 512 MiB
} // namespace

bool lowPowerModeEnabled(const PowerProfileReading& reading) {
    // An answer from the daemon settles it: with "balanced" there, a firmware "low-power" is not
    // looked at.
    if (reading.daemonProfile) return *reading.daemonProfile == "power-saver";
    return reading.platformProfile == "low-power";
}

DiagnosisInputs DiagnosisServices::read(const Monitor& monitor) const {
    // Read once, so the six-hour cutoff and the uptime are measured from the same moment.
    const Time current = clock();
    DiagnosisInputs in;
    in.snapshot = monitor.snapshot();
    in.points = monitor.points();
    in.cpuAverages = history.recentAverages(AppHistoryStore::RecentFigure::cpu, recentWindow);
    in.writeAverages = history.recentAverages(AppHistoryStore::RecentFigure::disk, recentWindow);
    in.span = history.recentSpan();
    in.leakSuspects =
        AppHistoryStore::leakSuspects(history.load(current - growthPeriod), minimumGrowth);
    in.lowPowerMode = lowPowerModeEnabled(powerProfile.read());
    in.uptimeDays = uptimeDays(bootTime.bootTime(), current);
    return in;
}

std::vector<Finding> diagnose(const Monitor& monitor, const DiagnosisServices& services) {
    return diagnose(services.read(monitor));
}

} // namespace vellicor
