#pragma once

// An invisible widget behind the main window's content that, each time the window comes on
// screen, records in the navigation state how to open the main window again, replacing what
// was recorded before. Code that is not a view (alerts, the tray popups, the menu commands)
// can then bring the main window back after the user closed it. Until a main window has been
// shown once there is nothing recorded.

#include <QWidget>
#include <functional>

namespace vellicor {

class AppState;

class WindowOpener : public QWidget {
    Q_OBJECT
public:
    // `openWindow` opens (or brings forward) the main window.
    WindowOpener(AppState& state, std::function<void()> openWindow, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppState& state_;
    std::function<void()> openWindow_;
};

} // namespace vellicor
