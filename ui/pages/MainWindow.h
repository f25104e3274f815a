#pragma once

// The main window: one at most, object name "main", titled with the page it shows (the
// desktop adds "Vellicor"), carrying the app's menus in its own menu bar, with `ContentView`
// as its content at least 980 × 620 points and first 1220 × 820; opened again in the same run,
// it takes the size it had when it last closed (a new launch starts at the first size again).
// Its colours follow the theme
// (light or dark, tinted with the theme's accent). Closing it deletes it; the app goes on,
// and the window comes back through the navigation state, which the window's opener keeps
// able to open it again.

#include "ui/pages/PageMakers.h"

#include <QMainWindow>
#include <QSize>

namespace vellicor {

class ColorSchemeFollower;
class ContentView;
class MenuCommands;

// What the main window is made of; everything it names outlives every window.
struct MainScene {
    PageEnvironment env;
    PageMakers makers = defaultPageMakers();
    MenuCommands* commands = nullptr;           // none: no menu bar
    ColorSchemeFollower* colorScheme = nullptr; // none: the application's palette
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const MainScene& scene, QWidget* parent = nullptr);

    ContentView* content() const { return content_; }

    static constexpr QSize minimumContentSize{980, 620};
    static constexpr QSize firstContentSize{1220, 820};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ContentView* content_;
};

// Brings the main window forward when one is on screen; otherwise makes one, on the page the
// navigation state names, and shows it. Returns the window.
MainWindow* openMainWindow(const MainScene& scene);

} // namespace vellicor
