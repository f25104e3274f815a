/*
 * Checks that the shared objects act on each other once AppServices::build() has connected them.
 * Each test calls build() first, then works through the shared instances: a preference reaches the
 * window flags or the theme, and an alert's action reaches the sidebar. Those instances outlive a
 * single test, so a value set in one is still there for the next in the same process.
 */
#include "app/AppServices.h"

#include "app/ActivationPolicy.h"
#include "app/AppState.h"
#include "app/MenuCommands.h"
#include "app/updates/UpdateChecker.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/ThemeSource.h"

#include <QAction>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vellicor;

TEST(AppServices, ShowInDockSwitchesTheMainWindowBetweenTaskbarAndToolWindow) {
    AppServices::build();
    Prefs& prefs = Prefs::shared();
    QWidget window;
    window.setObjectName("mainWindow");
    window.show();

    prefs.setShowInDock(false);
    EXPECT_EQ(activationPolicy(), ActivationPolicy::accessory);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
    // Qt hides a widget when its window flags change, so this holds only if the window is shown
    // again after the switch.
    EXPECT_TRUE(window.isVisible());

    prefs.setShowInDock(true);
    EXPECT_EQ(activationPolicy(), ActivationPolicy::regular);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window.isVisible());

    // A window made later takes the policy in force when it applies it.
    prefs.setShowInDock(false);
    QWidget later;
    applyActivationPolicy(later);
    EXPECT_TRUE(later.windowFlags().testFlag(Qt::Tool));
    // Puts the shared preference back to true, so that later tests don't start in the accessory
    // policy.
    prefs.setShowInDock(true);
}

TEST(AppServices, TheKitsThemeFollowsTheSetting) {
    AppServices::build();
    Prefs::shared().setTheme(AppTheme::amber);
    EXPECT_EQ(AppServices::theme().theme(), AppTheme::amber);
    Prefs::shared().setTheme(AppTheme::system);
    EXPECT_EQ(AppServices::theme().theme(), AppTheme::system);
}

TEST(AppServices, AClickOnAnAlertOpensTheAppsPageWithThatApp) {
    AppServices::build();
    AppState& state = AppState::shared();
    // Starts on another page, so that arriving at the apps page can only come from the alert.
    state.setSidebar(SidebarItem::cpu);
    AlertEngine::shared().handleAction("default", "org.example.Editor");
    EXPECT_EQ(state.sidebar(), SidebarItem::apps);
    EXPECT_EQ(state.selectedApp(), std::optional<std::string>("org.example.Editor"));
}

TEST(AppServices, SettingsAndTheUpdateCheckAreThereFromTheStart) {
    AppServices::build();
    EXPECT_TRUE(AppServices::commands().settingsAction()->isEnabled());
    EXPECT_TRUE(AppServices::commands().checkForUpdatesAction()->isEnabled());
    EXPECT_TRUE(UpdateChecker::shared().automaticChecks()) << "on by default from the start";
}
