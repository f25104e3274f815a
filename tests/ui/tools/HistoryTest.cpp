// The History page and its per-app view: the ranges and what the retention setting offers,
// the texts of durations and energy, the ranking, the busy minute under the pointer, the
// growing-memory panel, the app detail, the loading that never blocks the window and never
// shows a stale range, and the whole-machine charts that appear only when their figures exist.

#include "model/Formatters.h"
#include "model/JsonCodec.h"
#include "platform/FileSystem.h"
#include "sampling/WorkPool.h"
#include "sampling/history/LocalCalendar.h"
#include "support/PageRig.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/HoverRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/PageHeader.h"
#include "ui/kit/Panel.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/tools/HistoryMonthFixture.h"
#include "ui/tools/agents/EmptyState.h"
#include "ui/tools/history/AppHistoryView.h"
#include "ui/tools/history/HistoryChart.h"
#include "ui/tools/history/HistoryView.h"

#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

using namespace vellicor;
using namespace vellicor::test;
namespace fs = std::filesystem;

namespace {

// A fixed instant, so the times the tests build from it do not depend on the day they run.
const Time base = timeFromSecondsSince1970(1773223200); // 2026-03-11T10:00:00Z

// Takes fractions and negative numbers, such as 29.9 or -500; the cast cuts the value to the
// clock's own tick, which the compiler would refuse to do implicitly from a double.
Time at(double seconds) {
    return base +
           std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(seconds));
}

// The default of 100 << 20 bytes is what the tests later expect to read as "100 MB". The peak
// equals the memory, so one sample alone has no separate peak.
AppSample sample(std::string id, double cpu, std::uint64_t memory = 100 << 20) {
    return AppSample{
        .id = id, .name = "App " + id, .cpu = cpu, .memory = memory, .peakMemory = memory};
}

// The average is half the peak, so a text made from the wrong one of the two shows: a 3 GB peak
// goes with a 1.5 GB average. The 90 minutes seen read as "1h 30m" in the detail.
AppTotals totals(std::string id, double cpuSeconds, double energy, std::uint64_t peak, double read,
                 double written, double network) {
    return AppTotals{.id = id,
                     .name = "App " + id,
                     .cpuSeconds = cpuSeconds,
                     .energyWh = energy,
                     .avgMemory = peak / 2,
                     .peakMemory = peak,
                     .read = read,
                     .written = written,
                     .network = network,
                     .minutesSeen = 90};
}

// A null root gives an empty list, so a missing panel fails the comparison and does not crash.
// isVisibleTo asks whether a label would show if root did, so root itself need not be on screen.
// Some tests index into the result and so depend on the order of findChildren.
QStringList labelTexts(QWidget* root) {
    QStringList texts;
    if (!root) return texts;
    for (KitLabel* label : root->findChildren<KitLabel*>())
        if (label->isVisibleTo(root)) texts << label->text();
    return texts;
}

std::vector<std::string> ids(const std::vector<AppTotals>& list) {
    std::vector<std::string> out;
    for (const auto& t : list)
        out.push_back(t.id);
    return out;
}

