/*
 * Makes the shell's objects on first use, as function-local statics, and connects them to the
 * shared services. Those made with new are never deleted, so callbacks that refer to them stay
 * valid through exit. build() ties settings, samples, alerts and menu commands to their effects;
 * it has to run before the start-up sequence starts sampling, or the first samples redraw no tray
 * items. The colour scheme, the settings environment and the delegate are left out of build() and
 * wait for their first caller.
 */
#include "app/AppServices.h"

#include "app/ActivationPolicy.h"
#include "app/AppDelegate.h"
#include "app/AppState.h"
#include "app/ColorSchemeFollower.h"
#include "app/CommandLineTool.h"
#include "app/LaunchAtLogin.h"
#include "app/McpClientConfig.h"
#include "app/MenuCommands.h"
#include "app/StatusBar.h"
#include "app/settings/SettingsEnvironment.h"
#include "app/settings/SettingsWindow.h"
#include "app/updates/UpdateChecker.h"
#include "platform/DBusDesktopActions.h"
#include "platform/LinuxBundleInstaller.h"
#include "platform/LocalInstanceChannel.h"
#include "platform/PortalAppearance.h"
#include "platform/SystemLog.h"
#include "sampling/Monitor.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/ThemeSource.h"

#include <QCoreApplication>
#include <QObject>

namespace vellicor {

ThemeSource& AppServices::theme() {
    // Never destroyed, like the services it follows.
    static ThemeSource* source = new ThemeSource(Prefs::shared().theme());
    return *source;
}

MenuCommands& AppServices::commands() {
    static MenuCommands* commands = new MenuCommands(AppState::shared(), Monitor::shared());
    return *commands;
}

ColorSchemeFollower& AppServices::colorScheme() {
    // Made before the follower, which is built over it; theme() makes the theme source here if
    // nothing has yet.
    static PortalAppearance* desktop = new PortalAppearance(QDBusConnection::sessionBus());
    static ColorSchemeFollower* follower = new ColorSchemeFollower(theme(), *desktop);
    return *follower;
}

const SettingsEnvironment& AppServices::settings() {
    // Built once over the shared services, so later calls return the same object. The command-link
    // and MCP entries are functions, so their answers are worked out at each call rather than
    // frozen here.
    static const SettingsEnvironment environment{
        .prefs = Prefs::shared(),
        .history = HistoryStore::shared(),
        .appHistory = AppHistoryStore::shared(),
        .alerts = AlertEngine::shared(),
        .updates = UpdateChecker::shared(),
        .loginItem = standardLoginItem(),
        .log = standardSystemLog(),
        .commandLink = {.isInstalled = [] { return isCommandLineToolInstalled(); },
                        .install = [] { return installCommandLineTool(); }},
        .mcp = {.addCommandLine = [] { return mcpAddCommandLine(); },
                .json = [] { return mcpServersJSONSnippet(); },
                .toml = [] { return mcpServersTOMLSnippet(); }},
    };
    return environment;
}

AppDelegate& AppServices::delegate() {
    // The lambda runs once, on the first call, and makes the helpers the delegate refers to. The
    // application object must exist by then: with a null qApp the aboutToQuit connection is not
    // made and quitting does not close the channel.
    static AppDelegate* delegate = [] {
        const AppBundle& bundle = mainBundle();
        auto* instance =
            new LocalInstanceChannel(LocalInstanceChannel::standardFolder(), bundle.program);
        // A copy that quits leaves no socket behind for the next one to find.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance,
                         [instance] { instance->close(); });
        auto* actions = new DBusDesktopActions(QDBusConnection::sessionBus());
        auto* installer = new LinuxBundleInstaller;
        return new AppDelegate({
            .prefs = Prefs::shared(),
            .monitor = Monitor::shared(),
            .state = AppState::shared(),
            .statusBar = StatusBar::shared(),
            .alerts = AlertEngine::shared(),
            .history = &HistoryStore::shared(),
            .appHistory = &AppHistoryStore::shared(),
            .updates = &UpdateChecker::shared(),
            .notifier = standardNotifier(),
            .instance = *instance,
            .actions = *actions,
            .installer = *installer,
            .bundle = bundle,
            .home = homeFolder(),
            // Like SIGTERM: the event loop ends and what follows it runs.
            .quit = [] { QCoreApplication::exit(0); },
        });
    }();
    return *delegate;
}

void AppServices::build() {
    static bool built = false;
    // A second pass would connect published and themeChanged again, and each sample would then
    // refresh the tray items twice.
    if (built) return;
    built = true;

    Prefs& prefs = Prefs::shared();
    // Called for their making alone: the histories come after the settings and before the alert
    // engine and the Monitor.
    HistoryStore::shared();
    AppHistoryStore::shared();
    AlertEngine& alerts = AlertEngine::shared();
    Monitor& monitor = Monitor::shared();
    AppState& state = AppState::shared();
    StatusBar& bar = StatusBar::shared();
    ThemeSource& source = theme();
    // Made now, so that "autoCheckUpdates" reads on from the start.
    UpdateChecker& updates = UpdateChecker::shared();
    MenuCommands& menu = commands();
    menu.setCheckForUpdates([&updates] { updates.check(true); });
    // settings() and colorScheme() are called when the window is opened, so build() itself makes
    // neither.
    menu.setOpenSettings([] { openSettingsWindow(settings(), &colorScheme()); });

    // Every assignment of a setting sets off its effect, in the setter, after the save.
    prefs.setEffects({
        .scheduleTimer = [&monitor] { monitor.scheduleTimer(); },
        .rebuildMenuBar = [&bar] { bar.rebuild(); },
        .refreshMenuBar = [&bar] { bar.refresh(); },
        .setDocked =
            [](bool docked) {
                // Follows later assignments; the value at launch is applied by
                // AppDelegate::applicationWillFinishLaunching.
                setActivationPolicy(docked ? ActivationPolicy::regular
                                           : ActivationPolicy::accessory);
            },
    });
    // The new value is read back from the settings. The starting one went in when theme() made the
    // source, so no signal is needed for it.
    QObject::connect(&prefs, &Prefs::themeChanged, &source,
                     [&prefs, &source] { source.setTheme(prefs.theme()); });

    // A click on an alert opens the apps page with that app selected.
    alerts.setShowApp([&state](const std::string& id) { state.show(SidebarItem::apps, id); });

    // The tray items redraw as the last step of every published sample.
    QObject::connect(&monitor, &Monitor::published, &bar, &StatusBar::refresh);
}

} // namespace vellicor
