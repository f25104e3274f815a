#include "ui/pages/MainWindow.h"

#include "app/ActivationPolicy.h"
#include "app/AppState.h"
#include "app/ColorSchemeFollower.h"
#include "app/MenuCommands.h"
#include "app/WindowOpener.h"
#include "ui/pages/ContentView.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <optional>

namespace vellicor {

namespace {

// The size of the main window when it last closed in this run: one closed and opened again
// (from the tray, a shortcut, an alert) comes back as the user left it.
std::optional<QSize> closedSize;

} // namespace

MainWindow::MainWindow(const MainScene& scene, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("main"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (scene.colorScheme) scene.colorScheme->follow(*this);
    if (scene.commands) scene.commands->fill(*menuBar(), *this);

    content_ = new ContentView(scene.env, scene.makers,
                               scene.commands ? scene.commands->settingsAction() : nullptr, this);
    content_->setMinimumSize(minimumContentSize);
    setCentralWidget(content_);
    // Behind the content: records how to open this window again each time it shows.
    auto* opener = new WindowOpener(
        scene.env.app, [scene] { openMainWindow(scene); }, content_);
    opener->lower();

    setWindowTitle(content_->title());
    connect(content_, &ContentView::titleChanged, this, &QWidget::setWindowTitle);

    const int bar = scene.commands ? menuBar()->sizeHint().height() : 0;
    resize(closedSize.value_or(QSize(firstContentSize.width(), firstContentSize.height() + bar)));
    applyActivationPolicy(*this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The normal size, not a maximised or full-screen one, which the desktop gives back by
    // itself.
    closedSize = isMaximized() || isFullScreen() ? normalGeometry().size() : size();
    QMainWindow::closeEvent(event);
}

MainWindow* openMainWindow(const MainScene& scene) {
    for (QWidget* w : AppState::mainWindows()) {
        auto* window = qobject_cast<MainWindow*>(w);
        if (!window || !window->isVisible()) continue;
        scene.env.app.bringMainWindowToFront();
        return window;
    }
    auto* window = new MainWindow(scene);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace vellicor
