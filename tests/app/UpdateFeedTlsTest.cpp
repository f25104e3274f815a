// The update check end to end: Qt's network access against a local HTTPS server (Python's
// http.server with ssl), whose certificate is made for this run and trusted by the clients of
// this test alone.

#include "app/updates/UpdateChecker.h"
#include "fakes/FakeSettingsStore.h"
#include "platform/QtHttpClient.h"
#include "support/ChildGroups.h"
#include "support/SpinUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace vellicor;
using vellicor::test::ChildGroups;
using vellicor::test::spinUntil;
using namespace std::chrono_literals;

namespace {

// One certificate and one server process serve the whole suite. SetUpTestSuite fills the three
// static members, and a failed assertion there leaves the function at once with origin still
// empty, which is why each test first asserts that origin is set.
class FeedServer : public ::testing::Test {
protected:
    static inline QTemporaryDir* folder = nullptr;
    static inline QProcess* server = nullptr;
    static inline QString origin; // "https://127.0.0.1:PORT"

    static QString path(const char* name) { return folder->filePath(QString::fromUtf8(name)); }

    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        ASSERT_TRUE(folder->isValid());
        QProcess openssl;
        openssl.start(QStringLiteral(VELLICOR_OPENSSL),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                       path("key.pem"), "-out", path("cert.pem")});
        ASSERT_TRUE(openssl.waitForFinished(30000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the server starts.
        std::ofstream(path("version.json").toStdString())
            << R"({"version": "9.9", "url": "https://vellicor.dev/get", "notes": "Faster."})";

        server = new QProcess;
        // Runs in the child before it becomes the server and makes it the leader of a new process
        // group. The group's id is then the child's pid, the number ChildGroups is given below.
        server->setChildProcessModifier([] { ::setpgid(0, 0); });
        server->start(QStringLiteral(VELLICOR_PYTHON),
                      {QStringLiteral(VELLICOR_FEED_SERVER), path("cert.pem"), path("key.pem"),
                       path("version.json")});
        ChildGroups::track(static_cast<pid_t>(server->processId()));
        // The port is not known beforehand: the first line the server prints names it, for example
        // "41234\n", which ends the origin as 41234 once trimmed.
        ASSERT_TRUE(server->waitForReadyRead(20000))
            << server->readAllStandardError().toStdString();
        const QString port = QString::fromUtf8(server->readLine()).trimmed();
        ASSERT_FALSE(port.isEmpty());
        origin = QStringLiteral("https://127.0.0.1:") + port;
    }

    static void TearDownTestSuite() {
        // server is still null if the set-up stopped before creating it. It is ended before the
        // folder is deleted, because deleting a QTemporaryDir removes the files the server was
        // started with.
        if (server) {
            ChildGroups::end(static_cast<pid_t>(server->processId()), false);
            server->waitForFinished();
        }
        delete server;
        delete folder;
    }

    // Trusts the certificate made for this run, and nothing else.
    static QSslConfiguration trustingTheTestServer() {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // This replaces the list of the default configuration; adding to it would leave the
        // system's authorities trusted as well.
        tls.setCaCertificates(QSslCertificate::fromPath(path("cert.pem")));
        return tls;
    }

    // Turns the callback of get() into a return value. The wait of 20 s is longer than the default
    // timeout of 15 s, so a request that times out can still deliver its response. If none comes,
    // the test is marked as failed and an empty response is returned.
    static HttpResponse fetch(HttpClient& client, const QString& address,
                              std::chrono::milliseconds timeout = 15s) {
        std::optional<HttpResponse> response;
        client.get({.url = address.toStdString(), .timeout = timeout, .maxBody = 1 << 20},
                   [&](HttpResponse r) { response = std::move(r); });
        EXPECT_TRUE(spinUntil([&] { return response.has_value(); }, 20000));
        return response.value_or(HttpResponse{});
    }
};

} // namespace

TEST_F(FeedServer, TheCheckerFindsTheNewReleaseOverTls) {
    ASSERT_FALSE(origin.isEmpty());
    QtHttpClient client(trustingTheTestServer());
    FakeSettingsStore settings;
    std::vector<std::string> shown;
    // The three prompts all end up in `shown`, so the check for exactly one entry also rules out a
    // further prompt of another kind.
    auto note = [&](const std::string& title, const std::string& text) {
        shown.push_back(title + " | " + text);
    };
    UpdateChecker checker({
        .settings = settings,
        .http = client,
        .info = {.shortVersion = "1.0", .version = "1", .updateURL = std::nullopt},
        .builtInFeed = (origin + "/version.json").toStdString(),
        .systemVersion = "12",
        .prompts = {.update =
                        [&](const std::string& title, const std::string& text) {
                            note(title, text);
                            return UpdateChecker::UpdateAnswer::later;
                        },
                    .upToDate = note,
                    .failed = note},
    });
    checker.check(true);
    ASSERT_TRUE(spinUntil([&] { return !checker.checking(); }, 20000));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, shown[0].find(" | ")), "Vellicor 9.9 is available");
    EXPECT_NE(shown[0].find("What’s new:\nFaster."), std::string::npos);
    // Answering `later` does not discard the release: it stays available, with the url from
    // version.json.
    ASSERT_TRUE(checker.available());
    EXPECT_EQ(checker.available()->url, "https://vellicor.dev/get");
    EXPECT_TRUE(checker.lastChecked());
}

TEST_F(FeedServer, ACertificateTheSystemDoesNotTrustIsRefused) {
    ASSERT_FALSE(origin.isEmpty());
    QtHttpClient client; // the system's trusted certificates only
    const HttpResponse response = fetch(client, origin + "/version.json");
    EXPECT_FALSE(response.received);
    EXPECT_FALSE(response.error.empty());
}

TEST_F(FeedServer, AnswersAreTakenWholeWithinTheirLimitsOnly) {
    ASSERT_FALSE(origin.isEmpty());
    QtHttpClient client(trustingTheTestServer());

    HttpResponse response = fetch(client, origin + "/version.json");
    EXPECT_TRUE(response.received);
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(UpdateChecker::decodeRelease(response.body));

    // `received` says that an HTTP answer came, whatever its status: a 404 counts, a refused
    // certificate or a timeout does not.
    response = fetch(client, origin + "/gone");
    EXPECT_TRUE(response.received);
    EXPECT_EQ(response.status, 404);

    // Both must fail on the maxBody set in fetch, 1 << 20 or 1,048,576 bytes, and no part already
    // read may be handed on as a body.
    for (const char* tooLarge : {"/big", "/big-unsized"}) {
        response = fetch(client, origin + tooLarge);
        EXPECT_FALSE(response.received) << tooLarge;
        EXPECT_EQ(response.error, "the answer is larger than allowed") << tooLarge;
        EXPECT_TRUE(response.body.empty()) << tooLarge;
    }
    // https never leads to http.
    response = fetch(client, origin + "/to-http");
    EXPECT_FALSE(response.received);

    response = fetch(client, origin + "/slow", 500ms);
    EXPECT_FALSE(response.received);
    EXPECT_EQ(response.error, "timed out");
}
