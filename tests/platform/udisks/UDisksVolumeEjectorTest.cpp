// Ejecting through UDisks2, played by the test on a private session bus (ctest runs this under
// dbus-run-session): which objects are unmounted, locked, powered off or ejected for a volume,
// and that a refused or impossible step stops the rest.

#include "platform/UDisksVolumeEjector.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace vellicor;

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QDBusObjectPath, Interfaces>;
// The aliases are needed here, as a macro argument cannot hold the bare comma of QMap<QString,
// QVariantMap>.
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(Objects)

namespace {

const QString base = QStringLiteral("/org/freedesktop/UDisks2");

// org.freedesktop.UDisks2 on a connection of its own: it lists `objects` and records every
// method called on them as "path method", refusing those in `refuse`.
class FakeUDisks : public QDBusVirtualObject {
public:
    Objects objects;
    // Entries have the same "path method" form as `calls`, for example the path of sdb1 followed
    // by " Unmount".
    std::set<QString> refuse;
    std::vector<QString> calls;

    explicit FakeUDisks(const QString& name)
        : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}
    // Gives the service name back, so that the fake of the next case can claim it on its own
    // connection.
    ~FakeUDisks() override {
        connection_.unregisterService(QString::fromLatin1(UDisksVolumeEjector::service));
        connection_.unregisterObject(base, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(connection_.name());
    }

    bool start() {
        // The objects are registered before the name, so that whoever sees the service also finds
        // its objects. SubPath lets this one handler answer for every path below `base`.
        return connection_.registerVirtualObject(base, this, QDBusConnection::SubPath) &&
               connection_.registerService(QString::fromLatin1(UDisksVolumeEjector::service));
    }

    // A block device with a file system mounted at `mounts`, on `drive`.
    void block(const QString& name, const QStringList& mounts, const QString& drive,
               const QString& backing = QStringLiteral("/")) {
        // Each mount point is sent as bytes with a closing zero byte, so the ejector has to drop
        // that byte before it compares paths.
        QList<QByteArray> points;
        for (const QString& m : mounts)
            points.append(m.toUtf8() + '\0');
        // A backing device of "/" stands for none, since a D-Bus object path cannot be empty.
        objects[QDBusObjectPath(base + "/block_devices/" + name)] = Interfaces{
            {"org.freedesktop.UDisks2.Block",
             {{"Drive", QVariant::fromValue(QDBusObjectPath(drive))},
              {"CryptoBackingDevice", QVariant::fromValue(QDBusObjectPath(backing))}}},
            {"org.freedesktop.UDisks2.Filesystem", {{"MountPoints", QVariant::fromValue(points)}}}};
    }
    // An encrypted container (no file system of its own) on `drive`.
    void container(const QString& name, const QString& drive) {
        // Without a Filesystem interface the container has no mount points; it is found only
        // through the block device that names it as its backing device.
        objects[QDBusObjectPath(base + "/block_devices/" + name)] =
            Interfaces{{"org.freedesktop.UDisks2.Block",
                        {{"Drive", QVariant::fromValue(QDBusObjectPath(drive))},
                         {"CryptoBackingDevice", QVariant::fromValue(QDBusObjectPath("/"))}}},
                       {"org.freedesktop.UDisks2.Encrypted", {}}};
    }
    // These two flags decide what may follow the unmount: power off, eject or nothing.
    void drive(const QString& path, bool canPowerOff, bool ejectable) {
        objects[QDBusObjectPath(path)] =
            Interfaces{{"org.freedesktop.UDisks2.Drive",
                        {{"CanPowerOff", canPowerOff}, {"Ejectable", ejectable}}}};
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // The listing is answered without being recorded, so `calls` holds only the steps that act
        // on a device.
        if (message.member() == QLatin1String("GetManagedObjects")) {
            connection.send(message.createReply(QVariant::fromValue(objects)));
            return true;
        }
        const QString call = message.path() + " " + message.member();
        // Recorded before the refusal is decided, so a refused step still shows up as tried.
        calls.push_back(call);
        // Each step passes one options dictionary and lets the desktop ask for a password.
        const bool wellFormed = message.signature() == QLatin1String("a{sv}") &&
                                message.isInteractiveAuthorizationAllowed();
        // A call with the wrong arguments, or without leave to ask for a password, gets the same
        // error as a busy device, which makes an otherwise good case fail.
        if (refuse.contains(call) || !wellFormed)
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"),
                                         QStringLiteral("busy")));
        else
            connection.send(message.createReply());
        // True tells QtDBus that the message is dealt with and its reply already sent.
        return true;
    }

