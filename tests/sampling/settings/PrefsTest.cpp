/*
 * Runs Prefs over a fake settings store and counts what each assignment causes: a write to the
 * store, a change signal and, for some settings, a side effect. The three do not always go
 * together, because assigning an equal value again saves and acts but sends no signal. Harness
 * gathers these counts in one place. Several tests also hand one harness's stored values to a
 * second one, which stands for the next launch of the app.
 */
#include "sampling/settings/Prefs.h"

#include "fakes/FakeSettingsStore.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace vellicor;

namespace {

using Strings = std::vector<std::string>;

// Counts each side effect and each change signal of one Prefs over a fake store.
struct Harness {
    FakeSettingsStore store;
    // How often each of the first three effects ran. They start at 0, so tests compare them
    // directly with the expected number of calls.
    int scheduled = 0, rebuilt = 0, refreshed = 0;
    // Keeps the values handed over, not just a count; its size says how often the effect ran.
    std::vector<bool> docked;
    // The keys are the same words under which the settings are stored, so one key in a test case
    // serves for both look-ups.
    std::map<std::string, int> notified;

    // The effects capture this harness, so it must outlive the Prefs it makes and stay where it
    // is; the tests declare it first.
    Prefs::Effects effects() {
        return {[this] { ++scheduled; }, [this] { ++rebuilt; }, [this] { ++refreshed; },
                [this](bool on) { docked.push_back(on); }};
    }

    std::unique_ptr<Prefs> make() {
        auto prefs = std::make_unique<Prefs>(store, effects());
        // The returned counter copies the `name` pointer, which stays valid because the names
        // passed are string literals.
        auto count = [&](const char* name) { return [this, name] { ++notified[name]; }; };
        Prefs* p = prefs.get();
        // The connections are made without a context object, so the counters run directly inside
        // the emitting call and the tests need no event loop. They last as long as the Prefs does.
        QObject::connect(p, &Prefs::intervalChanged, count("interval"));
        QObject::connect(p, &Prefs::menuMetricsChanged, count("menuMetrics"));
        QObject::connect(p, &Prefs::menuStyleChanged, count("menuStyle"));
        QObject::connect(p, &Prefs::menuShowIconsChanged, count("menuShowIcons"));
        QObject::connect(p, &Prefs::themeChanged, count("theme"));
        QObject::connect(p, &Prefs::showInDockChanged, count("showInDock"));
        QObject::connect(p, &Prefs::alertsEnabledChanged, count("alertsEnabled"));
        QObject::connect(p, &Prefs::cpuAlertThresholdChanged, count("cpuAlertThreshold"));
        QObject::connect(p, &Prefs::cpuAlertMinutesChanged, count("cpuAlertMinutes"));
        QObject::connect(p, &Prefs::memoryGrowthGBChanged, count("memoryGrowthGB"));
        QObject::connect(p, &Prefs::diskAlertMBpsChanged, count("diskAlertMBps"));
        QObject::connect(p, &Prefs::networkAlertMBpsChanged, count("networkAlertMBps"));
        QObject::connect(p, &Prefs::historyDaysChanged, count("historyDays"));
        QObject::connect(p, &Prefs::perAppNetworkChanged, count("perAppNetwork"));
        QObject::connect(p, &Prefs::groupByAppChanged, count("groupByApp"));
        QObject::connect(p, &Prefs::onboardedChanged, count("onboarded"));
        return prefs;
    }
    // Adds up the signals of every setting, so a test can show that no signal other than the
    // expected one was sent.
    int total() const {
        int n = 0;
        for (const auto& [name, count] : notified)
            n += count;
        return n;
    }
};

} // namespace

TEST(Prefs, FirstLaunchReadsEveryDefaultAndWritesNothing) {
    Harness h;
    auto p = h.make();
    EXPECT_EQ(p->interval(), 2.0);
    EXPECT_EQ(p->menuMetrics(),
              (std::vector<MenuMetric>{MenuMetric::cpu, MenuMetric::memory, MenuMetric::network}));
    EXPECT_EQ(p->menuStyle(), MenuStyle::both);
    EXPECT_EQ(p->theme(), AppTheme::system);
    EXPECT_TRUE(p->menuShowIcons() && p->showInDock() && p->alertsEnabled() && p->perAppNetwork() &&
                p->groupByApp());
    EXPECT_FALSE(p->onboarded());
    EXPECT_EQ(p->cpuAlertThreshold(), 90.0);
    EXPECT_EQ(p->cpuAlertMinutes(), 3.0);
    EXPECT_EQ(p->memoryGrowthGB(), 2.0);
    EXPECT_EQ(p->diskAlertMBps(), 80.0);
    EXPECT_EQ(p->networkAlertMBps(), 20.0);
    EXPECT_EQ(p->historyDays(), 30);
    // Defaults are only read, never saved, so the store does not gain keys that the user has not
    // set.
    EXPECT_TRUE(h.store.writes.empty());
    EXPECT_EQ(h.scheduled + h.rebuilt + h.refreshed, 0);
}

