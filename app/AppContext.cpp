#include "app/AppContext.h"

#include "app/ActivationPolicy.h"
#include "app/AppDelegate.h"
#include "app/AppState.h"
#include "app/ColorSchemeFollower.h"
#include "app/CommandLineTool.h"
#include "app/LaunchAtLogin.h"
#include "app/McpClientConfig.h"
#include "app/MenuCommands.h"
#include "app/PageEnvironment.h"
#include "app/StatusBar.h"
#include "app/settings/SettingsEnvironment.h"
#include "app/settings/SettingsWindow.h"
#include "app/tray/PanelTrayHost.h"
#include "app/tray/SystemTrayHost.h"
#include "app/updates/UpdateChecker.h"
#include "model/SharedFolder.h"
#include "platform/AppBundle.h"
#include "platform/DBusDesktopActions.h"
#include "platform/LinuxBundleInstaller.h"
#include "platform/LinuxProcessSignals.h"
#include "platform/LinuxSocketTable.h"
#include "platform/LocalInstanceChannel.h"
#include "platform/PortalAppearance.h"
#include "platform/QtHttpClient.h"
#include "platform/SystemLog.h"
#include "sampling/Monitor.h"
#include "sampling/SamplerEngine.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/probes/NetTop.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/ThemeSource.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QObject>

namespace vellicor {

AppContext::AppContext(Parts parts)
    : settings_(parts.settings), notifier_(parts.notifier), work_(parts.workThreads),
      historyWriter_("vellicor-hist", 15) {
    prefs_ = std::make_unique<Prefs>(settings_);
    history_ = std::make_unique<HistoryStore>(
        historyFolderURL, [] { return now(); }, historyWriter_);
    appHistory_ = std::make_unique<AppHistoryStore>(
        [] { return sharedFolderURL() / "AppHistory"; }, [] { return now(); },
        [this] { return prefs_->interval(); }, historyWriter_, &work_);
    alerts_ = std::make_unique<AlertEngine>(
        *prefs_, settings_, notifier_,
        AlertEngine::Actions{
            .app = [this](const std::string& id) { return monitor_->app(id); },
            .quit = [this](const AppUsage& app, bool force) { monitor_->quit(app, force); },
        },
        [] { return now(); });
    // One socket table for the traffic and the ports, so a socket's process is looked for once.
    auto sockets = std::make_shared<LinuxSocketTable>();
    monitor_ = std::make_unique<Monitor>(Monitor::Parts{
        .engine = std::make_unique<SamplerEngine>(),
        .netTop = std::make_unique<NetTop>(sockets),
        .listeningSockets = sockets,
        .processSignals = std::make_unique<LinuxProcessSignals>(),
        .prefs = prefs_.get(),
        .history = history_.get(),
        .appHistory = appHistory_.get(),
        .alerts = alerts_.get(),
    });
    state_ = std::make_unique<AppState>();
    theme_ = std::make_unique<ThemeSource>(prefs_->theme());
    desktopAppearance_ = std::make_unique<PortalAppearance>(QDBusConnection::sessionBus());
    colorScheme_ = std::make_unique<ColorSchemeFollower>(*theme_, *desktopAppearance_);
    commands_ = std::make_unique<MenuCommands>(*state_, *monitor_);
    // Made now, so that "autoCheckUpdates" reads on from the start.
    http_ = std::make_unique<QtHttpClient>();
    updates_ = std::make_unique<UpdateChecker>(UpdateChecker::standardParts(settings_, *http_));

    // On a display, the panel's host (and a later one's); without one, Qt's tray icons, which
    // then are never made.
    PanelTrayHost* panel = nullptr;
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        auto made = std::make_unique<PanelTrayHost>();
        panel = made.get();
        trayHost_ = std::move(made);
    } else {
        trayHost_ = std::make_unique<SystemTrayHost>();
    }
    // The desktop's scheme is asked of the session bus only where icons are drawn.
    statusBar_ = std::make_unique<StatusBar>(
        StatusBar::Environment{.monitor = *monitor_,
                               .prefs = *prefs_,
                               .app = *state_,
                               .theme = *theme_,
                               .host = *trayHost_,
                               .scheme = trayHost_->canShowIcons() ? colorScheme_.get() : nullptr,
                               .settings = commands_->settingsAction(),
                               .checkForUpdates = commands_->checkForUpdatesAction()});
    if (panel)
        QObject::connect(panel, &PanelTrayHost::switched, statusBar_.get(), &StatusBar::remake);

