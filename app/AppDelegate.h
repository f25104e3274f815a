#pragma once

// The app's start-up and its answers to the desktop. Before the event loop runs it sets the
// taskbar policy; once the loop runs, the start-up sequence goes, in this order:
//   1. the single-instance check: a copy that hands over to a running one quits here;
//   2. where it runs from: outside an install place the move is offered, and a copy that
//      moved and started its new self quits here;
//   3. the alert responses come here, 4. the alert category is registered,
//   5. (desktop notification servers ask no permission, so there is nothing to ask),
//   6. sampling starts, 7. the tray items are made, 8. the desktop actions are published,
//   9. the first-run sheet is asked for when onboarding is not done,
//  10. the automatic update check, 8 seconds later (it runs only when one is due),
//  11. housekeeping every 6 hours: the automatic update check, the minute history pruned, the
//      per-app history pruned and compacted to the retention setting.
// A copy on its way out starts nothing of 3 to 11. Closing the last window never quits the
// app; a later launch of the same program brings the main window back.

#include "app/MoveToApplications.h"
#include "app/SingleInstance.h"
#include "platform/AppBundle.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <string>

class QTimer;

namespace vellicor {

class AlertEngine;
class AppHistoryStore;
class AppState;
class BundleInstaller;
class DesktopActions;
class HistoryStore;
class InstanceChannel;
class Monitor;
class Notifier;
class Prefs;
class StatusBar;
class UpdateChecker;
struct NotificationResponse;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Parts {
        Prefs& prefs;
        Monitor& monitor;
        AppState& state;
        StatusBar& statusBar;
        AlertEngine& alerts;
        HistoryStore* history = nullptr;       // none: not pruned
        AppHistoryStore* appHistory = nullptr; // none: not maintained
        UpdateChecker* updates = nullptr;      // none: no automatic update checks
        Notifier& notifier;
        InstanceChannel& instance;
        DesktopActions& actions;
        BundleInstaller& installer;
        AppBundle bundle;
        std::string home;
        std::function<void()> quit;                         // ends the app through its event loop
        MoveToApplications::Prompts prompts = {};           // none: the app's alerts
        std::function<void(const std::string&)> eject = {}; // none: a disk is not ejected
        std::chrono::milliseconds updateCheckDelay = std::chrono::seconds(8);
    };

    // Seconds between two housekeeping steps.
    static constexpr int housekeepingInterval = 21600;

    explicit AppDelegate(Parts parts);

    // Shows the main window in the taskbar or not, from "showInDock".
    void applicationWillFinishLaunching();

    // The start-up sequence. True when this copy runs on; false when it is on its way out.
    bool applicationDidFinishLaunching();

    // A response to one of the app's notifications: with an app id under "app", handed to the
    // alert engine from the event loop; without one, ignored.
    void didReceive(const NotificationResponse& response);

    // Checks for updates when a check is due, prunes the minute history and maintains the
    // per-app history to "historyDays".
    void housekeep();

    // The repeating housekeeping timer; none until the sequence has run to its end.
    const QTimer* housekeeping() const { return housekeeping_; }

private:
    void quitting();

    Parts parts_;
    SingleInstance single_;
    MoveToApplications move_;
    QTimer* housekeeping_ = nullptr;
    bool quitting_ = false;
};

} // namespace vellicor
