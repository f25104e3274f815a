/*
 * Feeds AlertEngine made-up process samples and checks which notifications it posts, when, and
 * with what text. Harness supplies the settings, the notifier, the app callbacks and a wall clock
 * the tests move by hand, so minutes of load and the half-hour cooldown pass at once. Its run()
 * sets the clock and hands the engine a snapshot stamped with the same time; the results are then
 * read from the notifier or from the recorded callbacks. Times within a test must move forward in
 * the order of the calls, because timers, memory baselines and cooldowns carry over from one run()
 * to the next.
 */
#include "sampling/alerts/AlertEngine.h"

#include "fakes/FakeNotifier.h"
#include "fakes/FakeSettingsStore.h"
#include "sampling/settings/Prefs.h"
#include "tests/sampling/history/HistorySupport.h"

using namespace vellicor;
using namespace vellicor::testing;

namespace {

constexpr double MiB = 1048576.0;
constexpr std::uint64_t GiB = 1073741824;
constexpr std::int32_t kOwnPID = 900;

// The engine's callbacks capture this, so a Harness has to stay where it was built: an engine in a
// copied or moved one would still write to the old object. The engine is declared last and so is
// destroyed first, before the settings and the notifier it was given.
struct Harness {
    FakeSettingsStore store;
    // Must come after store, since members are built in order of declaration and prefs is
    // constructed from it.
    Prefs prefs{store, Prefs::Effects{}};
    FakeNotifier notifier;
    Time wall = local(2026, 3, 11, 10, 0);
    std::vector<std::pair<std::string, bool>> quits;
    std::vector<std::string> shown;
    // Backs the engine's app lookup, separately from the samples: an app passed to run() is not
    // found by an action unless it is also put in here.
    std::map<std::string, AppUsage> running;
    std::unique_ptr<AlertEngine> engine;

    Harness() { make(); }
    // Can be called again to stand for a restart. The store, the notifier and the clock stay as
    // they are, and whatever the old engine held only in memory is gone.
    void make() {
        engine = std::make_unique<AlertEngine>(
            prefs, store, notifier,
            AlertEngine::Actions{
                .app = [this](const std::string& id) -> std::optional<AppUsage> {
                    auto it = running.find(id);
                    if (it == running.end()) return std::nullopt;
                    return it->second;
                },
                .quit = [this](const AppUsage& a, bool force) { quits.emplace_back(a.id, force); },
                .showApp = [this](const std::string& id) { shown.push_back(id); },
            },
            [this] { return wall; }, kOwnPID);
    }

    // Samples every `step` seconds from `start` for `seconds`, the wall clock moving along.
    void run(Time start, double seconds, const std::vector<AppUsage>& apps, double step = 2) {
        // The end is included, so run(start, 178, ...) samples at 0, 2, ... 178, and a length of 0
        // gives exactly one sample at start.
        for (double t = 0; t <= seconds; t += step) {
            // Set before evaluate() so that the engine's own clock and the time in the snapshot
            // agree.
            wall = plusSeconds(start, t);
            engine->evaluate(snapshotAt(wall, apps));
        }
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& n : notifier.posted)
            out.push_back(n.title);
        return out;
    }
};

// The memory figure stays at 100 bytes in every sample, which keeps the memory growth rule out of
// the CPU tests.
AppUsage busy(std::string name, double cpu) {
    return app(std::move(name), cpu, 100);
}

} // namespace

// Uses the default settings. The samples from 0 to 178 s fall just short of 3 minutes, and the
// single one at 180 s completes them.
TEST(AlertEngine, CpuHeldForTheSetMinutesIsNotifiedOncePerCooldown) {
    Harness h; // 90 percent for 3 minutes
    const Time start = local(2026, 3, 11, 10, 0);
    h.run(start, 178, {busy("Spin", 150)});
    EXPECT_TRUE(h.notifier.posted.empty());
    h.run(plusSeconds(start, 180), 0, {busy("Spin", 150)});
    ASSERT_EQ(h.notifier.posted.size(), 1u);
    const NotificationRequest& n = h.notifier.posted[0];
    EXPECT_EQ(n.title, "Spin is using a lot of CPU");
    EXPECT_EQ(n.body, "150% of a core for 3 minutes or more.");
    EXPECT_EQ(n.categoryIdentifier, "TAVRY_APP_ALERT");
    EXPECT_EQ(n.userInfo, (std::map<std::string, std::string>{{"app", "/apps/Spin"}}));
    EXPECT_TRUE(n.sound);

    // Still spinning: nothing more until 30 minutes of wall clock have passed.
    h.run(plusSeconds(start, 182), 1790 - 182, {busy("Spin", 150)});
    EXPECT_EQ(h.notifier.posted.size(), 1u);
    // The cooldown counts from the notification at 180 s, not from the start of the load, and
    // exactly 1800 s is enough. The last sample before, at 1790 s, was only 1610 s after it.
    h.run(plusSeconds(start, 180 + 1800), 0, {busy("Spin", 150)});
    EXPECT_EQ(h.notifier.posted.size(), 2u);
}

