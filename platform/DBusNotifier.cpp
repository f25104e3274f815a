/*
 * Posts notifications with an asynchronous Notify call and turns the server's signals back into
 * responses for the app. The reply to each post brings the id, which is stored in shown_ with the
 * user info and the unique bus name that replied. An ActionInvoked signal is matched against that
 * entry, which is consumed and passed to the handler; NotificationClosed just removes it.
 * Categories must be set before a notification that uses them is added, because their buttons are
 * looked up at posting time.
 */
#include "platform/DBusNotifier.h"

#include "platform/BundleIdentity.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace vellicor {

namespace {

// A server that never reports its notifications closed would make the list grow; the oldest
// are forgotten past this many (they are hours old by then at one alert per app and problem
// every half hour).
constexpr std::size_t rememberedAtMost = 256;

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

DBusNotifier::DBusNotifier(QDBusConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {
    if (!connection_.isConnected()) return;
    // The service name narrows delivery to the name's owner; `accept` checks again against the
    // connection that showed each notification.
    connection_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                        SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    connection_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                        SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
}

// Asks the bus daemon and waits for its reply; a failed query yields the default value, false.
bool DBusNotifier::available() {
    if (!connection_.isConnected() || !connection_.interface()) return false;
    return connection_.interface()->isServiceRegistered(QString::fromLatin1(service)).value();
}

// Replaces the whole set; of two categories with the same identifier the later one wins.
void DBusNotifier::setCategories(std::vector<NotificationCategory> categories) {
    categories_.clear();
    for (auto& c : categories)
        categories_.insert_or_assign(c.identifier, std::move(c));
}

void DBusNotifier::add(NotificationRequest request) {
    if (!connection_.isConnected()) return;

    // The server expects a flat list of identifier and title in turn, so a category with two
    // actions gives six strings, the default pair included. An unknown category leaves just the
    // default pair.
    QStringList actions{text(defaultActionIdentifier), QStringLiteral("Open")};
    if (auto it = categories_.find(request.categoryIdentifier); it != categories_.end()) {
        for (const auto& a : it->second.actions)
            actions << text(a.identifier) << text(a.title);
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), text(bundleIdentifier));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)); // normal
    if (request.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));

    // The argument types make up the call's signature, hence the explicit uint and int. Replaced
    // id 0 asks for a new notification, and timeout -1 leaves the expiry to the server.
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // The summary is plain text by definition; the body is sent as the caller wrote it.
    call << text(appName) << uint(0) << text(bundleIdentifier) << text(request.title)
         << text(request.body) << actions << hints << int(-1);

    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, userInfo = std::move(request.userInfo)](QDBusPendingCallWatcher* w) mutable {
                // A failed post is not remembered, as there is no id to match a signal to.
                QDBusPendingReply<uint> reply = *w;
                if (!reply.isError())
                    noteShown(reply.value(), reply.reply().service(), std::move(userInfo));
                w->deleteLater();
            });
}

void DBusNotifier::setResponseHandler(std::function<void(const NotificationResponse&)> handler) {
    handler_ = std::move(handler);
}

void DBusNotifier::noteShown(std::uint32_t id, const QString& server,
                             std::map<std::string, std::string> userInfo) {
    // Without a sender name no later signal could be checked against this entry.
    if (server.isEmpty()) return;
    shown_.insert_or_assign(id, Shown{server, std::move(userInfo), ++posted_});
    // Each call adds at most one entry, so removing one is enough: the 257th pushes out the entry
    // with the lowest order. Ids are chosen by the server and say nothing reliable about age. The
    // entry just added has the highest order and stays.
    if (shown_.size() > rememberedAtMost) {
        auto oldest = std::min_element(shown_.begin(), shown_.end(), [](auto& a, auto& b) {
            return a.second.order < b.second.order;
        });
        shown_.erase(oldest);
    }
}

std::optional<NotificationResponse> DBusNotifier::accept(const QString& sender, std::uint32_t id,
                                                         const QString& action) {
    auto it = shown_.find(id);
    if (it == shown_.end() || sender.isEmpty() || it->second.server != sender) return std::nullopt;
    // The user info is moved out, so the entry has to go with it; a second signal for the same id
    // then finds nothing.
    NotificationResponse response{action.toStdString(), std::move(it->second.userInfo)};
    shown_.erase(it);
    return response;
}

void DBusNotifier::forget(const QString& sender, std::uint32_t id) {
    auto it = shown_.find(id);
    if (it != shown_.end() && it->second.server == sender) shown_.erase(it);
}

// The trailing message parameter is filled in by Qt and carries the unique name of the signal's
// sender, which accept compares with the stored one.
void DBusNotifier::onActionInvoked(uint id, const QString& action, const QDBusMessage& message) {
    auto response = accept(message.service(), id, action);
    if (response && handler_) handler_(*response);
}

void DBusNotifier::onNotificationClosed(uint id, uint, const QDBusMessage& message) {
    forget(message.service(), id);
}

} // namespace vellicor