// The pointer moving over a widget, as the window system reports it.
void pointAt(QWidget* widget, QPoint where) {
    // A move with no button held, which is hovering and not dragging. sendEvent delivers it before
    // returning and does not take ownership, so the event may live on the stack.
    QMouseEvent move(QEvent::MouseMove, where, widget->mapToGlobal(where), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Loads that wait until the test lets each go, answered from a table by the range they read.
class HeldLoads {
public:
    // Called on a pool thread without the lock, so a test must replace it only while no load is
    // running: before the view opens, or between a finished load and the next one.
    std::function<AppHistoryData(Time since)> answer = [](Time) { return AppHistoryData{}; };

    // The returned function keeps a pointer to this object, so the object must outlive every load
    // started through it. Each call registers itself, blocks its worker until release() is called
    // with its index, and only then computes the answer.
    AppHistoryView::Loader loader() {
        return [this](Time since) {
            std::shared_future<void> gate;
            {
                // The lock covers the registration only. Waiting at the gate while holding it
                // would block release(), which needs the same mutex, and the load would never end.
                std::lock_guard lock(mutex_);
                // The position in this list is the load's index for since() and release(),
                // numbered in the order the workers get here.
                calls_.push_back(std::make_shared<std::promise<void>>());
                gates_.push_back(calls_.back()->get_future().share());
                // A copy of its own, because another load may grow the vector while this one
                // waits.
                gate = gates_.back();
                // Pushed under the same lock as the promise, so once started() has counted a load,
                // since() can answer for it.
                since_.push_back(since);
                // A load the pool starts only after the rig let every load go (as it ends)
                // is let go at once: the rig waits for it.
                if (closed_) {
                    // Recorded as released before the promise is set, so that the loop in
                    // releaseAll() skips it: setting a promise twice throws.
                    released_.insert(calls_.size() - 1);
                    calls_.back()->set_value();
                }
            }
            gate.wait();
            return answer(since);
        };
    }
    std::size_t started() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }
    // Throws if that load has not begun; wait for started() to reach i + 1 first.
    Time since(std::size_t i) {
        std::lock_guard lock(mutex_);
        return since_.at(i);
    }
    // Releasing the same load twice does nothing the second time, so a test may release loads by
    // hand and the rig may still call releaseAll() at its end. The load must have started, or at()
    // throws.
    void release(std::size_t i) {
        std::lock_guard lock(mutex_);
        if (!released_.contains(i)) calls_.at(i)->set_value();
        released_.insert(i);
    }
    // Lets every load go, those started later too.
    void releaseAll() {
        {
            std::lock_guard lock(mutex_);
            // Set before the loop below, so no load slips through: one registered earlier is
            // counted by started(), and one registered later sees the flag and lets itself go.
            closed_ = true;
        }
        // The lock is not held here, as started() and release() each take it and the mutex is not
        // recursive.
        for (std::size_t i = 0; i < started(); ++i)
            release(i);
    }

private:
    // Guards every member below it, but not `answer`.
    std::mutex mutex_;
    std::vector<std::shared_ptr<std::promise<void>>> calls_;
    std::vector<std::shared_future<void>> gates_;
    std::vector<Time> since_;
    // Indices of the loads whose promise is already set.
    std::set<std::size_t> released_;
    bool closed_ = false;
};

// An AppHistoryView over a loader the test holds, drawn offscreen.
struct AppsRig {
    ThemeSource theme;
    // Declared before the pool and so destroyed after it, since the pool's workers run code that
    // points into this object.
    HeldLoads loads;
    // Two, so that a second load can start while the first is still held; the stale-load test
    // waits for exactly that.
    WorkPool pool{2};
    std::vector<MetricPoint> macPoints;
    // One day after `base`, so the 24-hour range begins exactly at at(0), where the buckets of the
    // tests begin.
    Time now = at(86400);

    ~AppsRig() {
        // The loads go first: a held load never finishes by itself, and the wait after this would
        // not return.
        loads.releaseAll();
        pool.wait();
    }
    std::unique_ptr<AppHistoryView> open(HistoryRange range = HistoryRange::day) {
        // The loader and the clock point into this rig, so a test declares the rig before the
        // view, which then is destroyed first.
        auto view = std::make_unique<AppHistoryView>(theme, range, macPoints, loads.loader(), pool,
                                                     [this] { return now; });
        view->resize(900, 1400);
        // With this attribute show() runs layout and sends the show events without putting a
        // window on the screen.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        return view;
    }
    // Opens the view and lets its first load finish.
    std::unique_ptr<AppHistoryView> loaded(HistoryRange range = HistoryRange::day) {
        // Only for a fresh rig: it expects the view's load to be the first one and releases index
        // 0.
        auto view = open(range);
        EXPECT_TRUE(spinUntil([&] { return loads.started() == 1; }));
        loads.release(0);
        EXPECT_TRUE(spinUntil([&] { return !view->loading(); }));
        return view;
    }
};

// Three minutes of buckets with their apps, and totals in which "b" used the most CPU.
AppHistoryData threeMinutes() {
    // The buckets differ in which apps they hold: "a" and "b" are missing from the last one and
    // "c" from the middle one.
    AppHistoryData d;
    d.buckets = {
        AppBucket{.t = at(0), .d = 60, .a = {sample("a", 5), sample("b", 50), sample("c", 1)}},
        AppBucket{.t = at(60), .d = 60, .a = {sample("a", 80), sample("b", 2)}},
        AppBucket{.t = at(120), .d = 60, .a = {sample("c", 9.5)}},
    };
    // Computed from the buckets by the store's own function, so the ranked list and the minutes
    // under the pointer describe the same data.
    d.totals = AppHistoryStore::totals(d.buckets);
    return d;
}

} // namespace

// ---- ranges, texts and figures ----

