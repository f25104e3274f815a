#pragma once

// A StatusNotifierWatcher of the tests' own, as a panel's watcher behaves: on a bus connection
// of its own it owns org.kde.StatusNotifierWatcher, serves /StatusNotifierWatcher, lists the
// items registered with it in the order they came, drops an item whose name leaves the bus,
// and says a host is there. `stop` and `start` play a panel that restarts.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>

class QDBusMessage;

namespace vellicor::test {

class TestStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit TestStatusNotifierWatcher(QObject* parent = nullptr);
    ~TestStatusNotifierWatcher() override;

    // Takes the watcher's name (again, after `stop`); false when another holds it.
    bool start();
    // Gives up the name and forgets every item, as a watcher that quits.
    void stop();

    const QStringList& items() const { return items_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QDBusConnection& connection() { return connection_; }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection connection_;
    QDBusServiceWatcher gone_;
    QStringList items_;
};

} // namespace vellicor::test
