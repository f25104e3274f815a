/*
 * Drives AppDelegate through its start, its hand-over to another copy, alert responses and
 * housekeeping, with fakes in place of the system. The fixture owns the services, and make()
 * connects them to a shared log and builds the delegate over them; a test then launches it, or
 * calls housekeep() directly. The log shows the order of the steps, while quitting only raises a
 * counter, so the test process goes on. Values that make() copies, such as the bundle and the
 * delay of the update check, must be set before it is called.
 */
#include "app/AppDelegate.h"

#include "app/AppState.h"
#include "app/StatusBar.h"
#include "app/updates/UpdateChecker.h"
#include "fakes/FakeBundleInstaller.h"
#include "fakes/FakeDesktopActions.h"
#include "fakes/FakeHttpClient.h"
#include "fakes/FakeInstanceChannel.h"
#include "fakes/FakeListeningSockets.h"
#include "fakes/FakeNotifier.h"
#include "fakes/FakeProcessTraffic.h"
#include "fakes/FakeSettingsStore.h"
#include "fakes/FakeToolLauncher.h"
#include "sampling/SerialQueue.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/history/HistoryStore.h"
#include "support/FixedMonitor.h"
#include "support/IdleCollectors.h"
#include "tests/app/FakeTrayHost.h"
#include "ui/kit/ThemeSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;
using Log = std::vector<std::string>;

namespace {

// A notifier that notes when the delegate takes its responses and sets its categories.
class LoggingNotifier final : public FakeNotifier {
public:
    // Refers to the fixture's log, which therefore has to be declared before the notifier.
    Log& log;
    explicit LoggingNotifier(Log& l) : log(l) {}
    // Notes the call and passes it on, so the categories can still be read from the fake
    // afterwards; the response handler below works the same way.
    void setCategories(std::vector<NotificationCategory> c) override {
        log.push_back("categories");
        FakeNotifier::setCategories(std::move(c));
    }
    void setResponseHandler(std::function<void(const NotificationResponse&)> h) override {
        log.push_back("responses");
        FakeNotifier::setResponseHandler(std::move(h));
    }
};

// A Monitor that can be started: a machine of fakes, whose five-second step probes nothing
// real either.
struct StartableMonitor {
    // Declared in order of use: the settings need the store, and the monitor is built from the
    // settings and the fakes. Being last, the monitor is destroyed before them.
    FakeSettingsStore store;
    Prefs prefs{store};
    FakeProcessSource processes;
    FakeInstalledApps apps;
    FakeProcessSource probeProcesses;
    FakeToolLauncher tools;
    std::unique_ptr<Monitor> monitor;

    // Built in the body because the collectors have to be made first and then moved into the
    // engine. The monitor gets a pointer to prefs, so a test changes its settings through that
    // member.
    StartableMonitor() {
        SamplerEngine::Collectors c = test::idleCollectors(processes, apps);
        monitor = std::make_unique<Monitor>(Monitor::Parts{
            .engine = std::make_unique<SamplerEngine>(std::move(c)),
            .netTop = std::make_unique<NetTop>(std::make_shared<FakeProcessTraffic>()),
            .listeningSockets = std::make_shared<FakeListeningSockets>(),
            .prefs = &prefs,
            .probes = ProbeContext{probeProcesses, tools, "/home/u", 501}});
    }

    // Let the fixture use this struct like a pointer to the monitor it owns.
    Monitor& operator*() { return *monitor; }
    Monitor* operator->() { return monitor.get(); }
};

// The delegate over fakes, with the shared services it drives made for the test.
class Delegate : public ::testing::Test {
protected:
    // First member, so it outlives the notifier and the other parts that write to it.
    Log log;
    StartableMonitor monitor;
    AppState state;
    ThemeSource theme;
    test::FakeTrayHost host;
    // Takes references to the members above, so it has to stay below them.
    StatusBar bar{{*monitor, monitor.prefs, state, theme, host}};
    FakeSettingsStore settings;
    LoggingNotifier notifier{log};
    AlertEngine alerts{monitor.prefs, settings, notifier, {}, [] { return now(); }};
    FakeInstanceChannel instance;
    FakeDesktopActions actions;
    FakeBundleInstaller installer;
    // Read when the offer is made, not when the delegate is built, so a test may still change it
    // after make().
    bool acceptMove = false;
    int quits = 0;
    // Declared after the services it is given, and so destroyed before them.
    std::unique_ptr<AppDelegate> delegate;

    // Long enough that the delayed check stays out of the way of the tests that do not wait for
    // it.
    std::chrono::milliseconds updateCheckDelay = std::chrono::seconds(8);

