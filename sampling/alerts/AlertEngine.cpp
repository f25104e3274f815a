#include "sampling/alerts/AlertEngine.h"

#include "model/Formatters.h"
#include "platform/SettingsStore.h"
#include "sampling/settings/Prefs.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vellicor {

namespace {

constexpr double gib = 1073741824.0;
constexpr double mib = 1048576.0;

double secondsBetween(Time from, Time to) {
    return std::chrono::duration<double>(to - from).count();
}

// The whole minutes of the CPU body: truncated toward zero; a figure that is not a number or
// lies beyond the 64-bit range is written at the nearest end of that range (such a hold never
// ends, so no notification says it).
std::string wholeMinutes(double minutes) {
    if (std::isnan(minutes)) return "0";
    const double limit = 9.2e18;
    return std::to_string(
        static_cast<std::int64_t>(std::clamp(std::trunc(minutes), -limit, limit)));
}

} // namespace

AlertEngine::AlertEngine(Prefs& prefs, SettingsStore& settings, Notifier& notifier, Actions actions,
                         Clock clock, std::int32_t ownPID)
    : prefs_(prefs), settings_(settings), notifier_(notifier), actions_(std::move(actions)),
      clock_(std::move(clock)), ownPID_(ownPID) {
    if (auto list = settings_.readStringList(mutedKey)) muted_.insert(list->begin(), list->end());
}

void AlertEngine::registerCategories(Notifier& notifier) {
    notifier.setCategories({NotificationCategory{
        .identifier = std::string(categoryIdentifier),
        .actions = {{"QUIT", "Quit App", true}, {"MUTE", "Don't Alert for This App", false}},
    }});
}

void AlertEngine::evaluate(const Snapshot& s) {
    if (!prefs_.alertsEnabled()) return;

    std::set<std::string> present;
    for (const auto& app : s.apps)
        present.insert(app.id);
    auto prune = [&](auto& map) {
        std::erase_if(map, [&](const auto& entry) { return !present.contains(entry.first); });
    };
    prune(busySince_);
    prune(diskSince_);
    prune(netSince_);
    prune(memoryBaseline_);

    const double cpuThreshold = prefs_.cpuAlertThreshold();
    const double cpuMinutes = prefs_.cpuAlertMinutes();
    const double diskThreshold = prefs_.diskAlertMBps() * mib;
    const double netThreshold = prefs_.networkAlertMBps() * mib;

    for (const auto& app : s.apps) {
        // The monitor itself: by name, and by its own process, which a second copy of the app
        // under the same path may have put in a group named after that copy.
        if (app.name == "Vellicor") continue;
        if (std::find(app.pids.begin(), app.pids.end(), ownPID_) != app.pids.end()) continue;
        if (muted_.contains(app.id)) continue;

        if (heldFor(busySince_, app.id, app.cpu >= cpuThreshold, s.date, cpuMinutes * 60))
            post(app.id, app.name + " is using a lot of CPU",
                 formatPercent(app.cpu) + " of a core for " + wholeMinutes(cpuMinutes) +
                     " minutes or more.");

        memoryRule(app, s.date);

        if (heldFor(diskSince_, app.id, app.diskWrite >= diskThreshold, s.date, 120))
            post(app.id, app.name + " is writing heavily to disk",
                 formatRate(app.diskWrite) + " for two minutes or more.");

        const double net = app.netIn + app.netOut;
        if (heldFor(netSince_, app.id, net >= netThreshold, s.date, 120))
            post(app.id, app.name + " is using a lot of network",
                 formatRate(net) + " for two minutes or more.");
    }
}

bool AlertEngine::heldFor(std::map<std::string, Time>& since, const std::string& id, bool over,
                          Time date, double hold) {
    if (!over) {
        since.erase(id);
        return false;
    }
    // The timer starts at the first sample over the threshold and survives posting.
    const Time start = since.try_emplace(id, date).first->second;
    return secondsBetween(start, date) >= hold;
}

void AlertEngine::memoryRule(const AppUsage& app, Time date) {
    auto it = memoryBaseline_.find(app.id);
    if (it == memoryBaseline_.end()) {
        memoryBaseline_.emplace(app.id, Baseline{date, app.memory});
        return;
    }
    Baseline& base = it->second;
    if (secondsBetween(base.date, date) > 600) {
        // Growth counts only within ten minutes; an older reference is simply renewed.
        base = Baseline{date, app.memory};
        return;
    }
    if (app.memory <= base.bytes) return;
    const double growth = static_cast<double>(app.memory - base.bytes);
    if (growth < prefs_.memoryGrowthGB() * gib) return;
    post(app.id, app.name + "'s memory keeps growing",
         "Up " + formatBytes(growth) + " in the last few minutes, now " +
             formatBytes(static_cast<double>(app.memory)) + ".");
    base = Baseline{date, app.memory};
}

void AlertEngine::post(const std::string& appId, const std::string& title,
                       const std::string& body) {
    const std::string key = appId + "|" + title;
    const Time current = clock_();
    if (auto it = lastAlert_.find(key);
        it != lastAlert_.end() && secondsBetween(it->second, current) < cooldown)
        return;
    lastAlert_.insert_or_assign(key, current);
    notifier_.add(NotificationRequest{
        .title = title,
        .body = body,
        .categoryIdentifier = std::string(categoryIdentifier),
        .userInfo = {{"app", appId}},
        .sound = true,
    });
}

void AlertEngine::handleAction(std::string_view action, const std::string& appId) {
    if (action == "QUIT") {
        if (!actions_.app) return;
        if (auto app = actions_.app(appId); app && actions_.quit) actions_.quit(*app, false);
    } else if (action == "MUTE") {
        mute(appId);
    } else if (actions_.showApp) {
        actions_.showApp(appId);
    }
}

void AlertEngine::mute(const std::string& appId) {
    muted_.insert(appId);
    saveMuted();
}

void AlertEngine::unmuteAll() {
    muted_.clear();
    // Nothing muted is no list at all: the key goes, as if nothing had ever been muted.
    settings_.remove(mutedKey);
}

void AlertEngine::saveMuted() {
    settings_.writeStringList(mutedKey, std::vector<std::string>(muted_.begin(), muted_.end()));
}

} // namespace vellicor
