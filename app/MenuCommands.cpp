/*
 * Builds one set of actions up front and lends the same ones to each menu bar that is filled, so
 * enabling or disabling an action shows in all of them. Close Window and Minimize are made anew
 * for each bar, because they act on that bar's window. Page and refresh commands go to AppState
 * and Monitor, which are held by reference and must outlive this object; settings and the update
 * check call functions handed in later.
 */
#include "app/MenuCommands.h"

#include "app/AppState.h"
#include "sampling/Monitor.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace vellicor {

// Apply it once per text: "A & B" becomes "A && B", and a second pass would make that "A &&&& B",
// which shows two ampersands.
QString menuText(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

MenuCommands::MenuCommands(AppState& state, Monitor& monitor, QObject* parent)
    : QObject(parent), state_(state), monitor_(monitor) {
    checkForUpdates_ = new QAction(QStringLiteral("Check for Updates…"), this);
    checkForUpdates_->setMenuRole(QAction::ApplicationSpecificRole);
    checkForUpdates_->setEnabled(false);
    // The function is looked up when the action fires, so setting another one later needs no new
    // connection.
    connect(checkForUpdates_, &QAction::triggered, this, [this] {
        if (checkForUpdatesNow_) checkForUpdatesNow_();
    });

    settings_ = new QAction(QStringLiteral("Settings…"), this);
    settings_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings_->setMenuRole(QAction::PreferencesRole);
    settings_->setEnabled(false);
    connect(settings_, &QAction::triggered, this, [this] {
        if (openSettings_) openSettings_();
    });

    quit_ = new QAction(QStringLiteral("Quit Vellicor"), this);
    quit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit_->setMenuRole(QAction::QuitRole);
    // Queued, so that quitting starts from the event loop, after the menu or shortcut handling
    // that triggered it has returned.
    connect(quit_, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    refresh_ = new QAction(QStringLiteral("Refresh Now"), this);
    refresh_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(refresh_, &QAction::triggered, this, &MenuCommands::refreshNow);

    diagnose_ = new QAction(menuText(QStringLiteral("Why Is My Computer Slow?")), this);
    diagnose_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    connect(diagnose_, &QAction::triggered, this, [this] { state_.show(SidebarItem::diagnose); });

    cleanup_ = new QAction(menuText(QStringLiteral("Dev Cleanup")), this);
    cleanup_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    connect(cleanup_, &QAction::triggered, this, [this] { state_.show(SidebarItem::cleanup); });

    // The first nine pages in page order, on the digits 1 to 9. They only change the page:
    // nothing is raised or opened.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // The size of pages_ sets the count, so allSidebarItems must hold at least nine entries,
        // and reordering it moves the shortcuts.
        const SidebarItem item = allSidebarItems[i];
        auto* action = new QAction(menuText(title(item)), this);
        // The digit key codes are consecutive: index 0 gives Ctrl+1 and index 8 gives Ctrl+9.
        action->setShortcut(QKeySequence(Qt::CTRL | (Qt::Key_1 + int(i))));
        connect(action, &QAction::triggered, this, [this, item] { state_.setSidebar(item); });
        pages_[i] = action;
    }
}

void MenuCommands::setOpenSettings(std::function<void()> open) {
    openSettings_ = std::move(open);
    // An empty function disables the command again.
    settings_->setEnabled(bool(openSettings_));
}

void MenuCommands::setCheckForUpdates(std::function<void()> check) {
    checkForUpdatesNow_ = std::move(check);
    checkForUpdates_->setEnabled(bool(checkForUpdatesNow_));
}

void MenuCommands::refreshNow() {
    monitor_.tick(); // dropped while a sample is in flight
}

void MenuCommands::fill(QMenuBar& bar, QWidget& window) {
    QMenu* app = bar.addMenu(QStringLiteral("Vellicor"));
    app->addAction(checkForUpdates_);
    app->addSeparator();
    app->addAction(settings_);
    app->addSeparator();
    app->addAction(quit_);

    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    file->addAction(refresh_);
    file->addAction(diagnose_);
    file->addAction(cleanup_);
    file->addSeparator();
    QAction* close = file->addAction(QStringLiteral("Close Window"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // Queued like quitting, so the window is not closed while its own menu is still handling the
    // click. With the window as receiver, the connection ends when it is destroyed.
    connect(close, &QAction::triggered, &window, &QWidget::close, Qt::QueuedConnection);

    QMenu* view = bar.addMenu(QStringLiteral("&View"));
    for (QAction* page : pages_)
        view->addAction(page);

    QMenu* windows = bar.addMenu(QStringLiteral("&Window"));
    QAction* minimize = windows->addAction(QStringLiteral("Minimize"));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(minimize, &QAction::triggered, &window, &QWidget::showMinimized);
    windows->addSeparator();
    QAction* main = windows->addAction(QStringLiteral("Vellicor"));
    connect(main, &QAction::triggered, this, [this] { state_.bringMainWindowToFront(); });

    // The shared actions' shortcuts work in this window too.
    window.addActions({settings_, quit_, refresh_, diagnose_, cleanup_});
    // The page digits need the same step; checkForUpdates_ is left out, as it has no shortcut.
    for (QAction* page : pages_)
        window.addAction(page);
}

} // namespace vellicor