    settingsEnvironment_ = std::make_unique<SettingsEnvironment>(SettingsEnvironment{
        .prefs = *prefs_,
        .history = *history_,
        .appHistory = *appHistory_,
        .alerts = *alerts_,
        .updates = *updates_,
        .loginItem = standardLoginItem(),
        .log = standardSystemLog(),
        .commandLink = {.isInstalled = [] { return isCommandLineToolInstalled(); },
                        .install = [] { return installCommandLineTool(); }},
        .mcp = {.addCommandLine = [] { return mcpAddCommandLine(); },
                .json = [] { return mcpServersJSONSnippet(); },
                .toml = [] { return mcpServersTOMLSnippet(); }},
    });

    const AppBundle& bundle = mainBundle();
    auto instance = std::make_unique<LocalInstanceChannel>(LocalInstanceChannel::standardFolder(),
                                                           bundle.program);
    // A copy that quits leaves no socket behind for the next one to find.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance.get(),
                     [channel = instance.get()] { channel->close(); });
    instance_ = std::move(instance);
    actions_ = std::make_unique<DBusDesktopActions>(QDBusConnection::sessionBus());
    installer_ = std::make_unique<LinuxBundleInstaller>();
    delegate_ = std::make_unique<AppDelegate>(AppDelegate::Parts{
        .prefs = *prefs_,
        .monitor = *monitor_,
        .state = *state_,
        .statusBar = *statusBar_,
        .alerts = *alerts_,
        .history = history_.get(),
        .appHistory = appHistory_.get(),
        .updates = updates_.get(),
        .notifier = notifier_,
        .instance = *instance_,
        .actions = *actions_,
        .installer = *installer_,
        .bundle = bundle,
        .home = homeFolder(),
        // Like SIGTERM: the event loop ends and what follows it runs.
        .quit = [] { QCoreApplication::exit(0); },
    });

    commands_->setCheckForUpdates([this] { updates_->check(true); });
    commands_->setOpenSettings(
        [this] { openSettingsWindow(*settingsEnvironment_, colorScheme_.get()); });

    // Every assignment of a setting sets off its effect, in the setter, after the save.
    prefs_->setEffects({
        .scheduleTimer = [this] { monitor_->scheduleTimer(); },
        .rebuildMenuBar = [this] { statusBar_->rebuild(); },
        .refreshMenuBar = [this] { statusBar_->refresh(); },
        .setDocked =
            [](bool docked) {
                setActivationPolicy(docked ? ActivationPolicy::regular
                                           : ActivationPolicy::accessory);
            },
    });
    QObject::connect(prefs_.get(), &Prefs::themeChanged, theme_.get(),
                     [this] { theme_->setTheme(prefs_->theme()); });

    // A click on an alert opens the apps page with that app selected.
    alerts_->setShowApp([this](const std::string& id) { state_->show(SidebarItem::apps, id); });

    // The tray items redraw as the last step of every published sample.
    QObject::connect(monitor_.get(), &Monitor::published, statusBar_.get(), &StatusBar::refresh);
}

AppContext::~AppContext() {
    // The work that could still touch a service stops first: the pool's work not started is
    // dropped and the work that runs is waited for.
    work_.finish();
    // Nothing a setting sets off may reach a service that is going.
    prefs_->setEffects({});
    alerts_->setShowApp({});
    // Then the services go in the reverse order of their making (their members' order): the
    // start-up sequence and the tray items before the services they show; the Monitor waits
    // for its sample and its five-second step, which write through the histories.
    // The history writer, going with the object, makes the writes it still holds: no minute
    // already closed is lost and no file is left half written.
}

PageEnvironment AppContext::pageEnvironment() {
    return {*monitor_, *state_, *prefs_, *theme_, work_};
}

} // namespace vellicor
