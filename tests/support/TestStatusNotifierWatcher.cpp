/*
 * Plays the registry side of the status notifier protocol on a named bus connection of its own, so
 * that it can share a process with other users of the session bus. A registration adds a bus name
 * to items_ and has gone_ watch it; when that name leaves the bus, both drop it and the
 * unregistered signal goes out. Clients reach it by name only after start succeeds, and stop
 * empties both lists so that start can run again.
 */
#include "support/TestStatusNotifierWatcher.h"

#include <QDBusMessage>

namespace vellicor::test {

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

TestStatusNotifierWatcher::TestStatusNotifierWatcher(QObject* parent)
    : QObject(parent),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                QStringLiteral("test-status-notifier-watcher"))),
      gone_(QString(), connection_, QDBusServiceWatcher::WatchForUnregistration) {
    connect(&gone_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
        gone_.removeWatchedService(name);
        if (items_.removeAll(name) > 0) emit StatusNotifierItemUnregistered(name);
    });
}

TestStatusNotifierWatcher::~TestStatusNotifierWatcher() {
    stop();
    QDBusConnection::disconnectFromBus(QStringLiteral("test-status-notifier-watcher"));
}

bool TestStatusNotifierWatcher::start() {
    // The object goes up before the name is taken, so a client that reacts to the name finds
    // something to call.
    connection_.registerObject(watcherPath, this,
                               QDBusConnection::ExportAllSlots |
                                   QDBusConnection::ExportAllProperties |
                                   QDBusConnection::ExportAllSignals);
    if (!connection_.registerService(watcherService)) return false;
    emit StatusNotifierHostRegistered();
    return true;
}

void TestStatusNotifierWatcher::stop() {
    connection_.unregisterService(watcherService);
    connection_.unregisterObject(watcherPath);
    // watchedServices returns a copy, so removing names inside the loop is fine.
    for (const QString& name : gone_.watchedServices())
        gone_.removeWatchedService(name);
    items_.clear();
}

void TestStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service,
                                                           const QDBusMessage& message) {
    // A service that is an object path names an item on the caller's own connection.
    const QString name = service.startsWith(QLatin1Char('/')) ? message.service() : service;
    if (items_.contains(name)) return;
    items_.append(name);
    gone_.addWatchedService(name);
    emit StatusNotifierItemRegistered(name);
}

void TestStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {}

} // namespace vellicor::test
