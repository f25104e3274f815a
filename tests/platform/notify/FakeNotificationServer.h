#pragma once

// A notification server on a bus connection of its own: it records every Notify call and
// answers with ids from 41 on, and can send the signals a real server sends.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };
    std::vector<Call> calls;

    explicit FakeNotificationServer(QDBusConnection connection) : connection_(connection) {}

    bool start() {
        return connection_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                          QDBusConnection::ExportAllSlots) &&
               connection_.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // Sends ActionInvoked from `from` (the server's own connection unless another is given).
    static void invoke(QDBusConnection from, uint id, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << action;
        from.send(signal);
    }
    void invoke(uint id, const QString& action) { invoke(connection_, id, action); }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout) {
        calls.push_back({appName, replacesId, icon, summary, body, actions, hints, timeout});
        return 40 + static_cast<uint>(calls.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    QDBusConnection connection_;
};
