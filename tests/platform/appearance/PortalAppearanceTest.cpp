// The desktop's light or dark preference read from a desktop portal played by the test on a
// private session bus (ctest runs this under dbus-run-session): the first answer, the older
// method a portal may only know, changes as the portal signals them, and signals from anyone
// else on the bus.

#include "platform/PortalAppearance.h"

#include "support/SpinUntil.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace vellicor;
using vellicor::test::spinFor;
using vellicor::test::spinUntil;

namespace {

// org.freedesktop.portal.Settings on a connection of its own, answering the color-scheme key.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Read afresh for each answer, so a test can set it before the portal starts; 1 stands for
    // dark and 2 for light.
    uint scheme = 1;
    bool knowsReadOne = true;
    // Counts ReadOne and Read together, refused requests included.
    int calls = 0;

    explicit FakePortal(const QString& name)
        : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}
    // The bus name is given up explicitly because disconnecting by name leaves the connection open
    // while connection_ still refers to it. The next test's portal needs the same service name.
    ~FakePortal() override {
        connection_.unregisterService(QString::fromLatin1(PortalAppearance::service));
        QDBusConnection::disconnectFromBus(connection_.name());
    }

    // The object is exported before the name is claimed, so a client that sees the name can
    // already call it. If the export fails, the name is not claimed at all.
    bool start() {
        return connection_.registerObject(QString::fromLatin1(PortalAppearance::path), this,
                                          QDBusConnection::ExportAllSlots) &&
               connection_.registerService(QString::fromLatin1(PortalAppearance::service));
    }

    // SettingChanged from `from` (the portal's own connection unless another is given).
    void change(const QString& space, const QString& key, uint value,
                std::optional<QDBusConnection> from = std::nullopt) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(PortalAppearance::path),
            QString::fromLatin1(PortalAppearance::interface), QStringLiteral("SettingChanged"));
        // The value travels inside a D-Bus variant, giving the signal two strings and a variant.
        signal << space << key << QVariant::fromValue(QDBusVariant(value));
        (from ? *from : connection_).send(signal);
    }

public slots:
    QDBusVariant ReadOne(const QString& space, const QString& key, const QDBusMessage& message) {
        ++calls;
        if (!knowsReadOne) {
            // Marking the reply as delayed stops Qt from sending the slot's return value as well;
            // the caller gets just the error sent here, and the empty return value is dropped.
            message.setDelayedReply(true);
            connection_.send(message.createErrorReply(QDBusError::UnknownMethod, "no ReadOne"));
            return {};
        }
        return answer(space, key, message);
    }
    // The older method wraps the value in a second variant.
    QDBusVariant Read(const QString& space, const QString& key, const QDBusMessage& message) {
        ++calls;
        QDBusVariant inner = answer(space, key, message);
        // With scheme 2 the reply is a variant holding a variant holding 2, so the reader has to
        // unwrap twice. For an unknown key, answer() has already replied with an error and this
        // wrapper is not sent.
        return QDBusVariant(QVariant::fromValue(inner));
    }

private:
    QDBusVariant answer(const QString& space, const QString& key, const QDBusMessage& message) {
        if (space != "org.freedesktop.appearance" || key != "color-scheme") {
            message.setDelayedReply(true);
            connection_.send(
                message.createErrorReply("org.freedesktop.portal.Error.NotFound", "no such key"));
            return {};
        }
        return QDBusVariant(scheme);
    }

    QDBusConnection connection_;
};

// Unset and empty both mean that there is no bus to test on.
bool haveBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

} // namespace

TEST(PortalAppearance, WithoutABusThereIsNoPreference) {
    PortalAppearance appearance(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent"), QStringLiteral("unconnected")));
    EXPECT_EQ(appearance.colorScheme(), ColorSchemePreference::none);
}

TEST(PortalAppearance, TakesTheFirstAnswerThenFollowsThePortalsSignals) {
    if (!haveBus()) GTEST_SKIP() << "needs a session bus (ctest runs this under dbus-run-session)";
    // Each test's portal uses its own connection name, since reusing an open one would return that
    // same connection instead of a new one.
    FakePortal portal(QStringLiteral("portal-1"));
    ASSERT_TRUE(portal.start());
    PortalAppearance appearance(QDBusConnection::sessionBus());
    int changes = 0;
    appearance.setChangeHandler([&] { ++changes; });
    // The portal lives in this thread and answers while events are processed, so the handler set
    // just above also hears the first answer, which counts as change 1.
    ASSERT_TRUE(spinUntil([&] { return changes == 1; }));
    EXPECT_EQ(appearance.colorScheme(), ColorSchemePreference::dark);

    portal.change("org.freedesktop.appearance", "color-scheme", 2);
    ASSERT_TRUE(spinUntil([&] { return changes == 2; }));
    EXPECT_EQ(appearance.colorScheme(), ColorSchemePreference::light);

    // Other settings, and the same setting sent by another client, change nothing.
    portal.change("org.freedesktop.appearance", "accent-color", 1);
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other");
    portal.change("org.freedesktop.appearance", "color-scheme", 1, other);
    // Nothing happening cannot be waited for as a condition, so the loop runs for a fixed 300 ms
    // in which a wrongly accepted signal would raise the count to 3.
    spinFor(300);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(appearance.colorScheme(), ColorSchemePreference::light);

    // Going back to 0 is a change like the others: the preference is dropped and the handler runs
    // a third time.
    portal.change("org.freedesktop.appearance", "color-scheme", 0);
    ASSERT_TRUE(spinUntil([&] { return changes == 3; }));
    EXPECT_EQ(appearance.colorScheme(), ColorSchemePreference::none);
    QDBusConnection::disconnectFromBus("other");
}

TEST(PortalAppearance, AsksAnOlderPortalWithRead) {
    if (!haveBus()) GTEST_SKIP() << "needs a session bus (ctest runs this under dbus-run-session)";
    FakePortal portal(QStringLiteral("portal-2"));
    portal.knowsReadOne = false;
    portal.scheme = 2;
    ASSERT_TRUE(portal.start());
    PortalAppearance appearance(QDBusConnection::sessionBus());
    ASSERT_TRUE(
        spinUntil([&] { return appearance.colorScheme() == ColorSchemePreference::light; }));
    // One refused ReadOne and one answered Read make two; a higher count would mean needless
    // repeats.
    EXPECT_EQ(portal.calls, 2);
}

TEST(PortalAppearance, PortalValuesOutsideTheFreedesktopOnesMeanNone) {
    EXPECT_EQ(colorSchemeFromPortal(0), ColorSchemePreference::none);
    EXPECT_EQ(colorSchemeFromPortal(1), ColorSchemePreference::dark);
    EXPECT_EQ(colorSchemeFromPortal(2), ColorSchemePreference::light);
    // 7 is not a defined value, so it must fall back to none rather than to a neighbouring scheme.
    EXPECT_EQ(colorSchemeFromPortal(7), ColorSchemePreference::none);
}

int main(int argc, char** argv) {
    // The application object has to exist before the tests run, as D-Bus delivery and the spin
    // helpers depend on its event loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "PortalAppearanceTest.moc"
