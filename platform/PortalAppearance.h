#pragma once

// The desktop's light or dark preference from the desktop portal on a D-Bus connection (the
// session bus in the app): org.freedesktop.portal.Settings on org.freedesktop.portal.Desktop.
// The value is asked for once without waiting (a session whose portal is slow to start never
// holds up the app) and then followed through the portal's SettingChanged signal. Only the
// connection that owns the portal's name is listened to, so no other client on the bus can
// change the app's colours. Without a connection, or without a portal, there is no
// preference.

#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;

namespace vellicor {

class PortalAppearance final : public QObject, public DesktopAppearance {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.Settings";
    static constexpr const char* settingsNamespace = "org.freedesktop.appearance";
    static constexpr const char* key = "color-scheme";

    explicit PortalAppearance(QDBusConnection connection, QObject* parent = nullptr);

    ColorSchemePreference colorScheme() const override { return preference_; }
    void setChangeHandler(std::function<void()> handler) override;

private slots:
    // SettingChanged(namespace, key, value): only the appearance's color-scheme counts.
    void onSettingChanged(const QDBusMessage& message);

private:
    // Asks with ReadOne, and with the older Read when the portal does not know ReadOne.
    void ask(const char* method);
    void take(const QVariant& value);

    QDBusConnection connection_;
    ColorSchemePreference preference_ = ColorSchemePreference::none;
    std::function<void()> handler_;
};

} // namespace vellicor