TEST(Prefs, StoredWordsMapOntoTheEnumerations) {
    struct Case {
        SettingValues stored;
        std::vector<MenuMetric> metrics;
        MenuStyle style;
        AppTheme theme;
    };
    using enum MenuMetric;
    const std::vector<MenuMetric> defaults{cpu, memory, network};
    // Words must match exactly, including case. In the metric list unknown words are dropped while
    // order and duplicates stay: fans, warp, cpu, fans becomes fans, cpu, fans. A stored list with
    // no known word gives an empty list, not the defaults. A style or theme that is unknown, or of
    // the wrong type like the 1 here, falls back to its default.
    const Case cases[] = {
        {{{"menuMetrics", Strings{"fans", "warp", "cpu", "fans"}}},
         {fans, cpu, fans},
         MenuStyle::both,
         AppTheme::system},
        {{{"menuMetrics", Strings{"CPU"}}, {"menuStyle", "value"}, {"theme", "neon"}},
         {},
         MenuStyle::value,
         AppTheme::neon},
        {{{"menuStyle", "graph"}, {"theme", "Neon"}}, defaults, MenuStyle::graph, AppTheme::system},
        {{{"menuStyle", "Graph"}, {"theme", "sepia"}}, defaults, MenuStyle::both, AppTheme::system},
        {{{"menuStyle", std::int64_t{1}}, {"theme", "paper"}},
         defaults,
         MenuStyle::both,
         AppTheme::paper},
    };
    for (const Case& c : cases) {
        Harness h;
        // Filled before the Prefs is made, as at a launch that finds saved settings.
        h.store.stored = c.stored;
        auto p = h.make();
        EXPECT_EQ(p->menuMetrics(), c.metrics);
        EXPECT_EQ(p->menuStyle(), c.style);
        EXPECT_EQ(p->theme(), c.theme);
    }
}

