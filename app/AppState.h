#pragma once

// The navigation state that the windows, the tray popups and the alert handling share: the
// page shown, the selected app, the process being inspected, the first-run sheet, and how to
// bring the main window forward from code that is not a view. Main thread only; each
// observed property has one change signal, emitted only when its value really changes.

#include "app/SidebarItem.h"

#include <QList>
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vellicor {

class AppState : public QObject {
    Q_OBJECT
public:
    AppState() = default;

    SidebarItem sidebar() const { return sidebar_; }
    void setSidebar(SidebarItem item);

    // The id of the app highlighted in the apps table (an `AppUsage::id`).
    const std::optional<std::string>& selectedApp() const { return selectedApp_; }
    void setSelectedApp(std::optional<std::string> appId);

    // The process whose inspector is open; present opens it.
    std::optional<std::int32_t> inspecting() const { return inspecting_; }
    void setInspecting(std::optional<std::int32_t> pid);

    // True while the first-run sheet is to be shown.
    bool showOnboarding() const { return showOnboarding_; }
    void setShowOnboarding(bool show);

    // How to open the main window when none exists; recorded by the main window each time it
    // appears, replacing the one before. Not observed.
    const std::function<void()>& openMainWindow() const { return openMainWindow_; }
    void setOpenMainWindow(std::function<void()> action) { openMainWindow_ = std::move(action); }

    // Selects the page and, when an app id is given, that app; then brings the main window
    // forward. Without an app id the selection stays as it was.
    void show(SidebarItem item, std::optional<std::string> appId = std::nullopt);

    // Raises and activates the first main window that is on screen (a minimised one is
    // restored); when there is none, calls the recorded window-opening action (nothing happens
    // when none was recorded). A hidden main window does not count: a closed window is hidden
    // until it is deleted, and showing it again would bring back a window on its way out.
    void bringMainWindowToFront();

    // The app's main windows: top-level widgets whose object name begins with "main", in the
    // order the application lists them, hidden ones included.
    static QList<QWidget*> mainWindows();

signals:
    void sidebarChanged();
    void selectedAppChanged();
    void inspectingChanged();
    void showOnboardingChanged();

private:
    SidebarItem sidebar_ = SidebarItem::overview;
    std::optional<std::string> selectedApp_;
    std::optional<std::int32_t> inspecting_;
    bool showOnboarding_ = false;
    std::function<void()> openMainWindow_;
};

} // namespace vellicor
