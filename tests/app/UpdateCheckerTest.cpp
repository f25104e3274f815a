/*
 * Tests the update check from the feed's text to the alert the user sees: version comparison, feed
 * decoding, bundle info, the checks themselves, the real message boxes and the menu command. Most
 * tests use the Checker fixture, where make() builds a checker from the fixture's fields and run()
 * queues one response, starts a check and spins the event loop until it is over. Alerts and opened
 * pages are noted in lists that the tests compare. Bundle info, built-in feed and stored settings
 * must be set before make(), while the clock and the alert's answer are read at each call and may
 * change between checks.
 */
#include "app/updates/UpdateChecker.h"

#include "app/AppState.h"
#include "app/MenuCommands.h"
#include "fakes/FakeHttpClient.h"
#include "fakes/FakeSettingsStore.h"
#include "support/FixedMonitor.h"
#include "support/SpinUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
using vellicor::test::spinUntil;
using namespace std::chrono_literals;
using Answer = UpdateChecker::UpdateAnswer;

namespace {

// A whole second, so that the time written to the settings as text reads back equal.
const Time start = timeFromSecondsSince1970(1'800'000'000);

// Writes the JSON by hand. Without a build the key is left out, not set to null. `more` goes in as
// it stands before the closing brace, so it must begin with a comma and have its strings escaped
// already.
std::string feed(const std::string& version, std::optional<int> build = std::nullopt,
                 const std::string& more = "") {
    std::string text = R"({"version": ")" + version + R"(", "url": "https://vellicor.dev/get")";
    if (build) text += R"(, "build": )" + std::to_string(*build);
    return text + more + "}";
}

// The checker over a feed played by the test, settings in memory, a clock the test sets and
// alerts that note what they show and answer as told. The app is version 1.2, build 41, on a
// system at 14.3.1.
class Checker : public ::testing::Test {
protected:
    // One alert as it was opened, with its kind: "update", "upToDate" or "failed".
    struct Shown {
        std::string alert, title, text;
        bool checking; // the checker's flag while the alert was open
    };
    // Outlives a checker.reset(), so building a second checker over it plays a new launch of the
    // app.
    FakeSettingsStore settings;
    FakeHttpClient http;
    Time clock = start;
    BundleInfo info{.shortVersion = "1.2", .version = "41", .updateURL = std::nullopt};
    std::string builtInFeed = "https://updates.example/version.json";
    // "Later" neither opens a page nor stores a skipped version, so checks can be repeated without
    // one affecting the next.
    Answer answer = Answer::later;
    std::vector<Shown> shown;
    std::vector<QUrl> opened;
    // Declared last and so destroyed first, before the settings, client and lists that its
    // callbacks use.
    std::unique_ptr<UpdateChecker> checker;

    // Replaces any earlier checker. The callbacks capture the fixture, so they see its fields as
    // they are when called.
    UpdateChecker& make() {
        // Builds a callback that files an alert under the given kind. It asks `checker` for its
        // flag only when the alert opens, by which time make() has assigned it.
        auto note = [this](const char* alert) {
            return [this, alert](const std::string& title, const std::string& text) {
                shown.push_back({alert, title, text, checker->checking()});
            };
        };
        checker = std::make_unique<UpdateChecker>(UpdateChecker::Parts{
            .settings = settings,
            .http = http,
            .info = info,
            .builtInFeed = builtInFeed,
            .systemVersion = "14.3.1",
            .prompts = {.update =
                            [this, note](const std::string& title, const std::string& text) {
                                // The note is taken before the answer is returned, so it records
                                // the state while the check still waits for the user.
                                note("update")(title, text);
                                return answer;
                            },
                        .upToDate = note("upToDate"),
                        .failed = note("failed")},
            .openURL =
                [this](const QUrl& url) {
                    opened.push_back(url);
                    return true;
                },
            .clock = [this] { return clock; },
        });
        return *checker;
    }

    // One check answered with `response`; returns once it is over.
    void run(bool userInitiated, HttpResponse response) {
        // A test that needs nothing special can call run() directly. One that has to act on the
        // checker first calls make() itself.
        if (!checker) make();
        // Queued before the check starts, so that the fake client has something to answer with.
        http.responses.push_back(std::move(response));
        checker->check(userInitiated);
        // A timeout here ends run() only. The test goes on and fails at its own checks.
        ASSERT_TRUE(spinUntil([this] { return !checker->checking(); }));
    }

    // The kinds in the order shown, so one comparison covers which alerts came, how many, and
    // silence as an empty list.
    std::vector<std::string> alerts() const {
        std::vector<std::string> kinds;
        for (const auto& s : shown)
            kinds.push_back(s.alert);
        return kinds;
    }
};

} // namespace

TEST(CompareVersions, OrdersDottedNumbersPieceByPiece) {
    struct Case {
        const char *a, *b;
        int expected;
    };
    // The result is -1, 0 or 1. A piece counts as a number only if all of it is one, sign
    // included: "1.2beta" becomes 1, 0 and falls below 1, 2, while "1.-1" becomes 1, -1 and falls
    // below 1, 0.
    for (const Case& c : std::vector<Case>{
             {"1.10", "1.9", 1}, // numbers, not text
             {"1.9", "1.10", -1},
             {"1.2", "1.2.0", 0},    // a missing piece counts 0
             {"1..2", "1.2", 0},     // empty pieces are dropped
             {"1.2beta", "1.2", -1}, // "2beta" counts 0
             {"2", "1.99.99", 1},
             {"+3", "3", 0},
             {"1.-1", "1", -1},
             {"99999999999999999999", "0", 0}, // too large for 64 bits: 0
             {"", "0.0", 0},
         })
        EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(UpdateFeed, DecodesStrictlyAndIgnoresUnknownKeys) {
    const auto full = UpdateChecker::decodeRelease(
        R"({"version": "1.3", "build": 7, "url": "https://x.dev/a", "notes": "Faster.",
            "minimumSystemVersion": "14.4", "channel": "beta"})");
    ASSERT_TRUE(full);
    // Compares the whole release, so the unknown "channel" key must leave no trace while all five
    // known keys come through.
    EXPECT_EQ(*full, (UpdateChecker::Release{.version = "1.3",
                                             .build = 7,
                                             .url = "https://x.dev/a",
                                             .notes = "Faster.",
                                             .minimumSystemVersion = "14.4"}));
    // For the optional keys null means the same as a missing key.
    const auto bare = UpdateChecker::decodeRelease(
        R"({"version": "1.3", "url": "https://x.dev/a", "build": null, "notes": null})");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->build);
    EXPECT_FALSE(bare->notes);

    // One bad value rejects the whole release, even in an optional key: a build of "7" is neither
    // read as 7 nor dropped on its own.
    for (const char* invalid : {
             R"({"version": "1.3"})",                                         // no url
             R"({"url": "https://x.dev/a"})",                                 // no version
             R"({"version": "1.3", "url": "https://x.dev/a", "build": "7"})", // a string
             R"({"version": 1.3, "url": "https://x.dev/a"})",
             R"({"version": "1.3", "url": "https://x.dev/a", "build": 7.5})",
             R"({"version": "1.3", "url": "https://x.dev/a", "notes": 5})",
             R"([{"version": "1.3", "url": "https://x.dev/a"}])",
             R"({"version": "1.3", "url": "https://x.dev/a")", // cut off
             "<html>Not found</html>",
             "",
         })
        EXPECT_FALSE(UpdateChecker::decodeRelease(invalid)) << invalid;
}

TEST(BundleInfo, TakesTextValuesAndAWholeBuildNumber) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("vellicor-info-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "Info.json";
    // The stream is a temporary, closed and flushed at the end of the statement, so read() finds
    // the complete file.
    std::ofstream(file) << R"({"CFBundleShortVersionString": "2.1", "CFBundleVersion": "+310",
                               "TavryUpdateURL": 5})";
    BundleInfo info = BundleInfo::read(file);
    EXPECT_EQ(info.currentVersion(), "2.1");
    EXPECT_EQ(info.currentBuild(), 310);
    // The number 5 is not text, so the address counts as missing, while "+310" above is accepted
    // as 310.
    EXPECT_FALSE(info.updateURL);

