/*
 * Ejects a volume as a chain of asynchronous D-Bus calls, each started from the answer to the one
 * before. The answer to GetManagedObjects is unpacked into plain UDisksObject values, from which
 * planEject, which makes no calls itself, decides the steps. They then run in a fixed order:
 * unmount, lock, drive. The first error ends the chain and reports false; steps already done are
 * not undone. The answers arrive through Qt's event loop, so the calling thread has to run one.
 */
#include "platform/UDisksVolumeEjector.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>
#include <algorithm>
#include <memory>

namespace vellicor {

namespace {

const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString encryptedInterface = QStringLiteral("org.freedesktop.UDisks2.Encrypted");

// UDisks2 writes "no object" as the path "/".
std::optional<QString> objectPath(const QVariant& value) {
    // A property that is absent arrives as an invalid variant, which casts to an empty path; hence
    // the test for both forms.
    const QString path = qvariant_cast<QDBusObjectPath>(value).path();
    if (path.isEmpty() || path == QLatin1String("/")) return std::nullopt;
    return path;
}

// Mount points come as byte strings ending in a zero byte.
std::vector<std::string> mountPoints(const QVariant& value) {
    std::vector<std::string> points;
    if (!value.canConvert<QDBusArgument>()) return points;
    const auto arg = qvariant_cast<QDBusArgument>(value);
    if (arg.currentSignature() != QLatin1String("aay")) return points;
    for (QByteArray bytes : qdbus_cast<QList<QByteArray>>(arg)) {
        // The path is later compared with the caller's as a std::string, where a zero byte left at
        // the end would count and make them differ.
        while (!bytes.isEmpty() && bytes.back() == '\0')
            bytes.chop(1);
        points.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return points;
}

// The objects of a GetManagedObjects answer (a{oa{sa{sv}}}); nothing for any other shape.
std::vector<UDisksObject> managedObjects(const QDBusMessage& reply) {
    std::vector<UDisksObject> objects;
    if (reply.arguments().isEmpty()) return objects;
    const QVariant first = reply.arguments().constFirst();
    if (!first.canConvert<QDBusArgument>()) return objects;
    // Being const, the argument picks the reading overloads of beginMapEntry and endMapEntry; the
    // others are for writing.
    const auto arg = qvariant_cast<QDBusArgument>(first);
    if (arg.currentSignature() != QLatin1String("a{oa{sa{sv}}}")) return objects;
    arg.beginMap();
    while (!arg.atEnd()) {
        arg.beginMapEntry();
        QDBusObjectPath path;
        arg >> path;
        UDisksObject object{.path = path.path()};
        arg.beginMap();
        while (!arg.atEnd()) {
            arg.beginMapEntry();
            QString interface;
            QVariantMap properties;
            // The argument is read as a stream, so the properties of an interface that is not
            // needed are taken out as well, to reach the next entry.
            arg >> interface >> properties;
            arg.endMapEntry();
            if (interface == filesystemInterface) {
                object.mountPoints = mountPoints(properties.value(QStringLiteral("MountPoints")));
            } else if (interface == blockInterface) {
                object.drive = objectPath(properties.value(QStringLiteral("Drive")));
                object.cryptoBackingDevice =
                    objectPath(properties.value(QStringLiteral("CryptoBackingDevice")));
            } else if (interface == driveInterface) {
                object.isDrive = true;
                object.canPowerOff = properties.value(QStringLiteral("CanPowerOff")).toBool();
                object.ejectable = properties.value(QStringLiteral("Ejectable")).toBool();
            }
        }
        arg.endMap();
        arg.endMapEntry();
        objects.push_back(std::move(object));
    }
    arg.endMap();
    return objects;
}

using Then = std::function<void(std::optional<QDBusMessage>)>;

// Calls asynchronously and hands the answer (none for an error) to `then` on this thread.
void call(QDBusConnection bus, const QDBusMessage& message, int timeoutMs, Then then) {
    // Without a bus no call is made at all, and none would ever answer.
    if (!bus.isConnected()) return then(std::nullopt);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, then = std::move(then)] {
                         // deleteLater waits for the event loop, so the watcher is still there for
                         // the lines below that read its answer.
                         watcher->deleteLater();
                         if (watcher->isError())
                             then(std::nullopt);
                         else
                             then(watcher->reply());
                     });
}

// One step that changes the machine: a method taking only the options dictionary (left empty:
// no forced unmount).
QDBusMessage step(const QString& path, const QString& interface, const QString& method) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(UDisksVolumeEjector::service), path, interface, method);
    message << QVariantMap();
    message.setInteractiveAuthorizationAllowed(true);
    return message;
}

} // namespace

