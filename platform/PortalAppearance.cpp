#include "platform/PortalAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace vellicor {

namespace {

// The portal wraps the value in one variant (ReadOne) or two (Read).
QVariant unwrap(QVariant value) {
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalAppearance::PortalAppearance(QDBusConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {
    if (!connection_.isConnected()) return;
    // Naming the service restricts delivery to the connection that owns the portal's name.
    // The slot takes the whole message: a slot naming QDBusVariant cannot be connected before
    // Qt's D-Bus types are registered, which happens only with the first message.
    connection_.connect(QString::fromLatin1(service), QString::fromLatin1(path),
                        QString::fromLatin1(interface), QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QDBusMessage)));
    ask("ReadOne");
}

void PortalAppearance::setChangeHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
}

void PortalAppearance::ask(const char* method) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(interface), QString::fromLatin1(method));
    call << QString::fromLatin1(settingsNamespace) << QString::fromLatin1(key);
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    const bool first = qstrcmp(method, "ReadOne") == 0;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, first](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                QDBusPendingReply<QDBusVariant> reply = *w;
                if (reply.isError()) {
                    // Portals before version 2 of the interface know only Read.
                    if (first && reply.error().type() == QDBusError::UnknownMethod) ask("Read");
                    return;
                }
                take(QVariant::fromValue(reply.value()));
            });
}

void PortalAppearance::onSettingChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() != 3 || args[0].toString() != QLatin1String(settingsNamespace) ||
        args[1].toString() != QLatin1String(key))
        return;
    take(args[2]);
}

void PortalAppearance::take(const QVariant& value) {
    const QVariant plain = unwrap(value);
    bool ok = false;
    const uint number = plain.toUInt(&ok);
    const ColorSchemePreference preference =
        ok ? colorSchemeFromPortal(number) : ColorSchemePreference::none;
    if (preference == preference_) return;
    preference_ = preference;
    if (handler_) handler_();
}

} // namespace vellicor
