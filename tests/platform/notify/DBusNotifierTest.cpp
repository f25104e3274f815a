/*
 * Follows desktop notifications both ways over D-Bus: an alert from the engine out to a server,
 * and the user's answer back to the engine. The first two tests need no bus, because they use a
 * connection that cannot open and feed the notifier by hand. The last puts a recording server on
 * its own connection to the session bus, feeds CPU samples to the engine and sends answers as
 * signals. Throughout, an answer counts only if it carries the id of a pending notification and
 * comes from the server that showed it.
 */
#include "platform/DBusNotifier.h"

#include "fakes/FakeSettingsStore.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/settings/Prefs.h"
#include "support/SpinUntil.h"
#include "tests/platform/notify/FakeNotificationServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace vellicor;
using vellicor::test::spinFor;
using vellicor::test::spinUntil;

namespace {

// A variable that is set but empty counts as no bus, and the test that needs one is then skipped.
bool haveBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

// Builds a sample with a single app at 150 percent CPU; its id is what the alert carries and what
// muting later stores.
Snapshot spinning(Time date) {
    Snapshot s = Snapshot::empty();
    s.date = date;
    AppUsage a;
    a.id = "/usr/share/applications/org.example.Spin.desktop";
    a.name = "Spin";
    a.cpu = 150;
    s.apps.push_back(a);
    return s;
}

} // namespace

TEST(DBusNotifier, TakesResponsesOnlyFromTheServerThatShowedTheNotification) {
    DBusNotifier notifier(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                        QStringLiteral("unconnected")));
    // Records by hand that the server with the bus name :1.5 showed id 7, along with the data to
    // return with an answer.
    notifier.noteShown(7, QStringLiteral(":1.5"), {{"app", "/apps/A"}});
    EXPECT_FALSE(notifier.accept(QStringLiteral(":1.9"), 7, QStringLiteral("QUIT")))
        << "another client on the bus";
    EXPECT_FALSE(notifier.accept(QStringLiteral(":1.5"), 8, QStringLiteral("QUIT")))
        << "an id this app never posted";
    EXPECT_FALSE(notifier.accept(QString(), 7, QStringLiteral("QUIT")));
    // The three refusals above must leave the record in place, or this valid answer would find
    // nothing. Accepting it uses the record up, so the QUIT below is refused.
    auto response = notifier.accept(QStringLiteral(":1.5"), 7, QStringLiteral("MUTE"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->actionIdentifier, "MUTE");
    EXPECT_EQ(response->userInfo.at("app"), "/apps/A");
    EXPECT_FALSE(notifier.accept(QStringLiteral(":1.5"), 7, QStringLiteral("QUIT")))
        << "answered once";

    notifier.noteShown(9, QStringLiteral(":1.5"), {});
    // A close notice from :1.9 must not drop what :1.5 showed, otherwise any client could make the
    // app ignore a real answer.
    notifier.forget(QStringLiteral(":1.9"), 9);
    EXPECT_EQ(notifier.pending(), 1u) << "only the server closes its notifications";
    notifier.forget(QStringLiteral(":1.5"), 9);
    EXPECT_EQ(notifier.pending(), 0u);
}

TEST(DBusNotifier, WithoutABusPostingDoesNothing) {
    DBusNotifier notifier(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                        QStringLiteral("nowhere")));
    EXPECT_FALSE(notifier.available());
    AlertEngine::registerCategories(notifier);
    notifier.add({.title = "t", .body = "b", .categoryIdentifier = "TAVRY_APP_ALERT"});
    spinFor(50);
    EXPECT_EQ(notifier.pending(), 0u);
}

