#pragma once

// The app's services, made once by the program and handed down: each page, window and tray
// item receives the few it uses. The context makes them in the order they depend on each
// other (the work pool and the history writer; the settings; the histories, the alert engine
// and the Monitor; then the shell's own: navigation, theme, menu commands, updates, tray items
// and the start-up sequence) and wires what the sampling core publishes to the shell (the
// Monitor's `published`, the settings' effects, the alert engine's `showApp`).
//
// Going, it stops the work that could still touch a service before any service goes: the
// pool's work not started is dropped and what runs is waited for, the Monitor's timers and
// queues stop with it, and the history writer finishes the writes it holds last. Then the
// services go in the reverse order of their making. Main thread only.

#include "sampling/SerialQueue.h"
#include "sampling/WorkPool.h"

#include <memory>

namespace vellicor {

class AlertEngine;
class AppDelegate;
class AppHistoryStore;
class AppState;
class BundleInstaller;
class ColorSchemeFollower;
class DesktopActions;
class HistoryStore;
class HttpClient;
class InstanceChannel;
class MenuCommands;
class Monitor;
class Notifier;
class Prefs;
class SettingsStore;
class StatusBar;
class ThemeSource;
class TrayHost;
class UpdateChecker;
struct PageEnvironment;
struct SettingsEnvironment;
class DesktopAppearance;

class AppContext {
public:
    // What the context is made over. The program hands in this machine's: the settings file,
    // the desktop's notifications; a test hands in a settings store of its own and a fake.
    struct Parts {
        SettingsStore& settings;
        Notifier& notifier;
        int workThreads = WorkPool::standardSize();
    };

    explicit AppContext(Parts parts);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    WorkPool& work() { return work_; }
    SerialQueue& historyWriter() { return historyWriter_; }
    SettingsStore& settings() { return settings_; }
    Prefs& prefs() { return *prefs_; }
    HistoryStore& history() { return *history_; }
    AppHistoryStore& appHistory() { return *appHistory_; }
    AlertEngine& alerts() { return *alerts_; }
    Monitor& monitor() { return *monitor_; }
    AppState& state() { return *state_; }
    // The theme the kit draws with, kept in step with the "theme" setting.
    ThemeSource& theme() { return *theme_; }
    // The main window's light or dark scheme and tint, from the theme and the desktop's
    // preference (asked of the desktop portal on the session bus, on first use).
    ColorSchemeFollower& colorScheme() { return *colorScheme_; }
    // The menu commands every window's menu bar shows.
    MenuCommands& commands() { return *commands_; }
    UpdateChecker& updates() { return *updates_; }
    StatusBar& statusBar() { return *statusBar_; }
    // What the settings window works with.
    const SettingsEnvironment& settingsEnvironment() const { return *settingsEnvironment_; }
    // What every page is made with.
    PageEnvironment pageEnvironment();
    // The start-up sequence and the app's answers to the desktop, over these services, this
    // machine's single-instance line, the session bus and the user's install place.
    AppDelegate& delegate() { return *delegate_; }

private:
    SettingsStore& settings_;
    Notifier& notifier_;
    WorkPool work_;
    SerialQueue historyWriter_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<HistoryStore> history_;
    std::unique_ptr<AppHistoryStore> appHistory_;
    std::unique_ptr<AlertEngine> alerts_;
    std::unique_ptr<Monitor> monitor_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<ThemeSource> theme_;
    std::unique_ptr<DesktopAppearance> desktopAppearance_;
    std::unique_ptr<ColorSchemeFollower> colorScheme_;
    std::unique_ptr<MenuCommands> commands_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<UpdateChecker> updates_;
    std::unique_ptr<TrayHost> trayHost_;
    std::unique_ptr<StatusBar> statusBar_;
    std::unique_ptr<SettingsEnvironment> settingsEnvironment_;
    std::unique_ptr<InstanceChannel> instance_;
    std::unique_ptr<DesktopActions> actions_;
    std::unique_ptr<BundleInstaller> installer_;
    std::unique_ptr<AppDelegate> delegate_;
};

} // namespace vellicor