TEST(HistoryRange, ParsesExactlyTheSixRawValuesInOrder) {
    // Filled in the order of allHistoryRanges, so the comparisons check the order of the ranges as
    // well as their values.
    std::vector<std::string_view> raws, labels;
    std::vector<double> seconds;
    for (HistoryRange r : allHistoryRanges) {
        raws.push_back(rawValue(r));
        labels.push_back(label(r));
        seconds.push_back(historyRangeSeconds(r));
    }
    EXPECT_EQ(raws,
              (std::vector<std::string_view>{"hour", "day", "week", "month", "quarter", "year"}));
    EXPECT_EQ(labels, (std::vector<std::string_view>{"1 hour", "24 hours", "7 days", "30 days",
                                                     "90 days", "1 year"}));
    // Months and years are fixed lengths, not calendar ones: 30 × 86400 = 2592000 and 365 × 86400
    // = 31536000.
    EXPECT_EQ(seconds, (std::vector<double>{3600, 86400, 604800, 2592000, 7776000, 31536000}));

    // Matching is exact. A capital letter, a trailing space, an empty string or the label in place
    // of the raw value all give nothing.
    const std::pair<const char*, std::optional<HistoryRange>> cases[] = {
        {"quarter", HistoryRange::quarter},
        {"hour", HistoryRange::hour},
        {"year", HistoryRange::year},
        {"Quarter", std::nullopt},
        {"", std::nullopt},
        {"quarter ", std::nullopt},
        {"30 days", std::nullopt},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(historyRangeFromRaw(raw), expected) << raw;

    // For the mode and the sort the raw value is the very text on the picker, unlike the ranges,
    // where raw value and label differ. Case counts here too.
    EXPECT_EQ(historyModeFromRaw("Whole computer"), HistoryView::Mode::mac);
    EXPECT_EQ(historyModeFromRaw("apps"), std::nullopt);
    EXPECT_EQ(appHistorySortFromRaw("Disk written"), AppHistorySort::disk);
    EXPECT_EQ(appHistorySortFromRaw("disk written"), std::nullopt);
}

TEST(HistoryRange, TheRetentionSettingDecidesWhichRangesAreOffered) {
    using R = HistoryRange;
    // The hour and the day are offered whatever the setting, even for zero or a negative number.
    // Each longer range needs at least its own length in days: 89 stops at the month, 90 adds the
    // quarter. Beyond 365 nothing more is added.
    const std::pair<std::int64_t, std::vector<R>> cases[] = {
        {-3, {R::hour, R::day}},
        {0, {R::hour, R::day}},
        {1, {R::hour, R::day}},
        {6, {R::hour, R::day}},
        {7, {R::hour, R::day, R::week}},
        {30, {R::hour, R::day, R::week, R::month}},
        {89, {R::hour, R::day, R::week, R::month}},
        {90, {R::hour, R::day, R::week, R::month, R::quarter}},
        {365, {R::hour, R::day, R::week, R::month, R::quarter, R::year}},
        {1000, {R::hour, R::day, R::week, R::month, R::quarter, R::year}},
    };
    for (const auto& [days, expected] : cases)
        EXPECT_EQ(offeredHistoryRanges(days), expected) << days;
}

TEST(AppHistoryFigures, DurationsAndEnergyReadAsTheListAndDetailShowThem) {
    // Fractions are cut, not rounded: 59.9 stays "59s". From an hour on the seconds are dropped,
    // and hours do not turn into days: 90061 = 25 × 3600 + 61, so "25h 1m". NaN and infinity read
    // as zero.
    const std::pair<double, const char*> durations[] = {
        {0, "0s"},         {45, "45s"},       {59.9, "59s"},    {60, "1m 0s"},
        {725, "12m 5s"},   {3599, "59m 59s"}, {3600, "1h 0m"},  {7380, "2h 3m"},
        {90061, "25h 1m"}, {NAN, "0s"},       {INFINITY, "0s"},
    };
    for (const auto& [seconds, expected] : durations)
        EXPECT_EQ(durationText(seconds), expected) << seconds;

    // The list rounds to one decimal, while the detail says "<0.1 Wh" for whatever lies below 0.1
    // before rounding. So 0.07 is "0.1 Wh" in the list and "<0.1 Wh" in the detail.
    const std::tuple<double, const char*, const char*> energy[] = {
        {0, "0.0 Wh", "<0.1 Wh"},  {0.04, "0.0 Wh", "<0.1 Wh"}, {0.07, "0.1 Wh", "<0.1 Wh"},
        {0.1, "0.1 Wh", "0.1 Wh"}, {2.26, "2.3 Wh", "2.3 Wh"},
    };
    for (const auto& [wh, list, detail] : energy) {
        EXPECT_EQ(energyListText(wh), list) << wh;
        EXPECT_EQ(energyDetailText(wh), detail) << wh;
    }

    // Hours go to the nearest whole number with halves upwards: 2.5 gives 3 and 1.49 gives 1.
    const std::pair<double, const char*> leaks[] = {
        {2.5, "over 3h"}, {1.49, "over 1h"}, {1, "over 1h"}};
    for (const auto& [hours, ending] : leaks) {
        LeakSuspect leak{
            .id = "x", .name = "x", .from = 512ull << 20, .to = 3ull << 30, .hours = hours};
        EXPECT_EQ(leakText(leak), std::string("512 MB → 3.0 GB ") + ending);
    }

    // An id that names a .desktop or .app entry serves as its own icon path. A plain program or a
    // service unit has none.
    EXPECT_EQ(appIconPath("/usr/share/applications/code.desktop"),
              "/usr/share/applications/code.desktop");
    EXPECT_EQ(appIconPath("/Applications/Safari.app"), "/Applications/Safari.app");
    EXPECT_EQ(appIconPath("/usr/bin/node"), std::nullopt);
    EXPECT_EQ(appIconPath("unit:postgresql.service"), std::nullopt);
}

TEST(AppHistoryFigures, EachSortRanksByItsOwnFigureAndScalesTheBars) {
    // Different apps lead under different sorts: "b" by CPU and disk, "a" by memory, "c" by energy
    // and network. A sort that used another's figure would therefore mostly give another order.
    const std::vector<AppTotals> list = {
        totals("a", 100, 0.5, 3ull << 30, 9e9, 1e6, 5e6),
        totals("b", 900, 0.1, 1ull << 30, 0, 7e6, 1e6),
        totals("c", 300, 2.0, 2ull << 30, 0, 3e6, 9e6),
    };
    using S = AppHistorySort;
    // The first app's text follows from its figure: 900 s is 15 minutes, 7e6 / 1048576 is 6.68,
    // shown as 6.7 MB, and 9e6 / 1048576 is 8.58, shown as 8.6 MB.
    const std::tuple<S, std::vector<std::string>, std::string> cases[] = {
        {S::cpu, {"b", "c", "a"}, "15m 0s"},         {S::energy, {"c", "a", "b"}, "2.0 Wh"},
        {S::memory, {"a", "c", "b"}, "3.0 GB peak"}, // the peak, not the average
        {S::disk, {"b", "c", "a"}, "6.7 MB"},        // written only: "a" read 9 GB
        {S::network, {"c", "a", "b"}, "8.6 MB"},
    };
    for (const auto& [sort, order, firstText] : cases) {
        const auto ranked = rankedTotals(list, sort);
        EXPECT_EQ(ids(ranked), order) << rawValue(sort);
        EXPECT_EQ(valueText(ranked.front(), sort), firstText) << rawValue(sort);
        // The scale is the leader's own figure, so the top bar is full and the others are
        // fractions of it.
        EXPECT_DOUBLE_EQ(barScale(ranked, sort), rankingKey(ranked.front(), sort));
    }

    // Equal figures keep the order they came in; all zero gives the least scale, empty bars.
    const std::vector<AppTotals> idle = {totals("x", 0, 0, 0, 0, 0, 0),
                                         totals("y", 0, 0, 0, 0, 0, 0)};
    EXPECT_EQ(ids(rankedTotals(idle, S::energy)), (std::vector<std::string>{"x", "y"}));
    // The floor keeps a bar's figure from being divided by zero: 0 / 0.0001 is 0, an empty bar,
    // where 0 / 0 would be NaN.
    EXPECT_DOUBLE_EQ(barScale(rankedTotals(idle, S::energy), S::energy), 0.0001);
    EXPECT_DOUBLE_EQ(barScale({}, S::cpu), 0.0001);
}

TEST(AppHistoryFigures, TheNearestBucketPrefersTheEarlierOfTwoEquallyNear) {
    // The gaps are uneven on purpose, as they are where minutes meet compacted hours. Nearness is
    // measured to a bucket's `t` and ignores its length `d`: the midpoint between 60 and 3660 is
    // 1860.
    const std::vector<AppBucket> buckets = {AppBucket{.t = at(0)}, AppBucket{.t = at(60)},
                                            AppBucket{.t = at(3660), .d = 3600}};
    const std::pair<double, std::optional<std::size_t>> cases[] = {
        {0, 0},      {29.9, 0},  {30, 0},   // halfway goes to the earlier
        {30.1, 1},   {-500, 0},  {1860, 1}, // before the first; halfway to the hour
        {1860.5, 2}, {99999, 2},            // after the last
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(nearestBucket(buckets, at(seconds)), expected) << seconds;
    // No buckets give no index, so a caller must check before using the result.
    EXPECT_EQ(nearestBucket({}, at(0)), std::nullopt);
}

TEST(AppHistoryFigures, AMinuteListsItsFiveBusiestAppsInStoredOrderOnTies) {
    AppBucket three{.t = at(0), .a = {sample("a", 1), sample("b", 30), sample("c", 7)}};
    std::vector<std::string> order;
    for (const auto& s : busiestSamples(three))
        order.push_back(s.id);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));

    AppBucket twenty{.t = at(0)};
    // Every fourth app gets 50 and the others at most 19, so app0, app4, app8, app12 and app16 tie
    // and fill the five places exactly. Twenty entries matter, because an unstable sort often
    // keeps the order of ties in a short list by luck.
    for (int i = 0; i < 20; ++i)
        twenty.a.push_back(sample("app" + std::to_string(i), i % 4 == 0 ? 50 : i));
    order.clear();
    for (const auto& s : busiestSamples(twenty))
        order.push_back(s.id);
    EXPECT_EQ(order, (std::vector<std::string>{"app0", "app4", "app8", "app12", "app16"}));

    // The date shows only for ranges longer than a day.
    EXPECT_EQ(minuteHeading(at(0), HistoryRange::day).find("2026"), std::string::npos);
    // Looking for the year makes the check independent of the machine's time zone: this instant
    // falls in 2026 everywhere.
    EXPECT_NE(minuteHeading(at(0), HistoryRange::week).find("2026"), std::string::npos);
}