    // Opening the file again empties it first. The version is now a number instead of text and
    // falls back to "0", and "0.1.0" is not a whole number, so the build is 0.
    std::ofstream(file) << R"({"CFBundleShortVersionString": 2, "CFBundleVersion": "0.1.0"})";
    info = BundleInfo::read(file);
    EXPECT_EQ(info.currentVersion(), "0");
    EXPECT_EQ(info.currentBuild(), 0);

    // The entire text must be a number that fits: "12a" gives 0, not 12, and twenty nines give 0
    // too. A negative number is taken as it is.
    for (const char* build : {"", "12a", "99999999999999999999", "-7"}) {
        info.version = build;
        EXPECT_EQ(info.currentBuild(), std::string(build) == "-7" ? -7 : 0) << build;
    }
    // A missing file is no error. It reads like one without any of the keys.
    EXPECT_EQ(BundleInfo::read(folder / "missing.json").currentVersion(), "0");
    std::filesystem::remove_all(folder);
}

TEST_F(Checker, AsksTheFeedOnceWithoutCacheWithinTheLimits) {
    run(true, FakeHttpClient::answer(200, feed("1.2")));
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url, builtInFeed);
    EXPECT_EQ(http.requests[0].timeout, 15s);
    // One mebibyte, 1,048,576 bytes.
    EXPECT_EQ(http.requests[0].maxBody, 1u << 20);
}

