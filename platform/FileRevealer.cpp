/*
 * Shows a file in the desktop's file manager by asking it over the session bus to select the file,
 * and opens the containing folder instead when there is no bus or the call fails.
 */
#include "platform/FileRevealer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace vellicor {

namespace {

void openParent(const QString& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

} // namespace

void DesktopFileRevealer::reveal(const std::filesystem::path& path) {
    const QString file = QFile::decodeName(path.c_str());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openParent(file);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    // ShowItems takes URIs rather than paths, so characters such as spaces must be
    // percent-encoded.
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    // Asynchronous, so a file manager that is slow to start never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // The watcher has no parent and deletes itself here. An overrun of the 5000 ms limit counts as
    // an error too, so the folder opens then as well.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, file] {
        if (watcher->isError()) openParent(file);
        watcher->deleteLater();
    });
}

} // namespace vellicor
