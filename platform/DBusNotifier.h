#pragma once

// Notifications through the desktop's notification server, org.freedesktop.Notifications on
// a D-Bus connection (the session bus in the app). A category's actions become the
// notification's action buttons, and a click on the notification itself is the action
// "default". The server tells the id of each notification it shows; the id and the user info
// are kept until the notification is answered or closed.
//
// Responses are signals that any client on the bus could send, so one is taken only when it
// comes from the bus connection that showed that notification (the unique name that owned
// org.freedesktop.Notifications and answered the post) and names an id this notifier posted.
// Everything else is dropped. Without a bus connection, posting does nothing.

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

class QDBusMessage;

namespace vellicor {

class DBusNotifier final : public QObject, public Notifier {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";
    static constexpr const char* interface = "org.freedesktop.Notifications";

    explicit DBusNotifier(QDBusConnection connection, QObject* parent = nullptr);

    bool available() override;
    void setCategories(std::vector<NotificationCategory> categories) override;
    void add(NotificationRequest request) override;
    void setResponseHandler(std::function<void(const NotificationResponse&)> handler) override;

    // Notes a notification the server showed: its id and the unique bus name that answered.
    void noteShown(std::uint32_t id, const QString& server,
                   std::map<std::string, std::string> userInfo);

    // The response a signal from `sender` stands for, or none when `sender` is not the
    // connection that showed notification `id` or no such notification was posted here.
    std::optional<NotificationResponse> accept(const QString& sender, std::uint32_t id,
                                               const QString& action);

    // Forgets notification `id` when `sender` is the connection that showed it.
    void forget(const QString& sender, std::uint32_t id);

    // How many shown notifications are still remembered.
    std::size_t pending() const { return shown_.size(); }

private slots:
    void onActionInvoked(uint id, const QString& action, const QDBusMessage& message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage& message);

private:
    struct Shown {
        QString server;
        std::map<std::string, std::string> userInfo;
        std::uint64_t order = 0;
    };

    QDBusConnection connection_;
    std::map<std::string, NotificationCategory> categories_;
    std::map<std::uint32_t, Shown> shown_;
    std::uint64_t posted_ = 0;
    std::function<void(const NotificationResponse&)> handler_;
};

} // namespace vellicor