// Each row runs on a fresh checker with empty settings, first against a feed that offers 9.0 and
// then against the row's own feed.
TEST_F(Checker, OffersOnlyANewerReleaseAndAutomaticChecksRespectTheSkippedVersion) {
    struct Case {
        std::string version;
        std::optional<int> build;
        std::optional<std::string> skipped;
        bool userInitiated;
        std::string alert; // none: silent
        bool available;
    };
    // The app is 1.2 build 41. The build decides only between equal versions: 1.2 build 42 is
    // newer, 1.1.9 build 99 is not. A skipped version silences automatic checks only. "1.2.0"
    // compares equal to "1.2" but is not the same text, so a skip of "1.2" does not cover it.
    const std::vector<Case> cases{
        {"1.3", std::nullopt, std::nullopt, false, "update", true},
        {"1.3", std::nullopt, "1.4", false, "update", true},
        {"1.3", std::nullopt, "1.3", false, "", false},
        {"1.3", std::nullopt, "1.3", true, "update", true},
        {"1.2", 42, std::nullopt, false, "update", true}, // same version, newer build
        {"1.2.0", 42, "1.2", false, "update", true},      // the skip is exact text
        {"1.2", 42, "1.2", false, "", false},
        {"1.2", 42, "1.2", true, "update", true},
        {"1.2", 41, std::nullopt, true, "upToDate", false},
        {"1.2", std::nullopt, std::nullopt, true, "upToDate", false}, // no build counts 0
        {"1.2", std::nullopt, std::nullopt, false, "", false},
        {"1.1.9", 99, std::nullopt, true, "upToDate", false},
        {"1.1.9", 99, std::nullopt, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version + " skipped " + c.skipped.value_or("-") +
                     (c.userInitiated ? " by the user" : " automatically"));
        shown.clear();
        settings.stored.clear();
        // Drops the old checker before the settings for this row are written, so that the new one
        // starts from them.
        checker.reset();
        if (c.skipped) settings.writeString("updateSkippedVersion", *c.skipped);
        make();
        // Something offered earlier is cleared by a check that finds nothing to offer.
        run(true, FakeHttpClient::answer(200, feed("9.0")));
        // Forgets the alert for 9.0, so that only the row's own alert is compared.
        shown.clear();
        run(c.userInitiated, FakeHttpClient::answer(200, feed(c.version, c.build)));
        EXPECT_EQ(alerts(),
                  c.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alert});
        // 9.0 was on offer until now, so false here means that the second check withdrew it.
        EXPECT_EQ(checker->available().has_value(), c.available);
        if (c.available) {
            EXPECT_EQ(checker->available()->version, c.version);
        }
    }
}