// Works from the one listing it is given. With two partitions of a stick mounted at /media/a and
// /media/b, the plan for /media/a holds just the unmount; once /media/b is gone, it names the
// drive too.
std::optional<UDisksEjectPlan> planEject(const std::vector<UDisksObject>& objects,
                                         const std::string& mountPath) {
    auto find = [&](const QString& path) -> const UDisksObject* {
        for (const auto& o : objects)
            if (o.path == path) return &o;
        return nullptr;
    };
    // The clear side of an encrypted container has no drive of its own: its container's.
    auto driveOf = [&](const UDisksObject& o) -> std::optional<QString> {
        if (o.drive) return o.drive;
        if (o.cryptoBackingDevice)
            if (const UDisksObject* backing = find(*o.cryptoBackingDevice)) return backing->drive;
        return std::nullopt;
    };
    // The match is exact, byte for byte: "/media/a/" does not find a volume mounted at "/media/a".
    const auto target = std::find_if(objects.begin(), objects.end(), [&](const UDisksObject& o) {
        return std::find(o.mountPoints.begin(), o.mountPoints.end(), mountPath) !=
               o.mountPoints.end();
    });
    if (target == objects.end()) return std::nullopt;

    // From here on a plan is returned in every case. Each early return below leaves the drive
    // unset, which means unmounting, and locking where there is a container, but not touching the
    // drive.
    UDisksEjectPlan plan{.filesystem = target->path, .lock = target->cryptoBackingDevice};
    const std::optional<QString> drive = driveOf(*target);
    if (!drive) return plan;
    for (const auto& other : objects) {
        if (&other == &*target || other.mountPoints.empty()) continue;
        // Going through driveOf also counts a mounted clear side whose container lies on this
        // drive. The drive is known to be set here, so an object without one never matches.
        if (driveOf(other) == drive) return plan; // the drive stays in use
    }
    const UDisksObject* driveObject = find(*drive);
    if (!driveObject || !driveObject->isDrive) return plan;
    if (!driveObject->canPowerOff && !driveObject->ejectable) return plan;
    plan.drive = drive;
    // Powering off wins when the drive can do both.
    plan.powerOff = driveObject->canPowerOff;
    return plan;
}

UDisksVolumeEjector::UDisksVolumeEjector(QDBusConnection bus) : bus_(std::move(bus)) {}

// Without a bus connection `done` is called with false before this returns; otherwise it is called
// from a later answer.
void UDisksVolumeEjector::eject(const std::string& mountPath, std::function<void(bool)> done) {
    // The steps hold only copies of what they need, so they run to their end even when the
    // page that asked is gone by then.
    auto finish = std::make_shared<std::function<void(bool)>>([done = std::move(done)](bool ok) {
        // `done` is empty when the caller gave none, and calling an empty std::function throws.
        if (done) done(ok);
    });
    // A local copy, because capturing bus_ in the lambdas would capture `this`, which may be gone
    // when an answer comes.
    QDBusConnection bus = bus_;
    // The steps are defined last to first, since each one captures the step that follows it. For
    // an encrypted stick that can power off, the calls go out as GetManagedObjects, Unmount, Lock,
    // PowerOff.
    auto driveStep = [bus, finish](const UDisksEjectPlan& plan) {
        if (!plan.drive) return (*finish)(true);
        const QString method = plan.powerOff ? QStringLiteral("PowerOff") : QStringLiteral("Eject");
        call(bus, step(*plan.drive, driveInterface, method), stepTimeoutMs,
             [finish](const std::optional<QDBusMessage>& reply) { (*finish)(reply.has_value()); });
    };
    auto unmount = [bus, finish, driveStep](const UDisksEjectPlan& plan) {
        call(bus, step(plan.filesystem, filesystemInterface, QStringLiteral("Unmount")),
             stepTimeoutMs, [bus, finish, driveStep, plan](const std::optional<QDBusMessage>& r) {
                 if (!r) return (*finish)(false);
                 // Locking has to wait for the unmount, as a container cannot be closed while its
                 // clear side is in use.
                 if (!plan.lock) return driveStep(plan);
                 call(bus, step(*plan.lock, encryptedInterface, QStringLiteral("Lock")),
                      stepTimeoutMs,
                      [finish, driveStep, plan](const std::optional<QDBusMessage>& locked) {
                          // The file system is already unmounted here, so false does not mean that
                          // nothing changed.
                          if (!locked) return (*finish)(false);
                          driveStep(plan);
                      });
             });
    };
    const QDBusMessage list = QDBusMessage::createMethodCall(
        QString::fromLatin1(service), QString::fromLatin1(root),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    // Listing changes nothing and asks for no password, so it gets 10 seconds where a step gets
    // two minutes. mountPath is captured by value, as the caller's string may not live until the
    // answer.
    call(bus, list, 10000, [finish, unmount, mountPath](const std::optional<QDBusMessage>& reply) {
        if (!reply) return (*finish)(false);
        const auto plan = planEject(managedObjects(*reply), mountPath);
        if (!plan) return (*finish)(false);
        unmount(*plan);
    });
}

} // namespace vellicor
