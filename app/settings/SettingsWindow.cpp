#include "app/settings/SettingsWindow.h"

#include "app/ColorSchemeFollower.h"
#include "app/settings/SettingsView.h"
#include "sampling/settings/Prefs.h"

#include <QEvent>
#include <QPointer>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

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
        Prefs& prefs = env.prefs;
        auto recolour = [this, scheme, &prefs] {
            setPalette(ColorSchemeFollower::tinted(scheme->desktopAppearance(), prefs.theme()));
        };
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

SettingsWindow* openSettingsWindow(const SettingsEnvironment& env, ColorSchemeFollower* scheme) {
    static QPointer<SettingsWindow> window;
    if (!window) window = new SettingsWindow(env, scheme);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace vellicor