TEST_F(Checker, FailuresSpeakOnlyToTheUserAndLeaveTheLastCheckAsItWas) {
    // An old time, so that the successful check below visibly replaces it.
    settings.writeString("updateLastChecked", "2026-01-01T00:00:00Z");
    make();
    run(true, FakeHttpClient::answer(200, feed("1.3")));
    const auto offered = checker->available();
    const auto lastChecked = settings.readString("updateLastChecked");
    ASSERT_TRUE(offered);
    ASSERT_NE(lastChecked, "2026-01-01T00:00:00Z");

    // With the clock moved on, a failed check that stored its time would write a different text.
    // At an unchanged clock the comparison below could not tell.
    clock += 1h;
    // The 500 answer carries a valid, newer feed, so the status alone has to make it fail. A 304
    // counts as a failure as well.
    const std::vector<HttpResponse> failures{
        FakeHttpClient::answer(304, ""),
        FakeHttpClient::answer(404, "Not found"),
        FakeHttpClient::answer(500, feed("1.4")),
        FakeHttpClient::answer(200, R"({"version": "1.4"})"), // no url
        FakeHttpClient::answer(200, "{"),
        {.received = false, .error = "timed out"},
    };
    // The same failures twice: the user gets one alert for each, the automatic check none. The
    // offer of 1.3 and the stored time survive both rounds.
    for (bool user : {true, false}) {
        for (const HttpResponse& failure : failures) {
            SCOPED_TRACE(std::to_string(failure.status) + (user ? " by the user" : ""));
            shown.clear();
            run(user, failure);
            EXPECT_EQ(alerts(),
                      user ? std::vector<std::string>{"failed"} : std::vector<std::string>{});
            if (user) {
                EXPECT_EQ(shown[0].title, "Couldn’t check for updates");
                EXPECT_EQ(shown[0].text, "Check your internet connection and try again.");
            }
            EXPECT_EQ(checker->available(), offered);
            EXPECT_EQ(settings.readString("updateLastChecked"), lastChecked);
            EXPECT_FALSE(checker->checking());
        }
    }
}

TEST_F(Checker, ASuccessfulCheckIsRememberedAcrossLaunches) {
    clock = start + 400ms; // stored in whole seconds
    run(false, FakeHttpClient::answer(200, feed("1.2")));
    // In memory the time keeps its 400 ms. Only the stored text is cut to the second, which is why
    // the checker built below reports `start`.
    EXPECT_EQ(checker->lastChecked(), clock);
    EXPECT_EQ(settings.readString("updateLastChecked"), formatISO8601(start));

    // The settings stay, so the new checker knows the last check only from what was stored.
    checker.reset();
    make();
    EXPECT_EQ(checker->lastChecked(), start);
}

TEST_F(Checker, AnAutomaticCheckIsDueTwentyHoursAfterTheLastSuccessfulOne) {
    struct Case {
        std::optional<std::chrono::seconds> age; // of "updateLastChecked"
        bool automatic;
        bool runs;
    };
    // Twenty hours are 72,000 seconds, and the limit itself is already due: 71,999 is too early,
    // 72,000 runs. With no earlier check it runs at once, unless automatic checks are off.
    for (const Case& c : std::vector<Case>{
             {std::nullopt, true, true},
             {71999s, true, false},
             {72000s, true, true},
             {-60s, true, false}, // a last check in the future
             {std::nullopt, false, false},
             {72000s, false, false},
         }) {
        SCOPED_TRACE((c.age ? std::to_string(c.age->count()) + " s" : std::string("never")) +
                     (c.automatic ? "" : ", automatic checks off"));
        settings.stored.clear();
        http.requests.clear();
        // Rows that run no check leave their queued response behind, so the list is emptied for
        // each row.
        http.responses.clear();
        checker.reset();
        // A negative age gives a time after `start`: -60 s stores one minute ahead.
        if (c.age) settings.writeString("updateLastChecked", formatISO8601(start - *c.age));
        if (!c.automatic) settings.writeBool("autoCheckUpdates", false);
        make();
        http.responses.push_back(FakeHttpClient::answer(200, feed("1.2")));
        checker->checkAutomaticallyIfDue();
        EXPECT_TRUE(http.requests.empty()); // the check starts from the event loop
        // A due check ends this wait as soon as it asks. For the other rows the 100 ms give a
        // wrongly started check the time to show itself, and the count below decides.
        spinUntil([this] { return !http.requests.empty(); }, c.runs ? 3000 : 100);
        EXPECT_EQ(http.requests.size(), c.runs ? 1u : 0u);
        // Lets the check finish before the next row discards its checker.
        spinUntil([this] { return !checker->checking(); });
    }
    // The user's command checks whatever the setting says.
    run(true, FakeHttpClient::answer(200, feed("1.2")));
    // The last row has automatic checks off and made no request, so the one counted here is the
    // user's.
    EXPECT_EQ(http.requests.size(), 1u);
}

