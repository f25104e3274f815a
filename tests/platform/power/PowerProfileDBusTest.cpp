// power-profiles-daemon asked over D-Bus: on a private session bus (ctest runs this program
// under dbus-run-session), a stand-in daemon answers from a thread of its own, as the real one
// answers from its own process, so that the reader's blocking call meets a live service.

#include "platform/PowerProfile.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace vellicor;

namespace {

class OldDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
public:
    QString profile;
    QString activeProfile() const { return profile; }
};

class NewDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
public:
    QString profile;
    QString activeProfile() const { return profile; }
};

// Serves `daemon` under `service` at `path` on a connection and a thread of its own.
class Served {
public:
    Served(std::unique_ptr<QObject> daemon, const char* service, const char* path)
        : daemon_(std::move(daemon)),
          bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, service)) {
        thread_.start();
        daemon_->moveToThread(&thread_);
        ok = bus_.registerObject(QString::fromLatin1(path), daemon_.get(),
                                 QDBusConnection::ExportAllProperties) &&
             bus_.registerService(QString::fromLatin1(service));
    }
    ~Served() {
        QDBusConnection::disconnectFromBus(bus_.name());
        thread_.quit();
        thread_.wait();
    }
    bool ok = false;

private:
    std::unique_ptr<QObject> daemon_;
    QThread thread_;
    QDBusConnection bus_;
};

} // namespace

TEST(PowerProfileDBus, NoDaemonOnTheBusIsNoProfile) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    EXPECT_FALSE(
        LinuxPowerProfile(QDBusConnection::sessionBus(), "/nonexistent").read().daemonProfile);
}

TEST(PowerProfileDBus, ReadsTheActiveProfileUnderEitherName) {
    {
        auto daemon = std::make_unique<OldDaemon>();
        daemon->profile = QStringLiteral("power-saver");
        Served served(std::move(daemon), "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles");
        ASSERT_TRUE(served.ok);
        EXPECT_EQ(LinuxPowerProfile(QDBusConnection::sessionBus()).read().daemonProfile,
                  "power-saver");
    }
    {
        auto daemon = std::make_unique<NewDaemon>();
        daemon->profile = QStringLiteral("balanced");
        Served served(std::move(daemon), "org.freedesktop.UPower.PowerProfiles",
                      "/org/freedesktop/UPower/PowerProfiles");
        ASSERT_TRUE(served.ok);
        EXPECT_EQ(LinuxPowerProfile(QDBusConnection::sessionBus()).read().daemonProfile,
                  "balanced");
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "PowerProfileDBusTest.moc"