private:
    QDBusConnection connection_;
};

bool haveBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

// Ejects and waits for the end of the steps; none when they never end.
std::optional<bool> eject(const std::string& path) {
    UDisksVolumeEjector ejector(QDBusConnection::sessionBus());
    std::optional<bool> result;
    ejector.eject(path, [&](bool ok) { result = ok; });
    QElapsedTimer clock;
    clock.start();
    // The fake is served on this same thread, so events must be processed while waiting or it
    // could never answer. After five seconds the result stays empty.
    while (!result && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result;
}

const QString stick = base + "/drives/Kingston_DataTraveler";
const QString disk = base + "/drives/Samsung_T7";

// One row of the table: `machine` sets up the devices, and `calls` lists the steps expected, in
// order, for ejecting `path`.
struct EjectCase {
    const char* name;
    std::function<void(FakeUDisks&)> machine;
    std::string path;
    bool ok;
    std::vector<QString> calls;
};

} // namespace

TEST(UDisksVolumeEjector, TakesTheStepsTheVolumeAndItsDriveAllow) {
    if (!haveBus()) GTEST_SKIP() << "needs a session bus (ctest runs this under dbus-run-session)";
    const QString sdb1 = base + "/block_devices/sdb1";
    const QString sdc1 = base + "/block_devices/sdc1";
    // An object path cannot hold a hyphen, so the one in dm-0 is written as _2d.
    const QString dm0 = base + "/block_devices/dm_2d0";
    const EjectCase cases[] = {
        {"a stick: unmounted, then powered off",
         [](FakeUDisks& u) {
             // The drive allows both endings, and only PowerOff is expected: it goes before Eject.
             u.drive(stick, true, true);
             u.block("sdb1", {"/media/ana/KINGSTON"}, stick);
         },
         "/media/ana/KINGSTON",
         true,
         {sdb1 + " Unmount", stick + " PowerOff"}},
        {"a name with blanks and an ampersand",
         [](FakeUDisks& u) {
             u.drive(stick, true, true);
             u.block("sdb1", {"/media/ana/Photos & Music"}, stick);
         },
         "/media/ana/Photos & Music",
         true,
         {sdb1 + " Unmount", stick + " PowerOff"}},
        {"a drive that cannot power off ejects its medium",
         [](FakeUDisks& u) {
             // With CanPowerOff false and Ejectable true, Eject takes the place of PowerOff.
             u.drive(stick, false, true);
             u.block("sdb1", {"/media/ana/KINGSTON"}, stick);
         },
         "/media/ana/KINGSTON",
         true,
         {sdb1 + " Unmount", stick + " Eject"}},
        {"a drive that can do neither is only unmounted",
         [](FakeUDisks& u) {
             // The result is still true: having no further step to take is not a failure.
             u.drive(stick, false, false);
             u.block("sdb1", {"/media/ana/KINGSTON"}, stick);
         },
         "/media/ana/KINGSTON",
         true,
         {sdb1 + " Unmount"}},
        {"another volume of the drive stays mounted, so the drive stays on",
         [](FakeUDisks& u) {
             u.drive(disk, true, false);
             u.block("sdc1", {"/media/ana/T7-a"}, disk);
             // sdc2 is mounted from the same drive, and powering off would pull it away from its
             // user. The eject ends after the unmount and still succeeds.
             u.block("sdc2", {"/media/ana/T7-b"}, disk);
         },
         "/media/ana/T7-a",
         true,
         {sdc1 + " Unmount"}},
        {"an unmounted sibling does not hold the drive",
         [](FakeUDisks& u) {
             u.drive(disk, true, false);
             u.block("sdc1", {"/media/ana/T7-a"}, disk);
             // An empty list of mount points means that sdc2 is not in use, so the drive may go
             // off.
             u.block("sdc2", {}, disk);
         },
         "/media/ana/T7-a",
         true,
         {sdc1 + " Unmount", disk + " PowerOff"}},
        {"an encrypted stick is locked again before it powers off",
         [](FakeUDisks& u) {
             u.drive(stick, true, true);
             u.container("sdb1", stick);
             // The mounted device names no drive of its own. The way to the stick leads through
             // its backing device sdb1, which is also the object that gets the Lock call. Locking
             // has to come after the unmount, as an open file system would keep the container
             // busy.
             u.block("dm_2d0", {"/media/ana/secret"}, "/", base + "/block_devices/sdb1");
         },
         "/media/ana/secret",
         true,
         {dm0 + " Unmount", sdb1 + " Lock", stick + " PowerOff"}},
        {"a busy volume stays mounted and its drive on",
         [](FakeUDisks& u) {
             u.drive(stick, true, true);
             u.block("sdb1", {"/media/ana/KINGSTON"}, stick);
             // The refused unmount ends the sequence: it is the one call recorded, no PowerOff
             // follows, and the result is false.
             u.refuse.insert(base + "/block_devices/sdb1 Unmount");
         },
         "/media/ana/KINGSTON",
         false,
         {sdb1 + " Unmount"}},
        {"a path nothing is mounted at changes nothing",
         [](FakeUDisks& u) {
             u.drive(stick, true, true);
             // The path asked for lies below this mount point but is not one itself. Only an exact
             // match counts, so the stick is left alone.
             u.block("sdb1", {"/media/ana/KINGSTON"}, stick);
         },
         "/media/ana/KINGSTON/Films",
         false,
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection name for each case gives each fake a connection of its own. The fake
        // goes away at the end of the round, before the next one starts.
        FakeUDisks udisks(QStringLiteral("udisks-%1").arg(n++));
        // The devices are set up before the service appears on the bus, so the ejector cannot list
        // a half-built machine.
        c.machine(udisks);
        ASSERT_TRUE(udisks.start());
        // An eject that never reports back gives an empty optional, which equals neither true nor
        // false, so the check fails in both kinds of case.
        EXPECT_EQ(eject(c.path), c.ok);
        EXPECT_EQ(udisks.calls, c.calls);
    }
}

TEST(UDisksVolumeEjector, WithoutUDisksNothingHappens) {
    if (!haveBus()) GTEST_SKIP() << "needs a session bus (ctest runs this under dbus-run-session)";
    // No fake is running here, so nobody owns the service name. The callback must still be called,
    // with false.
    EXPECT_EQ(eject("/media/ana/KINGSTON"), false);
    // This connection never opens, so here the bus itself is missing and not just the service.
    UDisksVolumeEjector unconnected(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent"), QStringLiteral("unconnected")));
    std::optional<bool> result;
    unconnected.eject("/media/ana/KINGSTON", [&](bool ok) { result = ok; });
    QElapsedTimer clock;
    clock.start();
    // The helper above is tied to the session bus, so its wait is repeated here. `result` is
    // checked first, which also covers a callback made within eject() itself.
    while (!result && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(result, false);
}

int main(int argc, char** argv) {
    // The application object must exist before the tests run, because their waiting loops process
    // its events.
    QCoreApplication app(argc, argv);
    // QtDBus can send and read these nested types only once they are registered, so this has to
    // come before the first test; otherwise the fake could not send its object list.
    qDBusRegisterMetaType<QList<QByteArray>>();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<Objects>();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