TEST_F(Checker, AutomaticChecksAreOnByDefaultAndTheSwitchIsSaved) {
    make();
    EXPECT_TRUE(checker->automaticChecks());
    int changes = 0;
    QObject::connect(checker.get(), &UpdateChecker::automaticChecksChanged, [&] { ++changes; });
    // Set twice to the same value: the second call changes nothing, so the signal is expected only
    // once.
    checker->setAutomaticChecks(false);
    checker->setAutomaticChecks(false);
    EXPECT_FALSE(checker->automaticChecks());
    // Throws, and so fails the test, if the key is missing or was stored as something other than a
    // bool.
    EXPECT_EQ(std::get<bool>(settings.stored.at("autoCheckUpdates")), false);
    EXPECT_EQ(changes, 1);
}

TEST_F(Checker, ACheckWhileOneRunsDoesNothingAndTheCheckLastsUntilItsAlertIsAnswered) {
    make();
    // Keeps the response back until release(), so the first check stays under way while the others
    // are tried.
    http.hold = true;
    http.responses.push_back(FakeHttpClient::answer(200, feed("1.3")));
    checker->check(true);
    checker->check(true);
    checker->checkAutomaticallyIfDue();
    // An automatic check starts from the event loop, so it needs a turn here before the count can
    // prove that it did not ask.
    QApplication::processEvents();
    checker->check(false);
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_TRUE(checker->checking());
    // The response, the alert and its answer all pass within this call, so no waiting is needed
    // before the checks below.
    http.release();
    EXPECT_EQ(alerts(), std::vector<std::string>{"update"});
    // The flag stays up while the alert is open, so no second check can start behind it.
    EXPECT_TRUE(shown[0].checking);
    EXPECT_FALSE(checker->checking());
}

TEST_F(Checker, TheUpdateAlertSaysWhatIsNewAndWhatTheReleaseNeeds) {
    struct Case {
        std::string more; // further keys of the feed
        std::string text;
    };
    const std::string tail = "\n\nDownload the new version, then drag it into Applications to "
                             "replace this one. Your settings stay as they are.";
    // The parts keep a fixed order: the current version, then the notes or the required system,
    // then the tail. Empty notes add no heading. The requirement appears only if the system,
    // 14.3.1, is older: 14.4 is named, 14.3.1 and 14 are not. Markup in the notes passes through
    // unchanged.
    for (const Case& c : std::vector<Case>{
             {"", "You have version 1.2." + tail},
             {R"(, "notes": "")", "You have version 1.2." + tail},
             {R"(, "notes": "Faster <b>charts</b> & more.")",
              "You have version 1.2.\n\nWhat’s new:\nFaster <b>charts</b> & more." + tail},
             {R"(, "minimumSystemVersion": "14.4")",
              "You have version 1.2.\n\nThis update needs system version 14.4 or later." + tail},
             {R"(, "minimumSystemVersion": "14.3.1")", "You have version 1.2." + tail},
             {R"(, "minimumSystemVersion": "14", "notes": "Fixes.")",
              "You have version 1.2.\n\nWhat’s new:\nFixes." + tail},
         }) {
        shown.clear();
        run(true, FakeHttpClient::answer(200, feed("1.3", std::nullopt, c.more)));
        ASSERT_EQ(alerts(), std::vector<std::string>{"update"});
        EXPECT_EQ(shown[0].title, "Vellicor 1.3 is available");
        EXPECT_EQ(shown[0].text, c.text);
    }
    // Notes of nearly a megabyte: the first 10 KB are shown, cut before a whole character.
    std::string notes;
    // Each round adds 62 bytes, twenty signs of three bytes and a two-byte JSON escape, so the
    // notes end at most 139 bytes below the feed limit. The other keys fit into that room.
    while (notes.size() < UpdateChecker::maxFeedBytes - 200)
        notes += "€€€€€€€€€€€€€€€€€€€€\\n";
    shown.clear();
    run(true,
        FakeHttpClient::answer(200, feed("1.3", std::nullopt, R"(, "notes": ")" + notes + "\"")));
    ASSERT_EQ(alerts(), std::vector<std::string>{"update"});
    const std::string head = "You have version 1.2.\n\nWhat’s new:\n";
    ASSERT_TRUE(shown[0].text.starts_with(head + "€"));
    ASSERT_TRUE(shown[0].text.ends_with("€…" + tail));
    // The 3 is the size of "…" in UTF-8, so only bytes of the notes themselves are counted.
    const std::size_t noteBytes = shown[0].text.size() - head.size() - tail.size() - 3;
    EXPECT_LE(noteBytes, UpdateChecker::maxNotesShown);
    // A "€" takes three bytes, so a cut that keeps whole characters stops at most two bytes short
    // of the limit.
    EXPECT_GE(noteBytes, UpdateChecker::maxNotesShown - 2);

    shown.clear();
    run(true, FakeHttpClient::answer(200, feed("1.2")));
    EXPECT_EQ(shown[0].title, "You’re up to date");
    EXPECT_EQ(shown[0].text, "Vellicor 1.2 is the newest version.");
}

