#pragma once

// Tells the user, by a desktop notification, when one app uses too much for too long: CPU at
// or above a threshold for a set number of minutes, memory that grows by a set amount within
// ten minutes, heavy disk writing or heavy network traffic for two minutes. Each notification
// names the app, carries its id under "app" and offers the actions "QUIT" and "MUTE"; the same
// problem of the same app is notified at most once every 30 minutes. The muted apps are kept
// in the settings under "mutedAlertApps".
//
// Main thread only. Rule times are measured against the snapshots' dates; the cooldown
// against the wall clock at posting time. Timers, baselines and cooldowns live in memory only.

#include "model/Snapshot.h"
#include "platform/Notifier.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vellicor {

class Prefs;
class SettingsStore;

class AlertEngine {
public:
    using Clock = std::function<Time()>;

    // What the engine asks of the rest of the app when the user answers a notification.
    struct Actions {
        // The app with this id in the current snapshot, or none.
        std::function<std::optional<AppUsage>(const std::string&)> app;
        // Quits the app; the flag asks for force.
        std::function<void(const AppUsage&, bool force)> quit;
        // Brings the apps page forward with this app selected.
        std::function<void(const std::string&)> showApp;
    };

    static constexpr std::string_view categoryIdentifier = "TAVRY_APP_ALERT";
    static constexpr std::string_view mutedKey = "mutedAlertApps";
    static constexpr double cooldown = 1800; // seconds between two posts of one app and title

    // Reads the muted apps from `settings`. `ownPID` is the monitor's own process: the app
    // that holds it is the monitor itself, never alerted about.
    AlertEngine(Prefs& prefs, SettingsStore& settings, Notifier& notifier, Actions actions,
                Clock clock, std::int32_t ownPID = ::getpid());

    // Replaces how a click on a notification brings its app forward.
    void setShowApp(std::function<void(const std::string&)> showApp) {
        actions_.showApp = std::move(showApp);
    }

    // Sets the one category of the app's notifications, with its actions "QUIT" and "MUTE".
    static void registerCategories(Notifier& notifier);

    // Runs the rules over every app of the snapshot and posts what they call for.
    void evaluate(const Snapshot& snapshot);

    // Posts a notification for the app unless one with this title went out less than the
    // cooldown ago.
    void post(const std::string& appId, const std::string& title, const std::string& body);

    // A response to a notification about `appId`: "QUIT" quits the app when it still runs,
    // "MUTE" mutes it, anything else (a click on the notification) shows it.
    void handleAction(std::string_view action, const std::string& appId);

    // Stops alerts for the app and saves the muted list.
    void mute(const std::string& appId);

    const std::set<std::string>& muted() const { return muted_; }
    // Unmutes every app and removes the saved list.
    void unmuteAll();

private:
    struct Baseline {
        Time date;
        std::uint64_t bytes;
    };
    // A rule that must hold for `hold` seconds: keeps the timer of the app in `since`.
    bool heldFor(std::map<std::string, Time>& since, const std::string& id, bool over, Time date,
                 double hold);
    void memoryRule(const AppUsage& app, Time date);
    void saveMuted();

    Prefs& prefs_;
    SettingsStore& settings_;
    Notifier& notifier_;
    Actions actions_;
    Clock clock_;
    std::int32_t ownPID_;

    std::map<std::string, Time> busySince_;
    std::map<std::string, Time> diskSince_;
    std::map<std::string, Time> netSince_;
    std::map<std::string, Baseline> memoryBaseline_;
    std::map<std::string, Time> lastAlert_;
    std::set<std::string> muted_;
};

} // namespace vellicor
