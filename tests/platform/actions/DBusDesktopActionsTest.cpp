/*
 * Publishes actions on the session bus and calls them back from a second connection in the same
 * process, so that requests and replies really cross the bus. Because the caller and the answering
 * object share one thread, each call is sent asynchronously and the event loop is run until the
 * reply is in; a blocking call would stall the answer it waits for. The tests cover replies,
 * refusals, republishing, the introspection XML and a connection that never came up. Those that
 * need a bus skip themselves without one.
 */
#include "platform/DBusDesktopActions.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace vellicor;

namespace {

// A variable that is set but empty counts as no bus, just like an unset one.
bool haveBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

// A call from another connection, as a script would make it; the reply is awaited while the
// event loop runs, since the app answers from it.
QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
    // Static, so repeated calls share one connection; it is separate from sessionBus(), on which
    // the actions are published.
    static QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(DBusDesktopActions::service),
                                       QString::fromLatin1(DBusDesktopActions::path),
                                       QString::fromLatin1(DBusDesktopActions::interface), method);
    message.setArguments(arguments);
    QDBusPendingCall pending = client.asyncCall(message, 5000);
    QElapsedTimer timer;
    timer.start();
    // The loop outlasts the 5000 ms reply timeout by a second, so a call that gets no answer
    // normally ends as an error reply rather than as an unfinished call.
    while (!pending.isFinished() && timer.elapsed() < 6000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pending.reply();
}

} // namespace

TEST(DBusDesktopActions, MethodsAnswerFromTheMainThreadUnderTheWellKnownName) {
    if (!haveBus()) GTEST_SKIP() << "no session bus (run through dbus-run-session)";
    DBusDesktopActions actions(QDBusConnection::sessionBus());
    int opened = 0;
    const Qt::HANDLE mainThread = QThread::currentThreadId();
    Qt::HANDLE answeredOn = nullptr;
    ASSERT_TRUE(actions.publish({
        {.name = "GetVitals",
         .title = "Get Computer Vitals",
         .answer =
             [&] {
                 answeredOn = QThread::currentThreadId();
                 return ActionAnswer{"CPU 5%", "CPU 5% & more <b>"};
             }},
        {.name = "Open", .title = "Open Vellicor", .perform = [&] { ++opened; }},
    }));
    EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromLatin1(DBusDesktopActions::service)));

    QDBusMessage reply = call(QStringLiteral("GetVitals"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // Two D-Bus strings, the value first and the dialog text second; the markup characters in the
    // second must arrive unescaped.
    EXPECT_EQ(reply.signature(), QStringLiteral("ss"));
    ASSERT_EQ(reply.arguments().size(), 2);
    EXPECT_EQ(reply.arguments()[0].toString(), QStringLiteral("CPU 5%"));
    EXPECT_EQ(reply.arguments()[1].toString(), QStringLiteral("CPU 5% & more <b>"));
    EXPECT_EQ(answeredOn, mainThread);

    reply = call(QStringLiteral("Open"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(reply.arguments().isEmpty());
    EXPECT_EQ(opened, 1);

    reply = call(QStringLiteral("Open"), {QStringLiteral("extra")});
    // The surplus argument must be refused before the action runs, which is why opened is still 1
    // afterwards.
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(opened, 1);
    reply = call(QStringLiteral("Reboot"));
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));

    // A later publication replaces the answers.
    actions.publish({{.name = "GetVitals", .title = "Get Computer Vitals", .answer = [] {
                          return ActionAnswer{"later", "later"};
                      }}});
    // value(0) gives an empty variant when an error reply carries no arguments, so a failure shows
    // as a mismatch instead of an out-of-range access.
    EXPECT_EQ(call(QStringLiteral("GetVitals")).arguments().value(0).toString(),
              QStringLiteral("later"));
}

TEST(DBusDesktopActions, IntrospectionNamesTheResultsAndCarriesTheTitles) {
    if (!haveBus()) GTEST_SKIP() << "no session bus (run through dbus-run-session)";
    DBusDesktopActions actions(QDBusConnection::sessionBus());
    ASSERT_TRUE(actions.publish({
        {.name = "TopApp",
         .title = "Which App Is Busiest",
         .answer = [] { return ActionAnswer{}; }},
        {.name = "Open", .title = "Open \"Vellicor\" & <co>", .perform = [] {}},
    }));
    QDBusMessage introspect = QDBusMessage::createMethodCall(
        QString::fromLatin1(DBusDesktopActions::service),
        QString::fromLatin1(DBusDesktopActions::path),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    // Qt hands back the existing connection if this name is already open in the process, so this
    // works whether or not call() ran before.
    QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    QDBusPendingCall pending = client.asyncCall(introspect, 5000);
    QElapsedTimer timer;
    timer.start();
    while (!pending.isFinished() && timer.elapsed() < 6000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QString xml = pending.reply().arguments().value(0).toString();
    // The title of Open holds quotes, an ampersand and angle brackets, which must come out as
    // entities to keep the XML attribute well formed.
    for (const char* part :
         {"<interface name=\"dev.vellicor.Vellicor.Intents\">", "<method name=\"TopApp\">",
          "<annotation name=\"dev.vellicor.Vellicor.Title\" value=\"Which App Is Busiest\"/>",
          "<arg name=\"value\" type=\"s\" direction=\"out\"/>",
          "<arg name=\"dialog\" type=\"s\" direction=\"out\"/>",
          "value=\"Open &quot;Vellicor&quot; &amp; &lt;co&gt;\""})
        EXPECT_TRUE(xml.contains(QLatin1String(part))) << part << "\n" << xml.toStdString();
}

TEST(DBusDesktopActions, WithoutABusNothingIsPublished) {
    // No socket exists at this path, so the connection is never established and publish must
    // return false; this test therefore needs no bus and has no skip.
    DBusDesktopActions actions(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent"), QStringLiteral("unconnected")));
    EXPECT_FALSE(actions.publish({{.name = "Open", .title = "Open Vellicor", .perform = [] {}}}));
}
