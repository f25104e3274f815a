#pragma once

// The app's menu commands, put into the menu bar of the window that shows them (the main
// window carries its menus itself): "Vellicor" (Check for Updates…, Settings…, Quit), File (Refresh
// Now, Why Is My Mac Slow?, Dev Cleanup, Close Window), View (the first nine pages on Ctrl+1 …
// Ctrl+9) and Window (Minimize, the main window). The app-wide commands are one set of actions
// shared by every menu bar, so a shortcut works in whichever window is active. Main thread only.

#include "app/SidebarItem.h"

#include <QObject>
#include <array>
#include <functional>

class QAction;
class QMenuBar;
class QWidget;

namespace vellicor {

class AppState;
class Monitor;

class MenuCommands : public QObject {
    Q_OBJECT
public:
    MenuCommands(AppState& state, Monitor& monitor, QObject* parent = nullptr);

    // Adds the menus to `bar`, the menu bar of `window`.
    void fill(QMenuBar& bar, QWidget& window);

    // What "Settings…" opens. Until the settings window exists there is nothing to open, and
    // the command (with the rail's link, which follows it) is disabled.
    void setOpenSettings(std::function<void()> open);

    // What "Check for Updates…" runs; until it is set, the command is disabled.
    void setCheckForUpdates(std::function<void()> check);

    // One sample now, unless one is in flight (then nothing happens).
    void refreshNow();

    QAction* checkForUpdatesAction() const { return checkForUpdates_; }
    QAction* settingsAction() const { return settings_; }
    QAction* refreshAction() const { return refresh_; }
    QAction* diagnoseAction() const { return diagnose_; }
    QAction* cleanupAction() const { return cleanup_; }
    QAction* quitAction() const { return quit_; }
    // The View menu's items: the first nine pages in page order.
    const std::array<QAction*, 9>& pageActions() const { return pages_; }

private:
    AppState& state_;
    Monitor& monitor_;
    std::function<void()> openSettings_;
    std::function<void()> checkForUpdatesNow_;
    QAction* checkForUpdates_;
    QAction* settings_;
    QAction* quit_;
    QAction* refresh_;
    QAction* diagnose_;
    QAction* cleanup_;
    std::array<QAction*, 9> pages_{};
};

// A text as a menu item shows it: "&" doubled, so that "Battery & Power" is not read as a
// keyboard accelerator on "P".
QString menuText(const QString& text);

} // namespace vellicor