TEST(AlertEngine, TheCpuTimerCountsFromTheFirstSampleAtTheThresholdAndRestartsBelowIt) {
    Harness h;
    h.prefs.setCpuAlertMinutes(1);
    const Time start = local(2026, 3, 11, 10, 0);
    h.run(start, 50, {busy("A", 90)});                    // exactly the threshold counts
    h.run(plusSeconds(start, 52), 0, {busy("A", 89.99)}); // one sample below restarts
    h.run(plusSeconds(start, 54), 58, {busy("A", 95)});   // 54 .. 112: 58 s, not enough
    // Without the restart at 52 s, the minute begun at 0 would have been up at 60 s, within the
    // run above.
    EXPECT_TRUE(h.notifier.posted.empty());
    h.run(plusSeconds(start, 114), 0, {busy("A", 95)}); // 60 s since 54
    EXPECT_EQ(h.notifier.posted.size(), 1u);
}

// 9.5 keeps its decimal while 12.34 and 150 are printed whole. The minutes are cut, not rounded: a
// setting of 2.5 has to hold for the full 150 s but reads "2 minutes".
TEST(AlertEngine, BodiesFollowThePercentRuleAndTheWholeMinutes) {
    struct Case {
        double threshold, minutes, cpu;
        double hold;
        const char* body;
    } cases[] = {
        {5, 1, 9.5, 60, "9.5% of a core for 1 minutes or more."},
        {5, 1, 12.34, 60, "12% of a core for 1 minutes or more."},
        {90, 2.5, 150, 150, "150% of a core for 2 minutes or more."},
    };
    for (const auto& c : cases) {
        Harness h;
        h.prefs.setCpuAlertThreshold(c.threshold);
        h.prefs.setCpuAlertMinutes(c.minutes);
        const Time start = local(2026, 3, 11, 10, 0);
        // Steps of one second let the run end exactly one second short of the hold: 0 to 59 for a
        // hold of 60. With the usual step of 2 it would stop at 58.
        h.run(start, c.hold - 1, {busy("A", c.cpu)}, 1);
        EXPECT_TRUE(h.notifier.posted.empty()) << c.body;
        h.run(plusSeconds(start, c.hold), 0, {busy("A", c.cpu)});
        ASSERT_EQ(h.notifier.posted.size(), 1u) << c.body;
        EXPECT_EQ(h.notifier.posted[0].body, c.body);
    }
}

// Growth is measured against a baseline sample. 2 GiB or more above it within ten minutes is
// notified, and a baseline older than that is replaced.
TEST(AlertEngine, MemoryGrowthCountsWithinTenMinutesOfItsBaseline) {
    const Time start = local(2026, 3, 11, 10, 0);
    auto memory = [](std::uint64_t bytes) { return app("Hog", 0, bytes); };
    {
        Harness h;
        h.run(start, 0, {memory(4 * GiB)});
        // 6.5 - 4 = 2.5 GiB after 300 s, over the 2 GiB threshold. The text gives these binary
        // units as GB.
        h.run(plusSeconds(start, 300), 0, {memory(6 * GiB + GiB / 2)});
        ASSERT_EQ(h.notifier.posted.size(), 1u);
        EXPECT_EQ(h.notifier.posted[0].title, "Hog's memory keeps growing");
        EXPECT_EQ(h.notifier.posted[0].body, "Up 2.5 GB in the last few minutes, now 6.5 GB.");
        // The baseline is now 6.5 GiB: another 2 GiB within ten minutes of it is new growth,
        // held back only by the cooldown.
        h.run(plusSeconds(start, 400), 0, {memory(8 * GiB + GiB / 2)});
        EXPECT_EQ(h.notifier.posted.size(), 1u);
        // By now the 1800 s of cooldown since the notification at 300 s are over, so the silence
        // below comes from the baseline and not from the cooldown.
        h.wall = plusSeconds(start, 300 + 1800);
        h.run(h.wall, 0, {memory(8 * GiB + GiB / 2)});
        EXPECT_EQ(h.notifier.posted.size(), 1u) << "no growth since the last baseline";
    }
    {
        Harness h; // exactly the threshold
        h.run(start, 0, {memory(4 * GiB)});
        h.run(plusSeconds(start, 10), 0, {memory(6 * GiB)});
        EXPECT_EQ(h.notifier.posted.size(), 1u);
    }
    {
        Harness h; // an older baseline is renewed without a check
        h.run(start, 0, {memory(4 * GiB)});
        // One second past the ten minutes, so the 5 GiB of growth is not reported and 9 GiB
        // becomes the new baseline.
        h.run(plusSeconds(start, 601), 0, {memory(9 * GiB)});
        EXPECT_TRUE(h.notifier.posted.empty());
        h.run(plusSeconds(start, 700), 0, {memory(10 * GiB)});
        EXPECT_TRUE(h.notifier.posted.empty());
        // The 10 GiB sample at 700 s fell short of the threshold and left the baseline alone. Had
        // it moved the baseline, this step would count as 1 GiB only.
        h.run(plusSeconds(start, 800), 0, {memory(11 * GiB)});
        EXPECT_EQ(h.notifier.posted.size(), 1u) << "2 GiB above the renewed 9 GiB";
    }
}