// ---- the per-app view ----

TEST(AppHistoryView, ShowsLoadingAtFirstThenNoHistoryWhenNoAppWasRecorded) {
    AppsRig rig;
    // Buckets without apps: the test is on the totals.
    rig.loads.answer = [](Time) {
        AppHistoryData d;
        d.buckets = {AppBucket{.t = at(0)}, AppBucket{.t = at(60)}};
        return d;
    };
    auto view = rig.open();
    // Checked before the load is known to have started: the panel must be there as soon as the
    // view is, not once a worker gets going.
    ASSERT_NE(view->loadingPanel(), nullptr);
    EXPECT_TRUE(labelTexts(view->loadingPanel()).contains("Loading history…"));
    ASSERT_TRUE(spinUntil([&] { return rig.loads.started() == 1; }));
    // The start of the range comes from the view's clock, which the rig fixes, so it can be
    // compared exactly.
    EXPECT_EQ(rig.loads.since(0), rig.now - std::chrono::hours(24));
    EXPECT_TRUE(view->loading());

    rig.loads.release(0);
    // The result comes from a worker, so the view takes it over only as events run.
    ASSERT_TRUE(spinUntil([&] { return !view->loading(); }));
    EXPECT_EQ(view->loadingPanel(), nullptr);
    ASSERT_NE(view->emptyPanel(), nullptr);
    auto states = view->emptyPanel()->findChildren<EmptyState*>();
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states[0]->title()->text(), "No app history yet");
    EXPECT_EQ(view->rankedPanel(), nullptr);
}

TEST(AppHistoryView, AStaleLoadIsNeverShownAfterTheRangeChanges) {
    // Both orders of return are tried. The old load may come back while the new one is still out,
    // or after the new lists are already on the page.
    for (bool staleReturnsFirst : {true, false}) {
        AppsRig rig;
        rig.loads.answer = [&rig](Time since) {
            AppHistoryData d = threeMinutes();
            // Which range a load read is written into its first app's name.
            d.totals.front().name = since == rig.now - std::chrono::hours(24) ? "day" : "week";
            return d;
        };
        auto view = rig.open(HistoryRange::day);
        ASSERT_TRUE(spinUntil([&] { return rig.loads.started() == 1; }));
        // The first load is still held, so from here two loads are out at once.
        view->setRange(HistoryRange::week);
        EXPECT_TRUE(view->loading());
        ASSERT_TRUE(spinUntil([&] { return rig.loads.started() == 2; }));

        if (staleReturnsFirst) {
            rig.loads.release(0);
            // Bounded, because the second load is still held and the pool cannot become idle. The
            // time lets the day's load finish on its worker.
            rig.pool.wait(std::chrono::milliseconds(200));
            // Several rounds, so that a result handed to the window thread, perhaps in more than
            // one step, has had its chance to be shown.
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents();
            EXPECT_TRUE(view->loading()) << "the day's lists are not the week's";
            EXPECT_NE(view->loadingPanel(), nullptr);
            EXPECT_TRUE(view->totals().empty());
            rig.loads.release(1);
        } else {
            // The newer load wins first; the old one then returns to a view that is no longer
            // loading and must not replace its lists.
            rig.loads.release(1);
            ASSERT_TRUE(spinUntil([&] { return !view->loading(); }));
            rig.loads.release(0);
            // Needs no limit here, as both loads have been let go.
            rig.pool.wait();
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents();
        }
        ASSERT_TRUE(spinUntil([&] { return !view->loading(); }));
        rig.pool.wait();
        QApplication::processEvents();
        ASSERT_FALSE(view->totals().empty());
        // The mark went to whichever app came first in the totals, so all of them are searched and
        // the test does not depend on their order.
        bool week = false;
        for (const auto& t : view->totals())
            week = week || t.name == "week";
        EXPECT_TRUE(week) << staleReturnsFirst;
        EXPECT_TRUE(labelTexts(view->rankedPanel()).contains("Apps over 7 days"));
    }
}

