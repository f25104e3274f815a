/*
 * Publishes a list of app actions as D-Bus methods and runs them when called. The list is held as
 * an immutable snapshot behind a mutex: publish swaps in a new one, while introspect and answer
 * each work on the snapshot they took. An incoming call goes through handleMessage, which only
 * filters and queues it, and then through answer, which finds the action by name, runs it and
 * sends the reply. The object and the well-known name are registered by the first publish that
 * succeeds and given up by the destructor.
 */
#include "platform/DBusDesktopActions.h"

#include <QDBusMessage>
#include <QMetaObject>
#include <cstdio>

namespace vellicor {

DBusDesktopActions::DBusDesktopActions(QDBusConnection connection, QObject* parent)
    : QDBusVirtualObject(parent), connection_(std::move(connection)),
      actions_(std::make_shared<const std::vector<DesktopAction>>()) {}

DBusDesktopActions::~DBusDesktopActions() {
    if (registered_) {
        connection_.unregisterObject(QString::fromLatin1(path));
        connection_.unregisterService(QString::fromLatin1(service));
    }
}

// Copies the pointer, not the list, under the lock, so a caller can walk its snapshot without
// holding the mutex while publish replaces it.
std::shared_ptr<const std::vector<DesktopAction>> DBusDesktopActions::actions() const {
    std::lock_guard lock(mutex_);
    return actions_;
}

bool DBusDesktopActions::publish(std::vector<DesktopAction> actions) {
    {
        std::lock_guard lock(mutex_);
        actions_ = std::make_shared<const std::vector<DesktopAction>>(std::move(actions));
    }
    // Later calls need only the swap above, since introspect and answer fetch the list anew each
    // time.
    if (registered_) return true;
    if (!connection_.isConnected()) return false;
    if (!connection_.registerVirtualObject(QString::fromLatin1(path), this,
                                           QDBusConnection::SingleNode))
        return false;
    registered_ = true;
    // The object answers on the app's unique name even when another program holds the
    // well-known one.
    if (!connection_.registerService(QString::fromLatin1(service)))
        std::fprintf(stderr, "vellicor: the name %s is taken on the session bus\n", service);
    return true;
}

QString DBusDesktopActions::introspect(const QString&) const {
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(QLatin1String(interface));
    for (const auto& action : *actions()) {
        xml += QStringLiteral("  <method name=\"%1\">\n").arg(QString::fromStdString(action.name));
        xml += QStringLiteral("    <annotation name=\"dev.vellicor.Vellicor.Title\" "
                              "value=\"%1\"/>\n")
                   .arg(QString::fromStdString(action.title).toHtmlEscaped());
        // The two out arguments must match the order and types of the pair that answer sends.
        if (action.answer)
            xml += QStringLiteral("    <arg name=\"value\" type=\"s\" direction=\"out\"/>\n"
                                  "    <arg name=\"dialog\" type=\"s\" direction=\"out\"/>\n");
        xml += QStringLiteral("  </method>\n");
    }
    return xml + QStringLiteral("</interface>\n");
}

bool DBusDesktopActions::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    // False leaves the message to Qt's own handling. The interface is optional in a D-Bus call, so
    // an empty one is accepted.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(interface))
        return false;
    // Keeps Qt from replying by itself when this function returns; answer sends the one reply
    // later.
    message.setDelayedReply(true);
    // The actions read the app's state, which lives on the main thread. A call still queued
    // when this object goes is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, message] { answer(message); }, Qt::QueuedConnection);
    return true;
}

void DBusDesktopActions::answer(const QDBusMessage& call) {
    // Holding the snapshot keeps the running action alive even if that action publishes a new
    // list.
    const auto list = actions();
    for (const auto& action : *list) {
        if (call.member() != QString::fromStdString(action.name)) continue;
        if (!call.arguments().isEmpty()) {
            connection_.send(
                call.createErrorReply(QDBusError::InvalidArgs,
                                      QStringLiteral("%1 takes no arguments").arg(call.member())));
            return;
        }
        if (action.answer) {
            const ActionAnswer result = action.answer();
            connection_.send(call.createReply(
                {QString::fromStdString(result.value), QString::fromStdString(result.dialog)}));
        } else {
            // With neither function set the caller still gets an empty reply, so it does not wait
            // for its timeout.
            if (action.perform) action.perform();
            connection_.send(call.createReply());
        }
        return;
    }
    connection_.send(call.createErrorReply(
        QDBusError::UnknownMethod,
        QStringLiteral("No method %1 in %2").arg(call.member(), QLatin1String(interface))));
}

} // namespace vellicor