    // Each call adds its connections again, so after a second call one change of state would be
    // logged twice. The test that calls it in a loop expects an empty log, where this makes no
    // difference.
    void make(AppBundle bundle, HistoryStore* history = nullptr, UpdateChecker* updates = nullptr) {
        QObject::connect(&*monitor, &Monitor::startedChanged, [this] { log.push_back("monitor"); });
        QObject::connect(&state, &AppState::showOnboardingChanged,
                         [this] { log.push_back("onboarding"); });
        actions.onPublish = [this] { log.push_back("actions"); };
        // On a repeated call the new delegate is built before the old one is destroyed, so for a
        // moment both refer to the same services.
        delegate = std::make_unique<AppDelegate>(AppDelegate::Parts{
            .prefs = monitor.prefs,
            .monitor = *monitor,
            .state = state,
            .statusBar = bar,
            .alerts = alerts,
            .history = history,
            .updates = updates,
            .notifier = notifier,
            .instance = instance,
            .actions = actions,
            .installer = installer,
            .bundle = std::move(bundle),
            .home = "/home/u",
            .quit = [this] { ++quits; },
            .prompts = {
                .offer = [this](const std::string&, const std::string&) { return acceptMove; },
                .failure = [](const std::string&, const std::string&) {}},
            .updateCheckDelay = updateCheckDelay,
        });
    }
};

// Lies under "/home/u", the home folder that make() passes on, and stands for the installed copy
// in the hand-over cases too.
const AppBundle installed{.program = "/home/u/Applications/Vellicor/vellicor",
                          .folder = "/home/u/Applications/Vellicor"};

} // namespace

// One launch from a download folder, followed through all its steps.
TEST_F(Delegate, RunsTheSequenceInOrderAndKeepsHouse) {
    make(
        {.program = "/home/u/Downloads/Vellicor/vellicor", .folder = "/home/u/Downloads/Vellicor"});
    ASSERT_TRUE(delegate->applicationDidFinishLaunching()); // the move offered and declined
    // Responses and categories are set up before the monitor starts, and onboarding comes last.
    // Comparing the whole log also catches a step that runs twice.
    EXPECT_EQ(log, (Log{"responses", "categories", "monitor", "actions", "onboarding"}));
    EXPECT_TRUE(instance.listening);
    EXPECT_EQ(notifier.categories.at(0).identifier, "TAVRY_APP_ALERT");
    EXPECT_TRUE(monitor->started());
    EXPECT_FALSE(bar.itemMetrics().empty());
    EXPECT_EQ(actions.published.size(), 3u);
    // Shown because "onboarded" is false by default; the next test sets it first.
    EXPECT_TRUE(state.showOnboarding());
    const QTimer* housekeeping = delegate->housekeeping();
    ASSERT_TRUE(housekeeping);
    EXPECT_TRUE(housekeeping->isActive());
    EXPECT_FALSE(housekeeping->isSingleShot());
    // A QTimer counts in milliseconds: 21600 seconds make 21,600,000, which is six hours.
    EXPECT_EQ(housekeeping->interval(), 21600 * 1000);
    // Declining the move must not end the program; it goes on from where it is.
    EXPECT_EQ(quits, 0);
}

TEST_F(Delegate, OnboardingDoneIsNotShownAgain) {
    // Set before the launch, which decides whether to show the onboarding.
    monitor.prefs.setOnboarded(true);
    make(installed);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_FALSE(state.showOnboarding());
}

