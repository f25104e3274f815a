/*
 * Runs a launch as a chain of gates, then sets up the long-lived work. Both single_ and move_ can
 * end the launch, and single_ calls back into this object to raise the main window or to quit.
 * quitting_ carries a takeover that happens during the move offer back to the sequence. Past the
 * gates, timers bring update checks and history upkeep in through the event loop.
 */
#include "app/AppDelegate.h"

#include "app/ActivationPolicy.h"
#include "app/AppIntents.h"
#include "app/AppState.h"
#include "app/StatusBar.h"
#include "app/updates/UpdateChecker.h"
#include "platform/Notifier.h"
#include "sampling/Monitor.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/settings/Prefs.h"

#include <QTimer>

namespace vellicor {

// parts_ is filled first, by its place in the class, because single_ and move_ are built from it
// and the parameter has been moved from by then.
AppDelegate::AppDelegate(Parts parts)
    : parts_(std::move(parts)),
      single_(parts_.instance, parts_.bundle.program,
              isInApplicationsFolder(parts_.bundle, parts_.home),
              {.activate = [this] { parts_.state.bringMainWindowToFront(); },
               .quit = [this] { quitting(); }}),
      move_({.bundle = parts_.bundle,
             .home = parts_.home,
             .installer = parts_.installer,
             .prompts = parts_.prompts,
             .eject = parts_.eject,
             .quit = parts_.quit}) {}

void AppDelegate::applicationWillFinishLaunching() {
    setActivationPolicy(parts_.prefs.showInDock() ? ActivationPolicy::regular
                                                  : ActivationPolicy::accessory);
}

void AppDelegate::quitting() {
    // Set before anything else, so that a sequence still inside move_.offer() finds it once the
    // offer returns and starts no sampling.
    quitting_ = true;
    // A copy waiting for its moved self to start sees it here; it then quits on its own terms.
    if (move_.newCopyStarted()) return;
    if (parts_.quit) parts_.quit();
}

bool AppDelegate::applicationDidFinishLaunching() {
    if (single_.enforce()) return false;
    if (!isInApplicationsFolder(parts_.bundle, parts_.home) && move_.offer()) return false;
    // A later copy may have taken over while the offer was open.
    if (quitting_) return false;

    // Set before sampling starts, so the first alert already has somewhere to send its response.
    parts_.notifier.setResponseHandler(
        [this](const NotificationResponse& response) { didReceive(response); });
    AlertEngine::registerCategories(parts_.notifier);
    parts_.monitor.start();
    parts_.statusBar.rebuild();
    TavryShortcuts::publish(parts_.actions, parts_.monitor, parts_.state);
    if (!parts_.prefs.onboarded()) parts_.state.setShowOnboarding(true);
    if (parts_.updates)
        QTimer::singleShot(parts_.updateCheckDelay, this,
                           [this] { parts_.updates->checkAutomaticallyIfDue(); });

    housekeeping_ = new QTimer(this);
    // In milliseconds: 21600 * 1000 = 21,600,000, well within an int.
    housekeeping_->setInterval(housekeepingInterval * 1000);
    connect(housekeeping_, &QTimer::timeout, this,
            [this] { QTimer::singleShot(0, this, [this] { housekeep(); }); });
    housekeeping_->start();
    return true;
}

void AppDelegate::housekeep() {
    if (parts_.updates) parts_.updates->checkAutomaticallyIfDue();
    const std::int64_t days = parts_.prefs.historyDays();
    if (parts_.history) parts_.history->prune(days);
    if (parts_.appHistory) parts_.appHistory->maintain(days);
}

void AppDelegate::didReceive(const NotificationResponse& response) {
    auto app = response.userInfo.find("app");
    if (app == response.userInfo.end()) return;
    // The action and the id are copied into the callback, since the response is only borrowed and
    // may be gone when the event loop runs it.
    QTimer::singleShot(0, this, [this, action = response.actionIdentifier, id = app->second] {
        parts_.alerts.handleAction(action, id);
    });
}

} // namespace vellicor
