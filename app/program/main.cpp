// The program `vellicor`: the desktop app. Start-up runs in this order: the settings (which
// also decide whether the main window shows in the taskbar); then, once the event loop runs,
// the app delegate's start-up sequence (the single-instance and install-place checks, alerts,
// sampling, tray items, desktop actions, housekeeping); then the main window. A copy that
// hands over to another at the checks quits before it samples or shows anything.

#include "app/AppContext.h"
#include "app/AppDelegate.h"
#include "app/MenuCommands.h"
#include "app/program/PageServices.h"
#include "app/program/ProgramPages.h"
#include "app/settings/SettingsWindow.h"
#include "model/SharedFolder.h"
#include "platform/BundleIdentity.h"
#include "platform/DBusNotifier.h"
#include "platform/FileSystem.h"
#include "platform/QuitSignals.h"
#include "platform/SettingsFile.h"
#include "sampling/Proc.h"
#include "sampling/history/HistoryStore.h"
#include "ui/kit/BrandMark.h"
#include "ui/kit/Fonts.h"
#include "ui/pages/MainWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace vellicor;

namespace {

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// A rewrite cut off by a kill leaves its temporary file beside the file it was to replace;
// nothing else would ever remove it.
void removeLeftoverTemporaryFiles() {
    const auto shared = sharedFolderURL();
    for (const auto& folder : {shared, shared / "History", shared / "AppHistory",
                               SettingsFile::defaultLocation().parent_path()})
        removeStaleTemporaryFiles(folder);
}

// The brand icon at the sizes desktops draw window icons at. A window hands every size its
// icon offers to the X server when it is made, and the largest drawings (their glow blurred
// at 256 and 512 pixels) would hold the first window back by a tenth of a second.
QIcon windowIcon() {
    const QIcon brand = brandIcon();
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(brand.pixmap(side));
    return icon;
}

// The main window opens at launch. Without a display there is nowhere to show it, and the
// app stays as cheap as a headless sampler.
void openWindowAtLaunch(const MainScene& scene) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    QApplication::setWindowIcon(windowIcon());
    openMainWindow(scene);
}

// The windows go before the services they show: their pages let go of what they observe. A
// window deleted takes the windows it owns (sheets, popups) with it.
void closeWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parentWidget() &&
            (qobject_cast<MainWindow*>(window) || qobject_cast<SettingsWindow*>(window)))
            windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

} // namespace

int main(int argc, char** argv) {
    // With no display (a server, a CI machine, an ssh session) the app still samples and
    // publishes its files, drawing its windows nowhere. An explicit platform choice wins.
    if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fprintf(stderr, "vellicor: no display found; running without windows\n");
    }

    QApplication::setApplicationName(QString::fromUtf8(appName));
    // Window titles name the page; the desktop shows them as "CPU — Vellicor".
    QApplication::setApplicationDisplayName(QString::fromUtf8(appName));
    QApplication::setOrganizationDomain(QStringLiteral("vellicor.dev")); // the identifier's prefix
    QApplication::setOrganizationName(QString::fromUtf8(appName));
    QApplication::setDesktopFileName(QString::fromUtf8(bundleIdentifier));
    QApplication app(argc, argv);
    setUpKit();
    // Closing the last window leaves the app running in the tray.
    app.setQuitOnLastWindowClosed(false);
    // SIGTERM and Ctrl-C leave the event loop like any other quit, so what follows it runs.
    // No window may refuse: the loop ends whatever is open.
    QuitSignals quitSignals([] { QCoreApplication::exit(0); });

    removeLeftoverTemporaryFiles();
    SettingsFile settings(SettingsFile::defaultLocation());
    DBusNotifier notifier(QDBusConnection::sessionBus());
    // The services, made once here and handed down; they go in the reverse order when main
    // ends, after the event loop, and the history writer makes the writes it still holds.
    AppContext context({.settings = settings, .notifier = notifier});
    PageServices pages(context);
    const MainScene scene{
        .env = context.pageEnvironment(),
        .makers = programPageMakers(pages, context.history(), context.appHistory()),
        .commands = &context.commands(),
        .colorScheme = &context.colorScheme(),
    };

    AppDelegate& delegate = context.delegate();
    delegate.applicationWillFinishLaunching();
    // The sequence runs from the event loop, so a copy that hands over can leave it at once.
    QTimer::singleShot(0, &delegate, [&delegate, &scene] {
        if (delegate.applicationDidFinishLaunching()) openWindowAtLaunch(scene);
    });

    const int status = app.exec();
    // A tool run of a minute (a Homebrew listing) ends now rather than at its time-out: the
    // work pool waits for it before the services go.
    Proc::machineTools().stopRunning();
    closeWindows();
    return status;
}