// Records the size each ranked row has when it is first shown.
struct ShownSizes : QObject {
    std::vector<QSize> sizes;
    // Installed on the application, so it sees the events of every widget and must pick out the
    // rows. Returning false passes each event on; true would swallow it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* row = qobject_cast<HoverRow*>(watched)) sizes.push_back(row->size());
        return false;
    }
};

TEST(AppHistoryView, ANewRangeKeepsTheOldListsUntilTheNewOnesAreLaidOut) {
    AppsRig rig;
    rig.loads.answer = [](Time) { return threeMinutes(); };
    auto view = rig.loaded(HistoryRange::day);
    // Kept to compare by address: the very same panel must still stand while the next range loads,
    // not an equal one built anew.
    Panel* dayLists = view->rankedPanel();
    ASSERT_NE(dayLists, nullptr);

    view->setRange(HistoryRange::week);
    ASSERT_TRUE(spinUntil([&] { return rig.loads.started() == 2; }));
    EXPECT_TRUE(view->loading());
    EXPECT_EQ(view->loadingPanel(), nullptr) << "the page does not collapse while it loads";
    EXPECT_EQ(view->rankedPanel(), dayLists);
    EXPECT_TRUE(dayLists->isVisibleTo(view.get()));

    ShownSizes shown;
    // Installed only now, after the day's rows have been shown, so that only the rows of the new
    // range are recorded.
    qApp->installEventFilter(&shown);
    rig.loads.release(1);
    ASSERT_TRUE(spinUntil([&] { return !view->loading(); }));
    qApp->removeEventFilter(&shown);
    EXPECT_TRUE(labelTexts(view->rankedPanel()).contains("Apps over 7 days"));
    // Each row was shown at the size it keeps: never drawn squashed before its layout ran.
    const auto rows = view->rankedRows();
    ASSERT_EQ(rows.size(), 3u);
    // One size for each row also means that no row was shown twice. The loop below then relies on
    // rows being shown in ranking order.
    ASSERT_EQ(shown.sizes.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(shown.sizes[i], rows[i].row->size()) << i;
}

TEST(AppHistoryView, RanksTheFirst25AppsAndSortsByTheChosenFigure) {
    AppsRig rig;
    rig.loads.answer = [](Time) {
        AppHistoryData d;
        // CPU time rises with i while memory falls, so the two rankings are exact opposites.
        for (int i = 0; i < 30; ++i)
            d.totals.push_back(totals("app" + std::to_string(i), 100.0 * (i + 1), 0,
                                      std::uint64_t(30 - i) << 28, 0, 0, 0));
        return d;
    };
    auto view = rig.loaded();
    EXPECT_TRUE(labelTexts(view->rankedPanel()).contains("Apps over 24 hours"));
    auto rows = view->rankedRows();
    // Thirty apps come in and the list stops at 25. The first is app29 with 100 × 30 = 3000 s,
    // which reads "50m 0s"; the next has 2900 s and so 2900 / 3000 of the bar.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows.front().id, "app29");
    EXPECT_DOUBLE_EQ(rows.front().fraction, 1);
    EXPECT_DOUBLE_EQ(rows[1].fraction, 2900.0 / 3000.0);
    EXPECT_EQ(rows.front().value, "50m 0s");

    // "Memory" in the sort picker: by the peak, with its text.
    SegmentedPicker* picker = view->sortPicker();
    ASSERT_EQ(picker->segments(),
              (QStringList{"CPU time", "Energy", "Memory", "Disk written", "Network"}));
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(2).center().toPoint());
    EXPECT_EQ(view->sort(), AppHistorySort::memory);
    rows = view->rankedRows();
    // app0 came last by CPU time and was not among the 25 rows shown. It can lead now only if
    // sorting starts from all the totals and cuts afterwards. Its peak is 30 << 28 bytes, 30 × 256
    // MB = 7.5 GB.
    EXPECT_EQ(rows.front().id, "app0");
    EXPECT_EQ(rows.front().value, "7.5 GB peak");
}