TEST(AlertEngine, DiskAndNetworkAreNotifiedAfterTwoMinutes) {
    Harness h; // 80 MiB/s written, 20 MiB/s of network
    AppUsage writer = app("Copier", 0);
    // Above the 80 MiB/s threshold. The rates are in bytes per second.
    writer.diskWrite = 100 * MiB;
    AppUsage talker = app("Sync", 0);
    // Received and sent bytes are added up: neither reaches the 20 MiB/s threshold alone, and 15 +
    // 5 meets it exactly.
    talker.netIn = 15 * MiB;
    talker.netOut = 5 * MiB;
    const Time start = local(2026, 3, 11, 10, 0);
    h.run(start, 118, {writer, talker});
    EXPECT_TRUE(h.notifier.posted.empty());
    h.run(plusSeconds(start, 120), 0, {writer, talker});
    ASSERT_EQ(h.notifier.posted.size(), 2u);
    EXPECT_EQ(h.notifier.posted[0].title, "Copier is writing heavily to disk");
    EXPECT_EQ(h.notifier.posted[0].body, "100 MB/s for two minutes or more.");
    EXPECT_EQ(h.notifier.posted[1].title, "Sync is using a lot of network");
    EXPECT_EQ(h.notifier.posted[1].body, "20.0 MB/s for two minutes or more.");
}

TEST(AlertEngine, TwoRulesOfOneAppCoolDownApart) {
    Harness h;
    // Brings the CPU rule to the same two minutes as the disk rule, so both run out at the sample
    // at 120 s. With one cooldown per app, the first notification would hold back the second.
    h.prefs.setCpuAlertMinutes(2);
    AppUsage both = busy("Both", 200);
    both.diskWrite = 200 * MiB;
    h.run(local(2026, 3, 11, 10, 0), 120, {both});
    EXPECT_EQ(h.titles(), (std::vector<std::string>{"Both is using a lot of CPU",
                                                    "Both is writing heavily to disk"}));
}

TEST(AlertEngine, TheMonitorItselfAndMutedAppsAreNeverNotified) {
    Harness h;
    h.prefs.setCpuAlertMinutes(1);
    const Time start = local(2026, 3, 11, 10, 0);
    // Muting goes by the app's id, which for the apps built here is "/apps/" and the name.
    h.engine->mute("/apps/Quiet");
    h.run(start, 30, {busy("Vellicor", 400), busy("Quiet", 400)});
    // While muted, the timer neither starts nor stops: unmuted, it starts from scratch.
    h.engine->unmuteAll();
    // These samples run from 32 to 90 s, which is 58 s. A timer that had run on from 0 during the
    // mute would have fired at 60 s.
    h.run(plusSeconds(start, 32), 58, {busy("Vellicor", 400), busy("Quiet", 400)});
    EXPECT_TRUE(h.notifier.posted.empty());
    h.run(plusSeconds(start, 92), 0, {busy("Vellicor", 400), busy("Quiet", 400)});
    EXPECT_EQ(h.titles(), std::vector<std::string>{"Quiet is using a lot of CPU"});
}

TEST(AlertEngine, TheAppHoldingTheMonitorsOwnProcessIsNeverAlerted) {
    Harness h;
    h.prefs.setCpuAlertMinutes(1);
    // A second copy of the monitor started first under the same path: the shared group came
    // out named after that copy, and holds this copy's process too.
    AppUsage shared = busy("vellicor", 400);
    // Holding the monitor's own process id among others is enough to exempt the whole group,
    // whatever its name.
    shared.pids = {120, kOwnPID};
    // Another copy elsewhere, in a group of its own: an app like any other.
    AppUsage other = busy("vellicor-old", 400);
    other.pids = {130};
    // The other copy is notified at 60 s, and its cooldown covers the sample at 62 s, so its title
    // appears once.
    h.run(local(2026, 3, 11, 10, 0), 62, {shared, other});
    EXPECT_EQ(h.titles(), std::vector<std::string>{"vellicor-old is using a lot of CPU"});
}

