/*
 * Builds a whole AppContext on a temporary data folder and checks the wiring between its services:
 * a change made through one of them has to show in another, or in the settings file. The last test
 * covers the end of the context's life, when work and writes are still under way. Each test makes
 * its own ContextRig, so no settings carry over between them.
 */
#include "app/AppContext.h"

#include "app/ActivationPolicy.h"
#include "app/AppState.h"
#include "app/MenuCommands.h"
#include "app/updates/UpdateChecker.h"
#include "fakes/FakeNotifier.h"
#include "platform/SettingsFile.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/settings/Prefs.h"
#include "support/TempDataHome.h"
#include "ui/kit/ThemeSource.h"

#include <QAction>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// A context of the test's own: settings in a file of a private data folder, which the
// histories use too, and notifications that go nowhere.
struct ContextRig {
    // The order of the members matters. The folder comes first, because the settings path is built
    // from it; the context comes last, so it is destroyed first, while the settings and the
    // notifier it refers to still exist.
    TempDataHome home;
    SettingsFile settings{home.root() / "settings.json"};
    FakeNotifier notifier;
    AppContext context{{.settings = settings, .notifier = notifier, .workThreads = 2}};
};

} // namespace

// The window is not handed to the context, so the switch has to find it among the application's
// widgets.
TEST(AppContext, ShowInDockSwitchesTheMainWindowBetweenTaskbarAndToolWindow) {
    ContextRig rig;
    Prefs& prefs = rig.context.prefs();
    QWidget window;
    window.setObjectName("mainWindow");
    window.show();

    prefs.setShowInDock(false);
    EXPECT_EQ(activationPolicy(), ActivationPolicy::accessory);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
    // Qt hides a widget when its window flags change, so this fails if the switch does not show
    // the window again.
    EXPECT_TRUE(window.isVisible());

    prefs.setShowInDock(true);
    EXPECT_EQ(activationPolicy(), ActivationPolicy::regular);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window.isVisible());

    // A window made later takes the policy in force when it applies it.
    prefs.setShowInDock(false);
    // This window has no object name and takes the policy only through the explicit call.
    QWidget later;
    applyActivationPolicy(later);
    EXPECT_TRUE(later.windowFlags().testFlag(Qt::Tool));
    // The policy is read through a free function, not from the rig, so it is put back to regular
    // for the tests that follow.
    prefs.setShowInDock(true);
}

TEST(AppContext, TheKitsThemeFollowsTheSettingAndTheSettingsFileKeepsIt) {
    ContextRig rig;
    // Only the setting is touched; the theme source has to follow by itself. The file is then read
    // through a second SettingsFile, so the check sees what reached the disk and not a value held
    // in memory.
    rig.context.prefs().setTheme(AppTheme::amber);
    EXPECT_EQ(rig.context.theme().theme(), AppTheme::amber);
    // Every service keeps its settings in the one store it was handed.
    EXPECT_EQ(SettingsFile(rig.home.root() / "settings.json").readString("theme"),
              std::optional<std::string>("amber"));
}

TEST(AppContext, AClickOnAnAlertOpensTheAppsPageWithThatApp) {
    ContextRig rig;
    AppState& state = rig.context.state();
    // Starting on another page makes the switch to the apps page visible.
    state.setSidebar(SidebarItem::cpu);
    rig.context.alerts().handleAction("default", "org.example.Editor");
    EXPECT_EQ(state.sidebar(), SidebarItem::apps);
    EXPECT_EQ(state.selectedApp(), std::optional<std::string>("org.example.Editor"));
}

TEST(AppContext, SettingsAndTheUpdateCheckAreThereFromTheStart) {
    ContextRig rig;
    EXPECT_TRUE(rig.context.commands().settingsAction()->isEnabled());
    EXPECT_TRUE(rig.context.commands().checkForUpdatesAction()->isEnabled());
    EXPECT_TRUE(rig.context.updates().automaticChecks()) << "on by default from the start";
}

// The two results live outside the inner block, so they can be checked after the rig is gone.
TEST(AppContext, GoingWaitsForThePoolsWorkAndThenMakesTheWritesItHolds) {
    std::atomic<bool> ran{false};
    std::atomic<int> written{0};
    {
        ContextRig rig;
        // Destroyed before the rig, as it is declared later, so the work may set it only before
        // the wait below ends.
        std::atomic<bool> started{false};
        // Work that reads through a service while the context goes.
        rig.context.work().start([&, &history = rig.context.appHistory()] {
            started = true;
            for (int i = 0; i < 200; ++i)
                history.load(now() - std::chrono::hours(48));
            ran = true;
        });
        // Queued without waiting, so some may still be pending when the rig is destroyed.
        for (int i = 0; i < 3; ++i)
            rig.context.historyWriter().async([&] { ++written; });
        // Makes sure the work is running before the block ends; otherwise the test could end the
        // context before the work had begun. The 200 loads make it likely to be still busy then.
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_TRUE(ran) << "the work that ran was waited for";
    EXPECT_EQ(written, 3) << "no write handed to the history writer is lost";
}