TEST(AppHistoryView, ClickingARowOpensItsDetailAndClickingAgainClosesIt) {
    AppsRig rig;
    rig.loads.answer = [](Time) {
        AppHistoryData d;
        // "leaky" is in both buckets and "once" in only one, which decides below whether the
        // detail draws charts: a line needs two points.
        d.buckets = {
            AppBucket{.t = at(0), .a = {sample("leaky", 5, 1ull << 30), sample("once", 1)}},
            AppBucket{.t = at(60), .a = {sample("leaky", 7, 2ull << 30)}}};
        d.totals = {totals("leaky", 7262, 0.04, 3ull << 30, 0, 1e6, 2e6),
                    totals("once", 60, 0.2, 1ull << 20, 0, 0, 0)};
        d.leaks = {LeakSuspect{
            .id = "leaky", .name = "Leaky", .from = 1ull << 30, .to = 2ull << 30, .hours = 2.5}};
        return d;
    };
    auto view = rig.loaded();

    // The growing-memory panel lists the suspect.
    ASSERT_NE(view->leakPanel(), nullptr);
    ASSERT_EQ(view->leakRows().size(), 1u);
    EXPECT_TRUE(labelTexts(view->leakPanel()).contains("1.0 GB → 2.0 GB over 3h"));

    auto rows = view->rankedRows();
    ASSERT_EQ(rows.size(), 2u);
    QTest::mouseClick(rows[0].row, Qt::LeftButton);
    EXPECT_EQ(view->selectedApp(), "leaky");
    EXPECT_TRUE(view->rankedRows()[0].selected);
    ASSERT_NE(view->detail(), nullptr);
    const QStringList texts = labelTexts(view->detail());
    EXPECT_TRUE(texts.contains("App leaky"));
    // Made from the 90 minutes every totals() entry carries and the label of the current range.
    EXPECT_TRUE(texts.contains("Seen for 1h 30m in the last 24 hours"));
    EXPECT_TRUE(texts.contains("Memory climbed steadily from 1.0 GB to 2.0 GB: likely a leak. "
                               "Restarting the app frees it."));
    QStringList figures;
    for (BigStat* stat : view->detail()->findChildren<BigStat*>())
        figures << stat->figure()->text();
    // In order: 7262 s is 2h 1m with the 2 s dropped; 0.04 Wh is under 0.1; the average is half of
    // the 3 GB peak; 1e6 / 1024 is 976.6, shown as 977 KB; 2e6 / 1048576 is 1.9 MB.
    EXPECT_EQ(figures, (QStringList{"2h 1m", "<0.1 Wh", "1.5 GB", "977 KB", "1.9 MB"}));
    EXPECT_EQ(view->detail()->findChildren<HistoryChart*>().size(), 2) << "two buckets: charts";

    // The growing-memory row keeps it open; the ranked row again closes it.
    QTest::mouseClick(view->leakRows()[0], Qt::LeftButton);
    // A growing-memory row only selects and never toggles, so clicking it for the app already open
    // changes nothing.
    EXPECT_EQ(view->selectedApp(), "leaky");
    QTest::mouseClick(view->rankedRows()[0].row, Qt::LeftButton);
    EXPECT_EQ(view->selectedApp(), std::nullopt);
    EXPECT_EQ(view->detail(), nullptr);
    EXPECT_FALSE(view->rankedRows()[0].selected);

    // An app seen in one bucket: its header and figures, no charts.
    QTest::mouseClick(view->rankedRows()[1].row, Qt::LeftButton);
    ASSERT_NE(view->detail(), nullptr);
    EXPECT_TRUE(labelTexts(view->detail()).contains("App once"));
    EXPECT_TRUE(view->detail()->findChildren<HistoryChart*>().isEmpty());

    // A new range: the selection stays, and the detail comes back only if the app is there.
    rig.loads.answer = [](Time) { return threeMinutes(); };
    view->setRange(HistoryRange::week);
    ASSERT_TRUE(spinUntil([&] { return rig.loads.started() == 2; }));
    rig.loads.release(1);
    ASSERT_TRUE(spinUntil([&] { return !view->loading(); }));
    // threeMinutes() holds only "a", "b" and "c". The choice of "once" outlives the change of
    // range, but with no totals for it there is no detail to build.
    EXPECT_EQ(view->selectedApp(), "once");
    EXPECT_EQ(view->detail(), nullptr);
}