TEST(AlertEngine, DisabledAlertsFreezeEveryTimer) {
    Harness h;
    h.prefs.setCpuAlertMinutes(1);
    const Time start = local(2026, 3, 11, 10, 0);
    h.run(start, 40, {busy("A", 400)});
    // Reaches the engine already running: the setting takes effect at the next sample, without
    // make().
    h.prefs.setAlertsEnabled(false);
    h.run(plusSeconds(start, 42), 100, {busy("A", 0)}); // would have reset the timer
    EXPECT_TRUE(h.notifier.posted.empty());
    h.prefs.setAlertsEnabled(true);
    // 150 s after the start at 0. Had the samples at zero CPU been looked at, the timer would only
    // start here and nothing would be posted.
    h.run(plusSeconds(start, 150), 0, {busy("A", 400)});
    EXPECT_EQ(h.notifier.posted.size(), 1u) << "the timer runs on from its old start";
}

TEST(AlertEngine, AnAppThatLeavesLosesItsTimersButKeepsItsCooldown) {
    Harness h;
    h.prefs.setCpuAlertMinutes(1);
    const Time start = local(2026, 3, 11, 10, 0);
    h.run(start, 60, {busy("A", 400)});
    ASSERT_EQ(h.notifier.posted.size(), 1u);
    // A snapshot without the app is how the engine learns that it has left.
    h.run(plusSeconds(start, 62), 0, {});
    h.run(plusSeconds(start, 64), 58, {busy("A", 400)});
    h.run(plusSeconds(start, 124), 0, {busy("A", 400)});
    EXPECT_EQ(h.notifier.posted.size(), 1u) << "the timer ran out again but the cooldown holds";
    // 1800 s after the notification at 60 s. The gap without samples since 124 s does not stop the
    // timer, which compares times and does not count samples.
    h.run(plusSeconds(start, 60 + 1800), 0, {busy("A", 400)});
    EXPECT_EQ(h.notifier.posted.size(), 2u);
}

TEST(AlertEngine, ActionsQuitMuteOrShowTheApp) {
    Harness h;
    AppUsage a = busy("A", 1);
    h.running[a.id] = a;
    h.engine->handleAction("QUIT", a.id);
    // The lookup finds no such app, so nothing is quit. The one quit recorded is the first, and it
    // is not a forced one.
    h.engine->handleAction("QUIT", "/apps/Gone");
    EXPECT_EQ(h.quits, (std::vector<std::pair<std::string, bool>>{{a.id, false}}));

    h.engine->handleAction("default", a.id);
    EXPECT_EQ(h.shown, std::vector<std::string>{a.id});

    h.engine->handleAction("MUTE", "/apps/B");
    h.engine->handleAction("MUTE", "/apps/A");
    // Each mute is written to the store at once, and the list comes out sorted although B was
    // muted first.
    EXPECT_EQ(h.store.readStringList("mutedAlertApps"),
              (std::vector<std::string>{"/apps/A", "/apps/B"}));
    h.make(); // a relaunch reads the list back
    EXPECT_EQ(h.engine->muted(), (std::set<std::string>{"/apps/A", "/apps/B"}));
    h.engine->unmuteAll();
    // Unmuting removes the key and does not leave an empty list behind.
    EXPECT_FALSE(h.store.stored.contains("mutedAlertApps"));
    h.engine->unmuteAll(); // nothing left to remove
    EXPECT_FALSE(h.store.stored.contains("mutedAlertApps"));
}

TEST(AlertEngine, AStoredMuteListOfAnotherKindReadsAsEmpty) {
    Harness h;
    h.store.stored["mutedAlertApps"] = std::string("/apps/A");
    // The Harness already built an engine over an empty store, so a new one is needed to start
    // with this value. A plain string is not taken for a list of one.
    h.make();
    EXPECT_TRUE(h.engine->muted().empty());
}

// These identifiers tie three places together: the category has to match the one on each posted
// notification, and the action names are the ones handleAction() is called with.
TEST(AlertEngine, TheCategoryOffersQuitAndMute) {
    FakeNotifier notifier;
    AlertEngine::registerCategories(notifier);
    ASSERT_EQ(notifier.categories.size(), 1u);
    const auto& c = notifier.categories[0];
    EXPECT_EQ(c.identifier, "TAVRY_APP_ALERT");
    ASSERT_EQ(c.actions.size(), 2u);
    EXPECT_EQ(c.actions[0].identifier, "QUIT");
    EXPECT_EQ(c.actions[0].title, "Quit App");
    EXPECT_TRUE(c.actions[0].destructive);
    EXPECT_EQ(c.actions[1].identifier, "MUTE");
    EXPECT_EQ(c.actions[1].title, "Don't Alert for This App");
    EXPECT_FALSE(c.actions[1].destructive);
}
