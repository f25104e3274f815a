#pragma once

// The app's actions as methods of the object /Intents on a D-Bus connection (the session bus
// in the app), interface dev.vellicor.Vellicor.Intents, under the well-known name
// dev.vellicor.Vellicor. An action with an answer is a method without arguments that returns
// two strings, "value" and "dialog"; one without is a method without arguments or result.
// Each method's title is in the introspection data as the annotation
// dev.vellicor.Vellicor.Title.
//
// Calls arrive on the connection's own thread; each is answered later, from the main thread,
// where the action runs.

#include "platform/DesktopActions.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <memory>
#include <mutex>

namespace vellicor {

class DBusDesktopActions final : public QDBusVirtualObject, public DesktopActions {
    Q_OBJECT
public:
    static constexpr const char* service = "dev.vellicor.Vellicor";
    static constexpr const char* path = "/Intents";
    static constexpr const char* interface = "dev.vellicor.Vellicor.Intents";

    explicit DBusDesktopActions(QDBusConnection connection, QObject* parent = nullptr);
    ~DBusDesktopActions() override;

    bool publish(std::vector<DesktopAction> actions) override;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void answer(const QDBusMessage& call);

    std::shared_ptr<const std::vector<DesktopAction>> actions() const;

    QDBusConnection connection_;
    mutable std::mutex mutex_; // introspection is answered on the connection's thread
    std::shared_ptr<const std::vector<DesktopAction>> actions_;
    bool registered_ = false;
};

} // namespace vellicor