TEST(AppHistoryView, PointingAtTheChartListsTheBusiestAppsOfTheNearestMinute) {
    AppsRig rig;
    // Whole-machine points every 30 s from 0:00 to 2:00, covering the three one-minute buckets.
    // The chart draws these, and the pointer chooses an instant along them.
    for (int i = 0; i <= 4; ++i) {
        MetricPoint p;
        p.date = at(30.0 * i);
        p.cpu = 0.2 * i;
        rig.macPoints.push_back(p);
    }
    rig.loads.answer = [](Time) { return threeMinutes(); };
    auto view = rig.loaded();
    ASSERT_NE(view->busyChart(), nullptr);
    EXPECT_EQ(labelTexts(view->minuteArea()),
              QStringList{"Busiest over the whole range is in the list below."});

    // The pointer over the chart's plot at 0:45 chooses the minute at 1:00.
    HistoryChart* chart = view->busyChart();
    // Going to a whole pixel shifts the instant a little, which is why the check below allows 1.5
    // s.
    const int x = int(std::round(chart->xFor(at(45))));
    pointAt(chart, QPoint(x, chart->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(view->at());
    EXPECT_NEAR(std::chrono::duration<double>(*view->at() - at(45)).count(), 0, 1.5);
    QStringList texts = labelTexts(view->minuteArea());
    // One heading, then three labels, name, CPU and memory, for each of the two apps in that
    // minute. 0:45 is 15 s from the bucket at 1:00 and 45 s from the one at 0:00, so the later one
    // is listed.
    ASSERT_EQ(texts.size(), 1 + 2 * 3);
    EXPECT_EQ(texts[0].toStdString(), minuteHeading(at(60), HistoryRange::day));
    EXPECT_EQ(texts.mid(1),
              (QStringList{"App a", "80% CPU", "100 MB", "App b", "2.0% CPU", "100 MB"}));

    view->setAt(at(-1000));
    QApplication::processEvents();
    // In the first bucket "b" leads with 50, while in the one at 1:00 it was "a", so this label
    // tells the two apart.
    EXPECT_EQ(labelTexts(view->minuteArea())[1], "App b") << "before the first: the first minute";
    view->setAt(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(labelTexts(view->minuteArea()),
              QStringList{"Busiest over the whole range is in the list below."});

    // Without whole-machine points nothing can be chosen.
    view->setMacPoints({});
    pointAt(chart, QPoint(chart->width() / 2, chart->height() / 2));
    EXPECT_EQ(view->at(), std::nullopt);
}

// ---- the page ----

namespace {

// A page over stores in a folder of its own, with whole-machine day files written in the
// store's form and a per-app loader the test holds.
struct PageRigWithHistory {
    PageRig page;
    fs::path root;
    SerialQueue writer{"test-history"};
    // Cut to the minute and then held still, so the files written and the ranges read are measured
    // from the same instant however long the test takes.
    Time now = LocalCalendar::startOfMinute(vellicor::now());
    // The folder is passed as a function because `root` is still empty when the stores are built:
    // the constructor's body fills it in later. A path copied here would stay empty.
    HistoryStore minutes{[this] { return root / "History"; }, [this] { return now; }, writer};
    AppHistoryStore apps{[this] { return root / "AppHistory"; }, [this] { return now; },
                         [] { return 2.0; }, writer};
    HeldLoads loads;
    WorkPool pool{2};

    PageRigWithHistory() {
        // mkdtemp writes the final name over the X's, so it needs a writable string. Each rig gets
        // a folder of its own, and one test's files never reach another.
        std::string p = (fs::temp_directory_path() / "vellicor-page-XXXXXX").string();
        root = ::mkdtemp(p.data()) ? p : "";
        fs::create_directories(root / "History");
    }
    ~PageRigWithHistory() {
        // Held loads go first, since the wait would otherwise not return; the folder is removed
        // only when no worker is left.
        loads.releaseAll();
        pool.wait();
        fs::remove_all(root);
    }
    // Minutes `back` minutes before now, each with the figures `fill` gives.
    void writePoints(const std::vector<int>& back,
                     std::function<void(MetricPoint&, int)> fill = {}) {
        // Grouped by calendar day, as the store keeps one file for each. Just after midnight,
        // points 90 and 20 minutes back belong to two different files.
        std::map<std::string, std::vector<MetricPoint>> days;
        for (int m : back) {
            MetricPoint p;
            p.date = now - std::chrono::minutes(m);
            p.cpu = 0.3;
            if (fill) fill(p, m);
            const std::string day = LocalCalendar::dayName(p.date);
            // What the day's file already holds is read in once, so a second call adds to the
            // earlier points and does not overwrite them.
            if (!days.contains(day))
                days[day] = HistoryStore::readDayFile(root / "History" / (day + ".json"));
            days[day].push_back(p);
        }
        for (auto& [day, list] : days) {
            // Points are appended in the order given and after those already in the file, so the
            // order by date is restored before writing.
            std::sort(list.begin(), list.end(),
                      [](const MetricPoint& a, const MetricPoint& b) { return a.date < b.date; });
            writeFileAtomically(root / "History" / (day + ".json"),
                                *encodeJson(list, DateForm::secondsSince1970));
        }
    }
    std::unique_ptr<HistoryView> open(HistoryView::Mode mode = HistoryView::Mode::apps,
                                      HistoryRange range = HistoryRange::day) {
        // The points come from real files through the store, while `loadApps` puts the held loader
        // in place of reading the per-app store.
        auto view = std::make_unique<HistoryView>(page.env(),
                                                  HistorySources{.minutes = minutes,
                                                                 .apps = apps,
                                                                 .pool = &pool,
                                                                 .clock = [this] { return now; },
                                                                 .loadApps = loads.loader()},
                                                  mode, range);
        view->resize(1000, 900);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        return view;
    }
};

} // namespace

TEST(HistoryView, StartsInAppsModeAndShowsLoadingAtOnceWhileAMonthLoads) {
    PageRigWithHistory rig;
    auto view = rig.open(HistoryView::Mode::apps, HistoryRange::month);
    // The load is held on its worker, and yet the page is up, saying so.
    ASSERT_NE(view->appHistory(), nullptr);
    ASSERT_NE(view->appHistory()->loadingPanel(), nullptr);
    EXPECT_TRUE(view->appHistory()->loadingPanel()->isVisibleTo(view.get()));
    ASSERT_TRUE(spinUntil([&] { return rig.loads.started() == 1; }));
    EXPECT_EQ(rig.loads.since(0), rig.now - std::chrono::hours(24 * 30));
    EXPECT_TRUE(view->appHistory()->loading());

    EXPECT_EQ(view->header()->titleView()->text(), "History");
    EXPECT_EQ(view->header()->subtitleView()->text(),
              "What used your computer, and when. Saved every minute, on this computer only.");
    EXPECT_EQ(view->modePicker()->segments(), (QStringList{"Apps", "Whole computer"}));
    EXPECT_EQ(view->modePicker()->width(), 240);
    EXPECT_EQ(view->modePicker()->current(), 0);
    // Four ranges, the ones a retention of 30 days allows; the month is the last of them, at index
    // 3.
    EXPECT_EQ(view->rangePicker()->segments(),
              (QStringList{"1 hour", "24 hours", "7 days", "30 days"}));
    EXPECT_EQ(view->rangePicker()->current(), 3);
    EXPECT_LE(view->rangePicker()->width(), 520);
}

TEST(HistoryView, WholeMacChartsAppearOnlyForFiguresTheHistoryHolds) {
    struct Case {
        std::vector<int> back;
        std::function<void(MetricPoint&, int)> fill;
        QStringList titles;
    };
    const QStringList four = {"CPU", "Memory", "Network", "Disk"};
    // A further chart appears when a single point has a figure above zero: the GPU case has 0, 0.2
    // and 0, and the power case sets one minute of three. With fewer than two points there are no
    // charts at all.
    const Case cases[] = {
        {{}, {}, {}},
        {{5}, {}, {}}, // one minute: not much history yet
        {{5, 4}, {}, four},
        {{5, 4, 3},
         [](MetricPoint& p, int m) { p.gpu = m == 4 ? 0.2 : 0; },
         four + QStringList{"GPU"}},
        {{5, 4, 3},
         [](MetricPoint& p, int m) {
             if (m == 3) p.power = 12.5;
         },
         four + QStringList{"Power"}},
        {{5, 4},
         [](MetricPoint& p, int) { p.cpuTemp = 55; },
         four + QStringList{"CPU temperature"}},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so the points of one case are not added to those of the next.
        PageRigWithHistory rig;
        rig.writePoints(c.back, c.fill);
        auto view = rig.open(HistoryView::Mode::mac);
        ASSERT_NE(view->wholeMac(), nullptr);
        EXPECT_EQ(view->chartTitles(), c.titles);
        // The lone minute is read as well; it is the page that finds one point too few to draw.
        EXPECT_EQ(view->points().size(), c.back.size());
        const auto empty = view->wholeMac()->findChildren<EmptyState*>();
        if (c.titles.isEmpty()) {
            ASSERT_EQ(empty.size(), 1);
            EXPECT_EQ(empty[0]->title()->text(), "Not much history yet");
        } else {
            EXPECT_TRUE(empty.isEmpty());
        }
    }
}

TEST(HistoryView, TheRangeRereadsThePointsAndTheModeDoesNot) {
    PageRigWithHistory rig;
    rig.writePoints({90, 50, 20});
    auto view = rig.open(HistoryView::Mode::mac, HistoryRange::hour);
    // Only the points 50 and 20 minutes back fall within the hour; the one at 90 does not.
    EXPECT_EQ(view->points().size(), 2u);

    // A minute written meanwhile: a change of mode keeps the points read on showing.
    rig.writePoints({10});
    // Building the per-app view starts a load that stays held; the rig lets it go at the end.
    view->setMode(HistoryView::Mode::apps);
    ASSERT_NE(view->appHistory(), nullptr);
    EXPECT_EQ(view->appHistory()->macPoints().size(), 2u);
    view->setMode(HistoryView::Mode::mac);
    EXPECT_EQ(view->points().size(), 2u);

    // A range picked on the buttons reads them again.
    QTest::mouseClick(view->rangePicker(), Qt::LeftButton, {},
                      view->rangePicker()->segmentRect(1).center().toPoint());
    EXPECT_EQ(view->range(), HistoryRange::day);
    // Now 90, 50, 20 and 10 minutes back are all in range, the last one written after the page
    // opened.
    EXPECT_EQ(view->points().size(), 4u);
    EXPECT_EQ(view->chartTitles().front(), "CPU");
}

TEST(HistoryView, RangeButtonsFollowTheRetentionSettingWithoutChangingTheRange) {
    PageRigWithHistory rig;
    // Set before the page opens, so its first buttons already include the 90 days.
    rig.page.fixed.prefs.setHistoryDays(90);
    auto view = rig.open(HistoryView::Mode::mac);
    EXPECT_EQ(view->rangePicker()->segments().size(), 5);
    view->setRange(HistoryRange::quarter);
    EXPECT_EQ(view->rangePicker()->current(), 4);
    const auto points = view->points().size();

    // The buttons follow the changed setting without any call on the view.
    rig.page.fixed.prefs.setHistoryDays(30);
    EXPECT_EQ(view->rangePicker()->segments().size(), 4);
    EXPECT_EQ(view->range(), HistoryRange::quarter) << "still shown though its button went";
    // No button is marked, since none stands for the range on show. Marking the nearest one would
    // name a range the page is not showing.
    EXPECT_EQ(view->rangePicker()->current(), std::nullopt);
    EXPECT_EQ(view->points().size(), points);
    rig.page.fixed.prefs.setHistoryDays(1);
    EXPECT_EQ(view->rangePicker()->segments(), (QStringList{"1 hour", "24 hours"}));
}

TEST(HistoryView, ReadsWhatTheAppsStoresWroteAndFlagsTheGrowingServer) {
    // Two days are enough to hold the twenty hours in which the node server's memory climbs from
    // 310 MB to about 2210 MB.
    HistoryMonth month(2);
    PageRig page;
    WorkPool pool{2};
    {
        // No `loadApps` here, so the page reads the per-app store itself. The inner scope destroys
        // the view before the pool is waited for below.
        HistoryView view(page.env(), HistorySources{.minutes = month.minutes(),
                                                    .apps = month.apps(),
                                                    .pool = &pool,
                                                    .clock = [&] { return month.end(); }});
        view.resize(1000, 900);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        AppHistoryView* apps = view.appHistory();
        // A longer limit than elsewhere, as this load reads and adds up real files.
        ASSERT_TRUE(spinUntil([&] { return !apps->loading(); }, 20000));
        EXPECT_GE(view.points().size(), 300u);
        EXPECT_LE(view.points().size(), 400u);
        EXPECT_EQ(apps->macPoints().size(), view.points().size());
        ASSERT_FALSE(apps->leaks().empty());
        EXPECT_EQ(apps->leaks().front().id, HistoryMonth::leakyApp);
        const auto rows = apps->rankedRows();
        // Nine apps run at every minute and the nightly python3 job makes ten. cargo builds only
        // in working hours on weekdays, so history written around a weekend may lack it.
        ASSERT_GE(rows.size(), 10u);
        EXPECT_LE(rows.size(), 25u);
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_LE(rows[i].fraction, rows[i - 1].fraction);

        view.setMode(HistoryView::Mode::mac);
        // The fixture gives every point a CPU temperature but no GPU or power figure, so exactly
        // one chart joins the usual four.
        EXPECT_EQ(view.chartTitles(),
                  (QStringList{"CPU", "Memory", "Network", "Disk", "CPU temperature"}));
    }
    // Any load still running ends here, before `month` and the stores it reads are destroyed.
    pool.wait();
}