TEST_F(Checker, TheSystemVersionIsComparedAsMajorMinorPatch) {
    make();
    UpdateChecker::Release release{.version = "2", .url = "https://x.dev"};
    // A missing piece counts 0, so "14" asks for 14.0.0. An equal version is enough: 14.3.1 meets
    // itself but not 14.3.2.
    for (auto [minimum, meets] : std::vector<std::pair<const char*, bool>>{
             {"14.4", false}, {"14.3.1", true}, {"14.3.2", false}, {"14", true}, {"13.9", true}}) {
        release.minimumSystemVersion = minimum;
        EXPECT_EQ(checker->systemMeetsMinimum(release), meets) << minimum;
    }
}

TEST_F(Checker, TheAnswersOpenTheDownloadPageLaterOrSkipTheVersion) {
    answer = Answer::download;
    run(true, FakeHttpClient::answer(200, feed("1.3")));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://vellicor.dev/get")});
    // Opening the page does not end the offer. The version stays available until it is skipped or
    // a later check finds nothing to offer.
    EXPECT_TRUE(checker->available());

    answer = Answer::later;
    run(false, FakeHttpClient::answer(200, feed("1.3")));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(checker->available());

    answer = Answer::skip;
    run(false, FakeHttpClient::answer(200, feed("1.3")));
    // Skipping stores the version's text for later automatic checks and withdraws the offer at
    // once.
    EXPECT_EQ(settings.readString("updateSkippedVersion"), "1.3");
    EXPECT_FALSE(checker->available());
    // Skipped: the automatic check is silent, a newer release speaks again.
    shown.clear();
    clock += 21h;
    run(false, FakeHttpClient::answer(200, feed("1.3")));
    EXPECT_TRUE(shown.empty());
    // Only 1.3 is stored as skipped, so 1.4 brings the alert back without the user asking.
    run(false, FakeHttpClient::answer(200, feed("1.4")));
    EXPECT_EQ(alerts(), std::vector<std::string>{"update"});
}

TEST_F(Checker, OnlyAnHttpsDownloadPageIsOpened) {
    make();
    for (auto [url, opens] : std::vector<std::pair<const char*, bool>>{
             {"https://vellicor.dev/download?v=1.3", true},
             {"HTTPS://vellicor.dev/x", true},
             {"http://vellicor.dev/download", false},
             {"file:///etc/passwd", false},
             {"javascript:alert(1)", false},
             {"ssh://host/x", false},
             {"https://", false},
             {"/download", false},
             {"", false},
         }) {
        opened.clear();
        // Calls the opening step directly, without a check or an alert. `opened` records what
        // would have gone to the desktop.
        checker->openDownload({.version = "1.3", .url = url});
        EXPECT_EQ(opened.size(), opens ? 1u : 0u) << url;
    }
}

TEST_F(Checker, TheFeedIsAnHttpsAddressFromInfoJsonOrTheBuiltInOne) {
    struct Case {
        std::optional<std::string> override;
        std::string feed;
    };
    // An address that is missing, malformed or not https is no error: the built-in feed takes its
    // place.
    for (const Case& c : std::vector<Case>{
             {"https://mirror.example/feed.json", "https://mirror.example/feed.json"},
             {std::nullopt, builtInFeed},
             {"", builtInFeed},
             {"not a url at all", builtInFeed},
             {"http://mirror.example/feed.json", builtInFeed},
             {"file:///tmp/feed.json", builtInFeed},
         }) {
        info.updateURL = c.override;
        make();
        EXPECT_EQ(checker->feedURL(), c.feed) << c.override.value_or("(none)");
    }
}

TEST_F(Checker, AFeedThatIsNotHttpsIsNeverAsked) {
    // Has to come before run(), which builds the checker from this field.
    builtInFeed = "http://updates.example/version.json";
    run(true, FakeHttpClient::answer(200, feed("1.3")));
    // The check ends before any request is sent, and the queued response stays unused.
    EXPECT_TRUE(http.requests.empty());
    EXPECT_EQ(alerts(), std::vector<std::string>{"failed"});
}

