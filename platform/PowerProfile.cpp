/*
 * Takes a fresh reading of both profile sources on each call, keeping no result between calls. The
 * daemon is asked with a blocking D-Bus property call under one name after the other, and the
 * firmware's profile is the first line of a sysfs file. One source can be absent without affecting
 * the other. With both names timing out, the caller is held up for about a second (2 × 500 ms).
 */
#include "platform/PowerProfile.h"

#include "model/TextFields.h"
#include "platform/FileSystem.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace vellicor {

LinuxPowerProfile::LinuxPowerProfile(QDBusConnection bus, std::filesystem::path root)
    : bus_(std::move(bus)), root_(std::move(root)) {}

PowerProfileReading LinuxPowerProfile::read() {
    PowerProfileReading reading;
    reading.daemonProfile = daemonProfile();
    // The path has no leading slash, since appending an absolute path would replace root_ instead
    // of extending it.
    if (auto line = readFirstLine(root_ / "sys/firmware/acpi/platform_profile")) {
        auto value = trim(*line);
        if (!value.empty()) reading.platformProfile = std::string(value);
    }
    return reading;
}

std::optional<std::string> LinuxPowerProfile::daemonProfile() {
    if (!bus_.isConnected()) return std::nullopt;
    for (const auto& [service, path] : services) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QString::fromLatin1(service), QString::fromLatin1(path),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QString::fromLatin1(service) << QStringLiteral("ActiveProfile");
        // Asking must not start a daemon that is installed but not running: then there is no
        // profile to report.
        get.setAutoStartService(false);
        QDBusMessage reply = bus_.call(get, QDBus::Block, answerTimeout);
        // An error or a timeout under one name only moves on to the next.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) continue;
        QVariant value = reply.arguments().constFirst();
        // Properties.Get wraps its answer in a variant, which has to be opened before the type
        // check below can see a string.
        if (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
        if (value.typeId() != QMetaType::QString) continue;
        return value.toString().toStdString();
    }
    return std::nullopt;
}

} // namespace vellicor