TEST(DBusNotifier, AnAlertReachesTheServerWithItsActionsAndAnswersComeBack) {
    if (!haveBus()) GTEST_SKIP() << "needs a session bus (ctest runs this under dbus-run-session)";
    // A separate connection gives the server a bus name different from the notifier's, as a real
    // server would have.
    QDBusConnection serverBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server"));
    FakeNotificationServer server(serverBus);
    ASSERT_TRUE(server.start());

    DBusNotifier notifier(QDBusConnection::sessionBus());
    EXPECT_TRUE(notifier.available());
    FakeSettingsStore store;
    Prefs prefs(store, Prefs::Effects{});
    Time wall = std::chrono::system_clock::now();
    std::vector<std::string> quits;
    AlertEngine engine(prefs, store, notifier,
                       {.app = [](const std::string&) { return std::optional<AppUsage>(); },
                        .quit = [&](const AppUsage& a, bool) { quits.push_back(a.id); },
                        .showApp = {}},
                       [&] { return wall; });
    AlertEngine::registerCategories(notifier);
    notifier.setResponseHandler([&](const NotificationResponse& r) {
        if (auto it = r.userInfo.find("app"); it != r.userInfo.end())
            engine.handleAction(r.actionIdentifier, it->second);
    });

    // 150 percent for three minutes, sampled every 2 seconds.
    const Time start = wall;
    // The last of these samples is at 180 seconds, exactly the three minutes the alert text speaks
    // of. The time comes from each snapshot's date, so nothing has to wait.
    for (int t = 0; t <= 180; t += 2)
        engine.evaluate(spinning(start + std::chrono::seconds(t)));
    // Both conditions are needed: the server records the call first, and the notifier knows the id
    // only once the reply is back. An answer sent before that would match nothing.
    ASSERT_TRUE(spinUntil([&] { return server.calls.size() == 1 && notifier.pending() == 1; }));
    const auto& call = server.calls[0];
    EXPECT_EQ(call.appName, QStringLiteral("Vellicor"));
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.summary, QStringLiteral("Spin is using a lot of CPU"));
    EXPECT_EQ(call.body, QStringLiteral("150% of a core for 3 minutes or more."));
    // Actions travel as a flat list of pairs, each key followed by its label; the key is what
    // comes back in the signal.
    EXPECT_EQ(call.actions, (QStringList{"default", "Open", "QUIT", "Quit App", "MUTE",
                                         "Don't Alert for This App"}));
    EXPECT_EQ(call.hints.value("sound-name").toString(), QStringLiteral("message-new-instant"));
    EXPECT_EQ(call.timeout, -1);

    // Within the cooldown nothing more goes out.
    wall = start + std::chrono::minutes(10);
    for (int t = 182; t <= 400; t += 2)
        engine.evaluate(spinning(start + std::chrono::seconds(t)));
    // Nothing is expected to arrive, so there is no condition to wait for; the fixed wait gives a
    // wrong second call time to show up.
    spinFor(300);
    EXPECT_EQ(server.calls.size(), 1u);

    // A signal from another client, or for an id never posted, is dropped.
    QDBusConnection impostor =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    // The id is right, since the server's first call was answered with 40 + 1 = 41, but the sender
    // is wrong. The next line has the right sender and a wrong id.
    FakeNotificationServer::invoke(impostor, 41, QStringLiteral("MUTE"));
    server.invoke(99, QStringLiteral("MUTE"));
    spinFor(300);
    EXPECT_TRUE(engine.muted().empty());

    // The server's own answer mutes the app; a second answer to the same notification is not
    // taken.
    server.invoke(41, QStringLiteral("MUTE"));
    // The answer passes from the bus through the notifier to the response handler and on to the
    // engine, so it takes effect only while events are processed.
    ASSERT_TRUE(spinUntil([&] { return !engine.muted().empty(); }));
    EXPECT_EQ(*engine.muted().begin(), "/usr/share/applications/org.example.Spin.desktop");
    // Muting must also reach the settings store, not just the engine's memory.
    EXPECT_EQ(store.readStringList("mutedAlertApps")->size(), 1u);
    server.invoke(41, QStringLiteral("QUIT"));
    spinFor(200);
    EXPECT_TRUE(quits.empty());
}