// The app's own alert shows what the feed says as plain text and answers with the button
// pressed.
TEST(UpdateAlerts, ShowTheFeedsTextsAsPlainText) {
    // These are the app's real prompts, with message boxes, not the fixture's callbacks.
    const auto prompts = UpdateChecker::alerts();
    const std::string notes = "<b>Bold</b> & <a href=\"file:///etc/passwd\">link</a>";
    for (auto [button, expected] :
         std::vector<std::pair<QString, Answer>>{{"Download Update", Answer::download},
                                                 {"Later", Answer::later},
                                                 {"Skip This Version", Answer::skip}}) {
        QStringList texts;
        bool plain = true;
        // update() blocks in the alert's own event loop. The timer is set beforehand, fires inside
        // that loop and presses the button from there.
        QTimer::singleShot(0, [&, button = button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            for (QLabel* label : box->findChildren<QLabel*>()) {
                texts << label->text();
                // Qt's default for labels detects rich text by itself and would draw the tags as
                // formatting, so each label in the box must be set to plain text.
                plain = plain && label->textFormat() == Qt::PlainText;
            }
            // Only a click ends the modal alert, so the titles in the table must match the
            // buttons' texts exactly.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) b->click();
        });
        EXPECT_EQ(prompts.update("Vellicor <i>9</i> is available", notes), expected);
        EXPECT_TRUE(plain);
        EXPECT_TRUE(texts.contains("Vellicor <i>9</i> is available"))
            << texts.join("|").toStdString();
        EXPECT_TRUE(texts.contains(QString::fromStdString(notes)));
    }
}

// Long notes scroll in a text box of their own; the alert keeps the size of a dialog.
TEST(UpdateAlerts, ShowLongNotesInAScrollingText) {
    const auto prompts = UpdateChecker::alerts();
    std::string text = "You have version 1.2.\n\nWhat’s new:\n";
    for (int i = 0; i < 400; ++i)
        text += "Line " + std::to_string(i) + " of the notes, <b>plain</b>.\n";
    QSize size;
    QString scrolled;
    // Both start at the failing value, so a callback that never reaches the box cannot pass the
    // test.
    bool readOnly = false, labelShown = true;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        size = box->size();
        // Looked up by object name, so the name is part of what this test fixes. If no such box is
        // found, `scrolled` stays empty and the comparison below fails.
        if (auto* notes = box->findChild<QPlainTextEdit*>("informativeText")) {
            scrolled = notes->toPlainText();
            readOnly = notes->isReadOnly();
        }
        labelShown = false;
        for (QLabel* label : box->findChildren<QLabel*>())
            labelShown = labelShown || (label->isVisible() && label->text().contains("Line 1 "));
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Later") b->click();
    });
    EXPECT_EQ(prompts.update("Vellicor 1.3 is available", text), Answer::later);
    // The box holds the complete text, all 400 lines, with nothing shortened.
    EXPECT_EQ(scrolled, QString::fromStdString(text));
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(labelShown);
    // 400 lines are far taller than 600 pixels, so the alert can only stay within this if the
    // notes scroll.
    EXPECT_LE(size.height(), 600);
    EXPECT_LE(size.width(), 800);
}

// The action exists from the start but is disabled. Handing over the callback is what enables it,
// and triggering it calls that callback once.
TEST(CheckForUpdatesCommand, IsDisabledUntilConnectedAndComesFirstInTheAppMenu) {
    test::FixedMonitor monitor;
    AppState state;
    MenuCommands commands(state, *monitor);
    QAction* check = commands.checkForUpdatesAction();
    EXPECT_EQ(check->text(), "Check for Updates…");
    EXPECT_FALSE(check->isEnabled());
    int checks = 0;
    commands.setCheckForUpdates([&] { ++checks; });
    EXPECT_TRUE(check->isEnabled());
    check->trigger();
    EXPECT_EQ(checks, 1);

    QWidget window;
    QMenuBar bar(&window);
    commands.fill(bar, window);
    const QList<QAction*> items = bar.actions().at(0)->menu()->actions();
    ASSERT_FALSE(items.isEmpty());
    // Compares pointers: the menu must hold the very action tested above, not another with the
    // same text.
    EXPECT_EQ(items.at(0), check);
}