// In each case another copy takes over, so the launch must return false, quit once and leave the
// monitor, the tray and the housekeeping timer unstarted.
TEST_F(Delegate, ACopyThatHandsOverStartsNothing) {
    struct Case {
        const char* what;
        AppBundle bundle;
        std::optional<std::string> other;
        bool acceptMove;
    };
    // The first two cases differ in where this copy runs from: the same path as the running one,
    // or another disk. In the third no other copy runs, and accepting the move leads to one.
    const Case cases[] = {
        {"the same program runs", installed, installed.program, false},
        {"from a disk, the installed copy runs",
         {.program = "/media/u/D/Vellicor/vellicor", .folder = "/media/u/D/Vellicor"},
         installed.program,
         false},
        {"moved and the new copy started",
         {.program = "/media/u/D/Vellicor/vellicor", .folder = "/media/u/D/Vellicor"},
         std::nullopt,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture lives for the whole test, so whatever a case changes is reset here.
        // Assigning {} to the installer also removes the onStart of the case before.
        log.clear();
        quits = 0;
        instance = {};
        instance.other = c.other;
        installer = {};
        acceptMove = c.acceptMove;
        make(c.bundle);
        // The moved copy takes the line over as it starts.
        installer.onStart = [this] {
            // The delay makes the message arrive from the event loop, after the start call has
            // returned, as one from another process would.
            QTimer::singleShot(10, [this] {
                instance.deliver(InstanceMessage::terminate,
                                 "/home/u/Applications/Vellicor/vellicor");
            });
        };
        EXPECT_FALSE(delegate->applicationDidFinishLaunching());
        EXPECT_EQ(quits, 1);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // log.
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_FALSE(monitor->started());
        // Neither metric items nor the fallback item may appear in the tray.
        EXPECT_TRUE(bar.itemMetrics().empty() && !bar.hasFallback());
        EXPECT_FALSE(delegate->housekeeping());
    }
}

TEST_F(Delegate, LaterCopiesBringTheWindowForwardOrQuitThisOne) {
    int opened = 0;
    // Counts the openings instead of showing a window.
    state.setOpenMainWindow([&] { ++opened; });
    make(installed);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // Activate opens the window and keeps this copy running; terminate then makes it quit. The
    // paths sent are those of other copies.
    instance.deliver(InstanceMessage::activate, "/media/u/D/Vellicor/vellicor");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(quits, 0);
    instance.deliver(InstanceMessage::terminate, "/opt/Vellicor/vellicor");
    EXPECT_EQ(quits, 1);
}

TEST_F(Delegate, AlertResponsesReachTheAlertEngineOnlyWithAnApp) {
    make(installed);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(notifier.handler);
    // This response names no app and must be dropped; the next carries one and must mute it.
    notifier.handler({"MUTE", {}});
    notifier.handler({"MUTE", {{"app", "/apps/Spinner"}}});
    // Checked before events are processed, which shows that the handler only queues the work.
    // After one round of events the set holds just the app of the second response.
    EXPECT_TRUE(alerts.muted().empty()) << "handled later, from the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.muted(), std::set<std::string>{"/apps/Spinner"});
}

TEST_F(Delegate, HousekeepingPrunesTheMinuteHistoryToTheRetentionSetting) {
    // mkdtemp replaces the six X in the string itself, so `top` holds the real folder name
    // afterwards.
    std::string top = (fs::temp_directory_path() / "vellicor-keep-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(top.data()));
    // Declared before the history that uses it, so it is destroyed after it.
    SerialQueue writer("test-history");
    HistoryStore history([&] { return fs::path(top); }, [] { return now(); }, writer);
    // The files are all written now and with the same content, so only the date in the name can
    // tell an old day from today.
    for (const char* day : {"2001-01-01.json", "2001-01-02.json"})
        std::ofstream(fs::path(top) / day) << "[]";
    // The name for today is formed from local time in the same pattern as the old ones; it lies
    // within the seven days kept.
    const std::time_t t = std::chrono::system_clock::to_time_t(now());
    char today[32];
    std::strftime(today, sizeof today, "%Y-%m-%d.json", std::localtime(&t));
    std::ofstream(fs::path(top) / today) << "[]";

    make(installed, &history);
    // Set after the delegate is built, so housekeeping has to read the retention when it runs.
    monitor.prefs.setHistoryDays(7);
    // Called directly, without a launch or the timer. The files are checked right after it, so the
    // pruning must be finished when it returns.
    delegate->housekeep();
    EXPECT_FALSE(fs::exists(fs::path(top) / "2001-01-01.json"));
    EXPECT_FALSE(fs::exists(fs::path(top) / "2001-01-02.json"));
    EXPECT_TRUE(fs::exists(fs::path(top) / today));
    fs::remove_all(top);
}

TEST_F(Delegate, ChecksForUpdatesAWhileAfterStartAndAtEveryHousekeepingStep) {
    // The checker gets a store of its own, apart from the one behind the alerts.
    FakeSettingsStore updateSettings;
    FakeHttpClient http;
    auto silent = [](const std::string&, const std::string&) {};
    UpdateChecker updates({.settings = updateSettings,
                           .http = http,
                           .info = {},
                           .builtInFeed = "https://updates.example/version.json",
                           .systemVersion = "12",
                           .prompts = {.update =
                                           [](const std::string&, const std::string&) {
                                               // Answers without showing a dialog, which would hold
                                               // up the test.
                                               return UpdateChecker::UpdateAnswer::later;
                                           },
                                       .upToDate = silent,
                                       .failed = silent}});
    // Has to come before make(), which copies it. It is short enough to wait for, yet leaves time
    // to see that nothing is sent at once.
    updateCheckDelay = std::chrono::milliseconds(300);
    make(installed, nullptr, &updates);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    QCoreApplication::processEvents();
    EXPECT_TRUE(http.requests.empty()) << "not at start";
    // One clock limits both waits to five seconds together, so a check that never starts or never
    // ends fails the test instead of hanging it.
    QElapsedTimer clock;
    clock.start();
    while (http.requests.empty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // An assertion that ends the test, as the steps below make sense only after a first request.
    ASSERT_EQ(http.requests.size(), 1u);
    while (updates.checking() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // That check failed, so the next housekeeping step checks again.
    delegate->housekeep();
    // Lets the check get as far as its request, which is counted on top of the first.
    QCoreApplication::processEvents();
    EXPECT_EQ(http.requests.size(), 2u);
}
