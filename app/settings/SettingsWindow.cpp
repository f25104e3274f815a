/*
 * Holds the settings view in a top-level window, colours and titles it, and decides where it first
 * opens. openSettingsWindow keeps at most one such window, places a new one with
 * settingsWindowPlace and brings it to the front. While open, the window takes its palette from
 * the scheme follower and its title from the current tab, and has the view reread its state on
 * each activation.
 */
#include "app/settings/SettingsWindow.h"

#include "app/AppState.h"
#include "app/ColorSchemeFollower.h"
#include "app/settings/SettingsView.h"
#include "sampling/settings/Prefs.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vellicor {

SettingsWindow::SettingsWindow(const SettingsEnvironment& env, ColorSchemeFollower* scheme,
                               QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SettingsView(env, this);
    layout->addWidget(view_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (scheme) {
        // The lambda below keeps this reference, so the preferences must outlive the window.
        Prefs& prefs = env.prefs;
        auto recolour = [this, scheme, &prefs] {
            setPalette(ColorSchemeFollower::tinted(scheme->desktopAppearance(), prefs.theme()));
        };
        // Called once by hand, since the signal reports only later changes.
        recolour();
        connect(scheme, &ColorSchemeFollower::changed, this, recolour);
    }

    auto title = [this] { setWindowTitle(view_->tabs()->tabText(view_->tabs()->currentIndex())); };
    title();
    connect(view_->tabs(), &QTabWidget::currentChanged, this, title);
    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

bool SettingsWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) view_->reread();
    return QWidget::event(event);
}

QPoint settingsWindowPlace(QSize size, std::optional<QRect> over, QRect screen) {
    // Over the main window, as a desktop places a dialog over its parent, else in the middle
    // of the screen; never past the screen's edges when it fits on it.
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(over ? over->center() : screen.center());
    // QRect's right() is left + width − 1, hence the + 1: on a screen from 0 to 1919, a window 560
    // wide starts at 1360 at most. The outer max has the last word, so a window wider than the
    // screen keeps its left edge on it.
    frame.moveLeft(
        std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - size.width())));
    frame.moveTop(
        std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - size.height())));
    return frame.topLeft();
}

SettingsWindow* openSettingsWindow(const SettingsEnvironment& env, ColorSchemeFollower* scheme) {
    // Turns null by itself when closing deletes the window, so the next call makes a new one.
    static QPointer<SettingsWindow> window;
    if (!window) {
        window = new SettingsWindow(env, scheme);
        // Placed once, as it first opens: afterwards it stays where the user puts it.
        std::optional<QRect> over;
        QScreen* screen = QGuiApplication::primaryScreen();
        // The first main window that is visible and not minimized decides both the place and the
        // screen; without one, the primary screen stands.
        for (QWidget* w : AppState::mainWindows())
            if (w->isVisible() && !w->isMinimized()) {
                over = w->frameGeometry();
                screen = w->screen();
                break;
            }
        // Placing needs the final size, and the window has not been shown yet, so the layout is
        // settled first.
        window->adjustSize();
        if (screen)
            window->move(settingsWindowPlace(window->size(), over, screen->availableGeometry()));
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace vellicor