TEST(Prefs, EveryAssignmentNotifiesOnceSavesUnderItsKeyAndRunsItsEffect) {
    struct Case {
        std::string key;
        std::function<void(Prefs&)> assign;
        SettingValue saved;
        // The trailing numbers of a case fill these in order and the rest stay 0: "0, 0, 1" after
        // the saved value means one refresh, and a case without numbers expects no effect.
        int scheduled = 0, rebuilt = 0, refreshed = 0, docked = 0;
    };
    // Each value differs from the default checked in the first test; an equal one would send no
    // signal and fail the count. The 0.1 and 150 also show that unusual numbers are stored as
    // given, without being clamped.
    const Case cases[] = {
        {"interval", [](Prefs& p) { p.setInterval(0.1); }, 0.1, 1},
        {"menuMetrics",
         [](Prefs& p) {
             p.setMenuMetrics({MenuMetric::gpu, MenuMetric::cpu});
         },
         Strings{"gpu", "cpu"}, 0, 1},
        {"menuStyle", [](Prefs& p) { p.setMenuStyle(MenuStyle::graph); }, "graph", 0, 0, 1},
        {"menuShowIcons", [](Prefs& p) { p.setMenuShowIcons(false); }, false, 0, 0, 1},
        {"theme", [](Prefs& p) { p.setTheme(AppTheme::amber); }, "amber"},
        {"showInDock", [](Prefs& p) { p.setShowInDock(false); }, false, 0, 0, 0, 1},
        {"alertsEnabled", [](Prefs& p) { p.setAlertsEnabled(false); }, false},
        {"cpuAlertThreshold", [](Prefs& p) { p.setCpuAlertThreshold(150); }, 150.0},
        {"cpuAlertMinutes", [](Prefs& p) { p.setCpuAlertMinutes(5); }, 5.0},
        {"memoryGrowthGB", [](Prefs& p) { p.setMemoryGrowthGB(0.5); }, 0.5},
        {"diskAlertMBps", [](Prefs& p) { p.setDiskAlertMBps(200); }, 200.0},
        {"networkAlertMBps", [](Prefs& p) { p.setNetworkAlertMBps(1); }, 1.0},
        {"historyDays", [](Prefs& p) { p.setHistoryDays(7); }, std::int64_t{7}},
        {"perAppNetwork", [](Prefs& p) { p.setPerAppNetwork(false); }, false},
        {"groupByApp", [](Prefs& p) { p.setGroupByApp(false); }, false},
        {"onboarded", [](Prefs& p) { p.setOnboarded(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Harness h;
        auto p = h.make();
        c.assign(*p);
        EXPECT_EQ(h.notified[c.key], 1);
        // Together with the line above, this shows that the one signal was the setting's own.
        EXPECT_EQ(h.total(), 1);
        EXPECT_EQ(h.store.writes, Strings{c.key});
        // The type counts as well: historyDays is saved as a 64-bit integer, while the other
        // numbers are saved as doubles.
        EXPECT_EQ(h.store.stored.at(c.key), c.saved);
        EXPECT_EQ(h.scheduled, c.scheduled);
        EXPECT_EQ(h.rebuilt, c.rebuilt);
        EXPECT_EQ(h.refreshed, c.refreshed);
        EXPECT_EQ(int(h.docked.size()), c.docked);

        // Assigning the same value again: nobody is told, but it saves and acts again.
        c.assign(*p);
        EXPECT_EQ(h.total(), 1);
        EXPECT_EQ(h.store.writes.size(), 2u);
        // Effects do not depend on a change, so every expected count doubles on the second
        // assignment.
        EXPECT_EQ(h.scheduled + h.rebuilt + h.refreshed + int(h.docked.size()),
                  2 * (c.scheduled + c.rebuilt + c.refreshed + c.docked));

        // The next launch reads what was assigned: assigning it there changes nothing.
        Harness next;
        next.store.stored = h.store.stored;
        auto reread = next.make();
        c.assign(*reread);
        // No signal means that the value read back equals the assigned one, so nothing was lost on
        // the way through the store.
        EXPECT_EQ(next.total(), 0);
    }
}

TEST(Prefs, AnIntervalThatIsNotANumberAlwaysCountsAsAChange) {
    Harness h;
    auto p = h.make();
    p->setInterval(std::nan(""));
    p->setInterval(std::nan(""));
    // NaN compares unequal to itself, so the second assignment looks like a change too, where any
    // other repeated value would send no signal.
    EXPECT_EQ(h.notified["interval"], 2);
    EXPECT_EQ(h.scheduled, 2);
    EXPECT_TRUE(std::isnan(p->interval()));
    EXPECT_FALSE(h.store.stored.contains("interval")); // never written to the store
}

TEST(Prefs, SetMenuMetricAddsOnceAndRemovesEveryOccurrence) {
    Harness h;
    h.store.stored["menuMetrics"] = Strings{"fans", "cpu", "fans", "memory"};
    auto p = h.make();

    p->setMenuMetric(MenuMetric::cpu, true); // listed already: nothing at all
    EXPECT_TRUE(h.store.writes.empty());
    EXPECT_EQ(h.rebuilt, 0);
    EXPECT_EQ(h.total(), 0);

    p->setMenuMetric(MenuMetric::gpu, false); // not listed: still saved and rebuilt
    EXPECT_EQ(h.store.writes, Strings{"menuMetrics"});
    EXPECT_EQ(h.rebuilt, 1);
    EXPECT_EQ(h.total(), 0);

    // From fans, cpu, fans, memory this leaves cpu, memory; adding gpu then puts it at the end.
    // Both calls change the list, hence two signals, and with the earlier removal of gpu that
    // makes three rebuilds.
    p->setMenuMetric(MenuMetric::fans, false);
    p->setMenuMetric(MenuMetric::gpu, true);
    EXPECT_EQ(h.store.stored.at("menuMetrics"), SettingValue(Strings{"cpu", "memory", "gpu"}));
    EXPECT_EQ(h.notified["menuMetrics"], 2);
    EXPECT_EQ(h.rebuilt, 3);
    EXPECT_TRUE(p->hasMenuMetric(MenuMetric::gpu));
    EXPECT_FALSE(p->hasMenuMetric(MenuMetric::fans));
}

TEST(Prefs, RemovingEveryMetricSavesAnEmptyListThatReadsBackEmpty) {
    Harness h;
    auto p = h.make();
    // Goes through every metric, including those not in the default list, whose removal must do no
    // harm.
    for (MenuMetric m : allMenuMetrics)
        p->setMenuMetric(m, false);
    EXPECT_TRUE(p->menuMetrics().empty());
    // The key must remain, holding an empty list: with no key at all the next launch would bring
    // back the three default metrics.
    EXPECT_EQ(h.store.stored.at("menuMetrics"), SettingValue(Strings{}));

    Harness next;
    next.store.stored = h.store.stored;
    EXPECT_TRUE(next.make()->menuMetrics().empty());
}
