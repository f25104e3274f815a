// The overview page as a user meets it: the greeting by the hour and the user's first name,
// the sentence on how the machine is doing, the hero's figures, the tiles' subtitles, the
// metric cards with their values and "high" badges, the heartbeat line and its ease, the
// busiest apps, the one Dev Cleanup scan it starts, and updates in place after a sample.

#include "fix/CleanupPageRig.h"
#include "support/IcuDefaults.h"
#include "support/PageRig.h"
#include "support/Render.h"
#include "ui/kit/ActionTile.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Pill.h"
#include "ui/kit/Sparkline.h"
#include "ui/pages/ContentView.h"
#include "ui/pages/apps/AppTable.h"
#include "ui/pages/overview/HeartbeatView.h"
#include "ui/pages/overview/HeroCard.h"
#include "ui/pages/overview/MetricCard.h"
#include "ui/pages/overview/MetricGrid.h"
#include "ui/pages/overview/OverviewFigures.h"
#include "ui/pages/overview/OverviewView.h"

#include <QDateTime>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>
#include <unicode/timezone.h>

// Failures name texts as text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace vellicor;
using namespace vellicor::test;

namespace {

AppUsage app(std::string name, double cpu, std::uint64_t memory = 0) {
    AppUsage a;
    // The id is built before the name is moved away on the next line; swapped, it would be made
    // from a moved-from string.
    a.id = "/usr/bin/" + name;
    a.name = std::move(name);
    a.cpu = cpu;
    a.memory = memory;
    return a;
}

// The local time of a day at `hh:mm`.
Time localTime(int hour, int minute) {
    // The time is built in the machine's own zone, so the hour that the greeting reads is the same
    // wherever the tests run.
    const QDateTime t(QDate(2026, 12, 17), QTime(hour, minute));
    return Time{std::chrono::milliseconds(t.toMSecsSinceEpoch())};
}

OverviewView::Sources fixedSources(std::string fullName = "Ada Lovelace",
                                   Time at = localTime(9, 30)) {
    OverviewView::Sources s;
    s.fullName = std::move(fullName);
    // Twelve days and one hour before the clock's time. The extra hour keeps the count of whole
    // days at 12, clear of the boundary, so the hero shows "12d".
    s.bootTime = std::int64_t(secondsSince1970(at)) - 12 * 86'400 - 3600;
    // The clock stands still at `at`, so the greeting and the uptime don't depend on when the test
    // runs.
    s.clock = [at] { return at; };
    return s;
}

std::vector<QString> cardTitles(const MetricGrid& grid) {
    std::vector<QString> titles;
    for (const MetricCard* card : grid.cards())
        titles.push_back(card->titleView()->text());
    return titles;
}

// The result refers into `cards`, so the vector has to outlive it. A caller that passes a
// temporary must copy the card or use it within the same expression.
const MetricCardData& card(const std::vector<MetricCardData>& cards, MenuMetric metric) {
    for (const MetricCardData& c : cards)
        if (c.metric == metric) return c;
    // A missing card is reported as a failure, and the caller goes on with an empty one. It is
    // static so that the returned reference stays valid.
    static const MetricCardData none;
    ADD_FAILURE() << "no card for " << rawValue(metric);
    return none;
}

} // namespace

// ---- the texts ----

TEST(OverviewTexts, GreetingTurnsAtNoonAndAtFiveWithTheFirstWordOfTheName) {
    PageRig rig;
    // The pairs sit on both sides of noon and of 17:00. Blanks before the first name are skipped,
    // and a name that is empty or all blanks drops the comma together with the name.
    const struct {
        int hour, minute;
        const char* fullName;
        const char* line;
    } cases[] = {
        {11, 59, "Ada Lovelace", "Good morning, Ada."},
        {12, 0, "Ada Lovelace", "Good afternoon, Ada."},
        {16, 59, "  Grace   Hopper", "Good afternoon, Grace."},
        {17, 0, "Ada Lovelace", "Good evening, Ada."},
        {23, 59, "", "Good evening."},
        {0, 0, "   ", "Good morning."},
    };
    for (const auto& c : cases) {
        OverviewView page(rig.env(), fixedSources(c.fullName, localTime(c.hour, c.minute)));
        EXPECT_EQ(page.hero()->greetingView()->text(), c.line) << c.hour << ":" << c.minute;
    }
}

TEST(OverviewTexts, SummaryTakesTheFirstRuleThatApplies) {
    PageRig rig;
    // Xcode leads in both processor share and memory, so it is named by the memory sentence and by
    // the processor sentence alike.
    const std::vector<AppUsage> apps{app("Safari", 30, 2ull << 30), app("Xcode", 95, 6ull << 30),
                                     app("Mail", 5, 1ull << 30)};
    // Memory pressure is asked first, then the processor, then heat. User and system shares are
    // added: 0.80 + 0.06 counts as working hard, while exactly 0.85 does not and falls through to
    // the heat rule. The state is compared by exact case, so "serious" counts as normal. Without
    // apps the sentence keeps its trailing space, with nothing named after it.
    const struct {
        std::int64_t pressure;
        double user, system;
        const char* thermal;
        bool withApps;
        const char* sentence;
    } cases[] = {
        {2, 0.90, 0.05, "Nominal", true, "Memory is tight. Xcode is using 6.0 GB."},
        {4, 0.10, 0.05, "Critical", false, "Memory is tight. "},
        {1, 0.80, 0.06, "Nominal", true, "Your computer is working hard. Xcode is the busiest."},
        {1, 0.70, 0.50, "Nominal", false, "Your computer is working hard. "},
        {1, 0.85, 0.00, "Serious", true, "Your computer is hot and slowing down to cool off."},
        {1, 0.10, 0.05, "Critical", true, "Your computer is hot and slowing down to cool off."},
        {1, 0.10, 0.05, "serious", true, "Everything is running smoothly. 3 apps, 2 processes."},
        {1, 0.00, 0.00, "Nominal", false, "Everything is running smoothly. 0 apps, 2 processes."},
    };
    for (const auto& c : cases) {
        Snapshot s = figures(c.user, c.system);
        s.memory.pressureLevel = c.pressure;
        s.sensors.thermalState = c.thermal;
        if (c.withApps) s.apps = apps;
        s.processes.resize(2);
        // The summary takes the snapshot and the monitor, so both have to hold the same figures.
        rig.monitor().setSnapshot(s);
        EXPECT_EQ(overviewSummary(s, rig.monitor()), c.sentence) << c.sentence;
    }
}

TEST(OverviewTexts, HeroFiguresDropWhatTheMachineCannotTell) {
    // 0.9 + 0.3 makes 120 %, which the figure caps at 100 %.
    Snapshot s = figures(0.9, 0.3, 0.5);
    EXPECT_EQ(heroStats(s, 12),
              (std::vector<HeroStat>{{"CPU", "100%"}, {"Memory", "50%"}, {"Up", "12d"}}));
    EXPECT_EQ(heroStats(s, std::nullopt),
              (std::vector<HeroStat>{{"CPU", "100%"}, {"Memory", "50%"}}));
    // 64.5 % comes out as 64 %, just as 37.5 % becomes 38 % on the GPU card further down: halves
    // go to the even number.
    s.battery = BatteryStats{.percent = 0.645};
    // With no memory total there is nothing to divide by, and the share has to read 0 % instead of
    // an invalid number.
    s.memory.total = 0;
    EXPECT_EQ(heroStats(s, 0),
              (std::vector<HeroStat>{
                  {"CPU", "100%"}, {"Memory", "0%"}, {"Battery", "64%"}, {"Up", "0d"}}));
}

TEST(OverviewTexts, TileSubtitles) {
    // An empty list and a list whose sizes add up to zero both give the plain text. Otherwise the
    // sizes of all items are added, whatever their last flag says: 1024 + 512 = 1536 bytes, or 1.5
    // KB.
    EXPECT_EQ(cleanupSubtitle({}), "Developer caches");
    EXPECT_EQ(cleanupSubtitle({sampleItem("a", CleanupItem::Group::packages, "a", "", 0, true)}),
              "Developer caches");
    EXPECT_EQ(cleanupSubtitle({sampleItem("a", CleanupItem::Group::packages, "a", "", 1024, true),
                               sampleItem("b", CleanupItem::Group::tools, "b", "", 512, false)}),
              "1.5 KB found");
    EXPECT_EQ(busiestSubtitle({}), "\u2014");
    // The decimal depends on the value before rounding: 9.96 is below 10, keeps one decimal and so
    // reads "10.0%", while 10.0 itself reads "10%".
    EXPECT_EQ(busiestSubtitle({app("Xcode", 9.96)}), "Xcode \u00b7 10.0%");
    EXPECT_EQ(busiestSubtitle({app("Xcode", 10.0)}), "Xcode \u00b7 10%");
}

TEST(OverviewTexts, DateLineIsTheLocalesWeekdayDayAndMonthUpperCased) {
    IcuDefaults keep;
    const std::pair<const char*, const char*> cases[] = {
        {"en_US", "THURSDAY, DECEMBER 17"},
        {"en_GB", "THURSDAY, 17 DECEMBER"},
        {"de_DE", "DONNERSTAG, 17. DEZEMBER"},
    };
    for (const auto& [locale, line] : cases) {
        // ICU calls return at once when they are handed a status that already holds an error, so
        // each round starts with a fresh one.
        UErrorCode status = U_ZERO_ERROR;
        // This changes the default locale of the whole process, not just of this test, which is
        // why the test starts with the `IcuDefaults` guard.
        icu::Locale::setDefault(icu::Locale(locale), status);
        EXPECT_EQ(dateLine(QDate(2026, 12, 17)), QString::fromUtf8(line)) << locale;
    }
}

// ---- the cards ----

TEST(OverviewCards, FourAlwaysAndThreeMoreWhenTheirReadingsExist) {
    Snapshot s = figures(0.1, 0.05);
    // Reduces the cards to their metrics in order, so that one comparison covers presence, absence
    // and sequence.
    auto metrics = [](const std::vector<MetricCardData>& cards) {
        std::vector<MenuMetric> m;
        for (const auto& c : cards)
            m.push_back(c.metric);
        return m;
    };
    using M = MenuMetric;
    EXPECT_EQ(metrics(overviewMetricCards(s, {})),
              (std::vector<M>{M::cpu, M::memory, M::network, M::disk}));
    s.gpu = GPUStats{.name = "Radeon", .utilization = 0.5};
    // A battery without any reading is enough for its card; what counts is that the machine has
    // one.
    s.battery = BatteryStats{};
    s.sensors.cpuTemperature = 50;
    EXPECT_EQ(metrics(overviewMetricCards(s, {})),
              (std::vector<M>{M::cpu, M::memory, M::network, M::disk, M::gpu, M::battery,
                              M::temperature}));
    // Taking away the readings on either side of the battery shows that each of the three extra
    // cards depends on its own reading alone.
    s.gpu.reset();
    s.sensors.cpuTemperature.reset();
    EXPECT_EQ(metrics(overviewMetricCards(s, {})),
              (std::vector<M>{M::cpu, M::memory, M::network, M::disk, M::battery}));
}

TEST(OverviewCards, ValuesDetailsAndHighBadgesAtTheirThresholds) {
    // Again above the whole, at 1.2, so the card's cap is tested as well as the hero's.
    Snapshot s = figures(0.9, 0.3);
    s.cpu.load1 = 3.456;
    s.memory.total = 16ull << 30;
    // The card's value is the sum of these three: 6 GB + 1 GB + 0.5 GB = 7.5 GB.
    s.memory.app = 6ull << 30;
    s.memory.wired = 1ull << 30;
    s.memory.compressed = 512ull << 20;
    // One byte short of a kilobyte shows as "0 KB/s" and not as bytes; 1024 is the first rate to
    // read "1.0 KB/s".
    s.network.inRate = 1023;
    s.network.outRate = 1024;
    // The disk card adds both directions: 1000 + 48 = 1048 bytes, shown as 1.0 KB/s.
    s.disk.readRate = 1000;
    s.disk.writeRate = 48;
    // The root comes second on purpose, so that the free space has to be found by the path "/" and
    // not by taking the first volume.
    s.disk.volumes = {VolumeStats{.name = "data", .path = "/data", .available = 1},
                      VolumeStats{.name = "root", .path = "/", .available = 250ull << 30}};
    s.gpu = GPUStats{.name = "AMD Radeon RX 6600", .utilization = 0.375};
    // Charging and on mains at once: the charging text has to win over "On power".
    s.battery = BatteryStats{.percent = 0.8, .isCharging = true, .onAC = true};
    s.battery->systemWatts = 12.34;
    s.sensors.cpuTemperature = 54.6;

    auto cards = overviewMetricCards(s, {});
    const MetricCardData& cpu = card(cards, MenuMetric::cpu);
    EXPECT_EQ(cpu.value, "100%");
    EXPECT_EQ(cpu.detail, "Load 3.46");
    EXPECT_EQ(cpu.maxY, 1.0);
    EXPECT_EQ(cpu.target, SidebarItem::cpu);
    EXPECT_EQ(card(cards, MenuMetric::memory).value, "7.5 GB");
    EXPECT_EQ(card(cards, MenuMetric::network).value, "\u2193 0 KB/s");
    EXPECT_EQ(card(cards, MenuMetric::network).detail, "\u2191 1.0 KB/s");
    // A rate has no natural top, so the network card gives none, whereas the processor card fixes
    // its scale at 1.0.
    EXPECT_EQ(card(cards, MenuMetric::network).maxY, std::nullopt);
    EXPECT_EQ(card(cards, MenuMetric::disk).value, "1.0 KB/s");
    EXPECT_EQ(card(cards, MenuMetric::disk).detail, "250 GB free");
    EXPECT_EQ(card(cards, MenuMetric::gpu).value, "38%");
    EXPECT_EQ(card(cards, MenuMetric::gpu).detail, "AMD Radeon RX 6600");
    EXPECT_EQ(card(cards, MenuMetric::battery).value, "80%");
    EXPECT_EQ(card(cards, MenuMetric::battery).detail, "Charging \u00b7 12.3 W");
    EXPECT_EQ(card(cards, MenuMetric::temperature).value, "55\u00b0C");
    EXPECT_EQ(card(cards, MenuMetric::temperature).target, SidebarItem::sensors);

    // Memory pressure: the word and the badge.
    const std::tuple<std::int64_t, const char*, bool> pressures[] = {
        {1, "of 16.0 GB \u00b7 normal", false},
        {2, "of 16.0 GB \u00b7 warning", true},
        {4, "of 16.0 GB \u00b7 critical", true},
        {3, "of 16.0 GB \u00b7 normal", true},
    };
    // The word and the badge follow different rules. The word knows exactly levels 2 and 4, while
    // the badge comes on at every level here above 1, so level 3 reads "normal" and is still
    // marked.
    for (const auto& [level, detail, warn] : pressures) {
        s.memory.pressureLevel = level;
        // Copied, not bound by reference: the vector is a temporary and is gone at the end of this
        // statement.
        const MetricCardData memory = card(overviewMetricCards(s, {}), MenuMetric::memory);
        EXPECT_EQ(memory.detail, detail) << level;
        EXPECT_EQ(memory.warn, warn) << level;
    }

    // Thermal state: the detail in lower case, the badge only for the two hot states.
    const std::tuple<const char*, const char*, bool> states[] = {
        {"Nominal", "Thermal state nominal", false}, {"Fair", "Thermal state fair", false},
        {"Serious", "Thermal state serious", true},  {"Critical", "Thermal state critical", true},
        {"SERIOUS", "Thermal state serious", false},
    };
    // The badge compares the state by exact case before the detail is put in lower case, so
    // "SERIOUS" reads like a hot state but gets no badge.
    for (const auto& [state, detail, warn] : states) {
        s.sensors.thermalState = state;
        const MetricCardData t = card(overviewMetricCards(s, {}), MenuMetric::temperature);
        EXPECT_EQ(t.detail, detail) << state;
        EXPECT_EQ(t.warn, warn) << state;
    }

    // The power line and the root volume.
    s.battery = BatteryStats{.percent = 0.5, .onAC = true};
    EXPECT_EQ(card(overviewMetricCards(s, {}), MenuMetric::battery).detail, "On power");
    s.battery = BatteryStats{.percent = 0.5};
    EXPECT_EQ(card(overviewMetricCards(s, {}), MenuMetric::battery).detail, "On battery");
    // Removes the root, the last in the list. "/data" is still there, yet the detail is empty:
    // another volume's free space doesn't stand in for the root's.
    s.disk.volumes.pop_back();
    EXPECT_EQ(card(overviewMetricCards(s, {}), MenuMetric::disk).detail, "");
}

TEST(OverviewCards, SeriesHoldTheNewestNinetyPointsAndSkipMissingReadings) {
    PageRig rig;
    // More samples than the monitor keeps. Each value is derived from `i`, so the ends of a series
    // tell which samples it was cut from.
    for (int i = 0; i < 500; ++i) {
        Snapshot s = figures(i / 1000.0, 0);
        s.network.inRate = i;
        // Power is present in every second sample. The last one, 499, is odd and has none.
        if (i % 2 == 0) {
            s.battery = BatteryStats{};
            s.battery->systemWatts = i;
        }
        rig.monitor().apply(s);
    }
    ASSERT_EQ(rig.monitor().points().size(), Monitor::maxPoints);
    const auto cards = overviewMetricCards(rig.monitor().snapshot(), rig.monitor().points());
    const auto& cpu = card(cards, MenuMetric::cpu).values;
    ASSERT_EQ(cpu.size(), cardPoints);
    // The newest 90 samples are 410 to 499, and the processor share is i / 1000, so the series
    // runs from 0.410 to 0.499.
    EXPECT_DOUBLE_EQ(cpu.front(), 0.410);
    EXPECT_DOUBLE_EQ(cpu.back(), 0.499);
    EXPECT_DOUBLE_EQ(card(cards, MenuMetric::network).values.back(), 499);
    // The last sample had no battery: no card, but the series of the ones before are shorter.
    const auto heart = heartbeatValues(rig.monitor().points());
    ASSERT_EQ(heart.size(), heartbeatLength);
    // The heartbeat keeps fewer points than a card: starting at sample 440 and ending at 499, it
    // holds 60.
    EXPECT_DOUBLE_EQ(heart.front(), 0.440);

    // A battery in the current snapshot is what brings the card into being; its curve still comes
    // from the recorded points, even though this snapshot has no wattage.
    Snapshot last = figures(0.1, 0);
    last.battery = BatteryStats{};
    const auto withPower = overviewMetricCards(last, rig.monitor().points());
    const auto& power = card(withPower, MenuMetric::battery).values;
    // The newest 90 points are picked first and the gaps dropped afterwards: of 410 to 499 the
    // even ones remain, 45 in all, ending at 498. The series is not filled up from older points.
    ASSERT_EQ(power.size(), 45u) << "only the points with a power reading";
    EXPECT_DOUBLE_EQ(power.back(), 498);
}

// ---- the heartbeat ----

TEST(Heartbeat, PointsAreClampedAndShortListsDrawFlat) {
    const QSizeF size(300, 92);
    // Looks at the heights alone; the x positions are checked at the end of the test.
    auto ys = [&](const std::vector<double>& values) {
        std::vector<double> out;
        for (const QPointF& p : heartbeatPoints(values, size))
            out.push_back(p.y());
        return out;
    };
    // A value v lies at height * (1 - 0.9 * v) - 2. With a height of 92, 0 gives 90, 0.5 gives
    // 48.6 and 1 gives 7.2. Values outside 0 to 1 are clamped and NaN counts as 0. Fewer than two
    // values still give two points, so there is a line to draw.
    const std::pair<std::vector<double>, std::vector<double>> cases[] = {
        {{}, {90, 90}}, // 2 points above the bottom
        {{0.5}, {92 * 0.55 - 2, 92 * 0.55 - 2}},
        {{1.4, 1.0, -0.3, std::nan("")}, {92 * 0.1 - 2, 92 * 0.1 - 2, 90, 90}},
    };
    for (const auto& [values, expected] : cases) {
        const std::vector<double> got = ys(values);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9) << values.size() << " values, point " << i;
    }
    // The values are spread evenly from edge to edge: four of them leave three gaps, 300 / 3 = 100
    // apart.
    const auto points = heartbeatPoints({0.1, 0.2, 0.3, 0.4}, size);
    EXPECT_EQ(points.front().x(), 0);
    EXPECT_EQ(points[1].x(), 100);
    EXPECT_EQ(points.back().x(), 300);
}

TEST(Heartbeat, BlendRunsFromTheOldLineToTheNewAcrossLengths) {
    const QSizeF size(120, 100);
    // On a width of 120 the old line has points at 0, 60 and 120 and the new one at 0, 30, 60, 90
    // and 120. The blend needs all the x positions of both, or a bend of one line would be cut
    // off.
    const std::vector<double> three{0, 1, 0}, five{1, 1, 1, 1, 1};
    // At the start the old line, with the new one's x positions added on it.
    for (const QPointF& p : heartbeatBlend(three, five, 0, size)) {
        // The height of the old line at any x: it rises from 0 to 1 at x = 60 and falls back to 0
        // at 120. At x = 30 that is 0.5, which gives y = 100 * 0.55 - 2 = 53.
        const double expected = p.x() <= 60 ? p.x() / 60 : (120 - p.x()) / 60;
        EXPECT_NEAR(p.y(), 100 * (1 - 0.9 * expected) - 2, 1e-9) << p.x();
    }
    // At the end the blend has to be exactly the new line, with no rounding left over, so the
    // points are compared without a tolerance.
    EXPECT_EQ(heartbeatBlend(three, five, 1, size), heartbeatPoints(five, size));
    const auto half = heartbeatBlend(three, five, 0.5, size);
    ASSERT_EQ(half.size(), 5u) << "x = 0, 30, 60, 90, 120";
    // At x = 30 the old line is at 0.5 and the new one at 1. Halfway between them is 0.75, so y =
    // 100 * 0.325 - 2 = 30.5.
    EXPECT_NEAR(half[1].y(), 100 * (1 - 0.9 * 0.75) - 2, 1e-9) << "(0.5 + 1) / 2";
}

TEST(Heartbeat, EasesToNewValuesAndRestsWhileTheyStandStill) {
    HeartbeatView view;
    // The widget is larger than the line's frame by the bleed on each side. Adding it twice leaves
    // a frame of exactly 300 by 92, the size the expected points are computed for.
    view.resize(300 + 2 * int(HeartbeatView::bleed), 92 + 2 * int(HeartbeatView::bleed));
    // Lets the widget count as visible without a window appearing. It has to be visible, since a
    // hidden one takes new values without an animation.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.setValues({0.2, 0.4});
    EXPECT_TRUE(view.animating());
    ASSERT_TRUE(spinUntil([&] { return !view.animating(); }, 1500));
    EXPECT_EQ(view.drawnPoints(), heartbeatPoints({0.2, 0.4}, {300, 92}));

    view.setValues({0.2, 0.4});
    EXPECT_FALSE(view.animating()) << "the same values move nothing";
    view.setValues({0.2, 0.4, 0.9});
    EXPECT_TRUE(view.animating());
    // The first frames of the ease pass between the two lines.
    const double start = 92 * (1 - 0.9 * 0.4) - 2, end = 92 * (1 - 0.9 * 0.9) - 2;
    // Waits for the first frame that differs from the old line; right after `setValues` the drawn
    // line may still be the old one.
    ASSERT_TRUE(spinUntil([&] { return view.drawnPoints().back().y() != start; }, 1500));
    const double mid = view.drawnPoints().back().y();
    if (view.animating()) { // not when a stall of the machine let the whole ease go by
        // y grows downwards, so a rise from 0.4 to 0.9 moves the last point from 56.88 up to
        // 15.48, and a frame in between lies below the first number and above the second.
        EXPECT_LT(mid, start);
        EXPECT_GT(mid, end);
    }

    // The end dot, in azure at the right edge at the last point's height.
    ASSERT_TRUE(spinUntil([&] { return !view.animating(); }, 1500));
    // Drawn at rest, so that the dot sits at its final place: the last value is 0.9, and 1 - 0.9 *
    // 0.9 is the 0.19 in the height looked up below.
    const QImage image = render(view, view.size(), 2, Appearance::dark);
    const QRectF frame = view.frame();
    EXPECT_TRUE(
        near(pixel(image, frame.topLeft() + QPointF(299, 92 * 0.19 - 2)), Palette::azure(), 40));
}

// ---- the page ----

TEST(OverviewPage, UpdatesInPlaceAndRebuildsCardsOnlyWhenAReadingComesOrGoes) {
    PageRig rig;
    Snapshot s = figures(0.2, 0.1);
    s.apps = {app("Safari", 12), app("Xcode", 95, 5ull << 30)};
    rig.monitor().setSnapshot(s);
    OverviewView page(rig.env(), fixedSources());
    page.resize(1000, 800);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();

    EXPECT_EQ(cardTitles(*page.grid()), (std::vector<QString>{"CPU", "Memory", "Network", "Disk"}));
    EXPECT_EQ(page.grid()->columns(), 4);
    // A copy of the pointers, to be compared later: equal pointers mean that the cards were
    // updated and not replaced.
    const std::vector<MetricCard*> cards = page.grid()->cards();
    EXPECT_EQ(page.hero()->summaryView()->text(),
              "Everything is running smoothly. 2 apps, 0 processes.");
    EXPECT_EQ(page.hero()->shownStats(), (std::vector<std::pair<QString, QString>>{
                                             {"CPU", "30%"}, {"MEMORY", "25%"}, {"UP", "12d"}}));
    EXPECT_EQ(page.tiles()[2]->accessibleDescription(), "Xcode \u00b7 95%");
    ASSERT_EQ(page.busiest()->lines().size(), 2u);
    EXPECT_EQ(page.busiest()->lines()[0].cells[0], "Xcode");

    // With the system share of 0.1 this makes exactly 100 %. It would also set off the "working
    // hard" sentence, but memory pressure, raised on the next line, comes first.
    s.cpu.user = 0.9;
    s.memory.pressureLevel = 2;
    rig.monitor().setSnapshot(s);
    EXPECT_EQ(page.grid()->cards(), cards) << "the same cards take the new figures";
    EXPECT_EQ(cards[0]->valueView()->text(), "100%");
    EXPECT_TRUE(cards[1]->warnPill()->isVisibleTo(cards[1]));
    EXPECT_FALSE(cards[0]->warnPill()->isVisibleTo(cards[0]));
    EXPECT_EQ(page.hero()->summaryView()->text(), "Memory is tight. Xcode is using 5.0 GB.");

    // All three optional readings arrive in one snapshot, so the grid has to be rebuilt from four
    // cards to seven.
    s.gpu = GPUStats{.name = "Radeon"};
    s.battery = BatteryStats{.percent = 0.5};
    s.sensors.cpuTemperature = 60;
    rig.monitor().setSnapshot(s);
    EXPECT_EQ(cardTitles(*page.grid()),
              (std::vector<QString>{"CPU", "Memory", "Network", "Disk", "GPU", "Battery & Power",
                                    "Temperature"}));
    EXPECT_EQ(page.hero()->shownStats().size(), 4u) << "the battery figure joins";
    // Qt lays out new children through posted events, so the positions are not valid until these
    // have been handled.
    QApplication::processEvents();
    EXPECT_EQ(page.grid()->cards()[4]->y(), page.grid()->cards()[0]->height() + MetricGrid::spacing)
        << "the fifth card starts the second row";
}

// Counts, per widget, the paint events and the requests for a new layout.
struct RepaintCounter : QObject {
    std::map<QObject*, int> paints;
    int layouts = 0;
    // Returns false throughout, so that the event goes on to the widget and watching doesn't
    // change what is watched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        if (event->type() == QEvent::LayoutRequest) ++layouts;
        return false;
    }
    int of(const QObject* w) const {
        // The cast is there because the map's key is a non-const pointer; the object is only
        // looked up. A widget that has not painted has no entry and counts as 0.
        auto it = paints.find(const_cast<QObject*>(w));
        return it == paints.end() ? 0 : it->second;
    }
};

namespace {

// Runs the event loop until `shown` holds and no figure of `page` rolls any more, then hands
// out what that posted (the last frame's repaint), so the page has settled.
bool figuresSettle(
    QWidget& page, const std::function<bool()>& shown = [] { return true; }) {
    // `shown` is asked first because a figure may not have begun to roll yet: at rest alone would
    // also be true before the change arrives.
    const bool still = spinUntil([&] {
        if (!shown()) return false;
        // The figures are searched anew on each pass, so ones that were created in the meantime
        // are waited for too.
        for (const RollingFigure* figure : page.findChildren<RollingFigure*>())
            if (figure->rolling()) return false;
        return true;
    });
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return still;
}

} // namespace

TEST(OverviewPage, ASampleRepaintsOnlyTheFiguresThatChangedAndLaysOutNothing) {
    PageRig rig;
    Snapshot s = figures(0.2, 0.1);
    s.apps = {app("Safari", 12), app("Xcode", 95, 5ull << 30)};
    rig.monitor().setSnapshot(s);
    OverviewView page(rig.env(), fixedSources());
    page.resize(1000, 800);
    page.show();
    // Paint events come only to a window that is really exposed, so this test shows the page for
    // real instead of keeping it off screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(figuresSettle(page)); // the first figures
    // Installed after the first figures have settled, or the paints of the opening page would be
    // counted as the sample's.
    RepaintCounter counter;
    for (QWidget* w : page.findChildren<QWidget*>())
        w->installEventFilter(&counter);

    // The processor share goes from 30 % to 31 %: a figure of the same width in the hero and
    // on the CPU card, nothing else.
    s.cpu.user = 0.21;
    rig.monitor().setSnapshot(s);
    // Taken after the update and used to the end; a share that changes keeps its card.
    const MetricCard* cpuCard = page.grid()->cards()[0];
    // Both figures roll to their new value and rest.
    EXPECT_TRUE(figuresSettle(page, [&] { return cpuCard->valueView()->text() == "31%"; }));
    ASSERT_EQ(cpuCard->valueView()->text(), "31%");
    EXPECT_GT(counter.of(cpuCard->valueView()), 0);
    // A figure that asked for a new layout on each change would make the whole page lay itself out
    // with every sample.
    EXPECT_EQ(counter.layouts, 0) << "a figure of the same width keeps the layout";
    for (const MetricCard* card : page.grid()->cards()) {
        EXPECT_EQ(counter.of(card->chart()), 0);
        EXPECT_EQ(counter.of(card->detailView()), 0);
        // The changed card is left out, since its figure lies on top of it and may cause the card
        // beneath to be painted as well.
        if (card != cpuCard) {
            EXPECT_EQ(counter.of(card), 0) << card->titleView()->text().toStdString();
        }
    }
    // A new snapshot alone adds no point to the line, so the heartbeat has nothing new to draw.
    EXPECT_EQ(counter.of(page.hero()->heartbeat()), 0) << "the line stands still";
    EXPECT_EQ(counter.of(page.hero()->summaryView()), 0);
    for (const ActionTile* tile : page.tiles())
        EXPECT_EQ(counter.of(tile), 0);
    EXPECT_EQ(counter.of(page.busiest()), 0) << "the busiest apps stay as they were";
}

// Whether anything of the page still moves after a sample.
bool moving(const OverviewView& page) {
    // The line and the figures animate independently, and the page is at rest only when both are.
    if (page.hero()->heartbeat()->animating()) return true;
    for (const RollingFigure* figure : page.findChildren<RollingFigure*>())
        if (figure->rolling()) return true;
    return false;
}

int paintsIn(const RepaintCounter& counter) {
    int total = 0;
    for (const auto& [widget, paints] : counter.paints)
        total += paints;
    return total;
}

TEST(OverviewPage, NothingPaintsBetweenSamplesNorWhileHiddenOrMinimised) {
    PageRig rig;
    Snapshot s = figures(0.2, 0.1);
    s.apps = {app("Safari", 12), app("Xcode", 95, 5ull << 30)};
    rig.monitor().setSnapshot(s);
    rig.monitor().setPoints({MetricPoint{.cpu = 0.2}, MetricPoint{.cpu = 0.4}});
    OverviewView page(rig.env(), fixedSources());
    page.resize(1000, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // A sample moves the line and rolls the figures; once they rest, the page draws nothing
    // until the next sample.
    s.cpu.user = 0.5;
    rig.monitor().setSnapshot(s);
    // Snapshot and points are set separately: the first makes the figures roll, the second moves
    // the line.
    rig.monitor().setPoints(
        {MetricPoint{.cpu = 0.2}, MetricPoint{.cpu = 0.4}, MetricPoint{.cpu = 0.7}});
    EXPECT_TRUE(moving(page));
    ASSERT_TRUE(spinUntil([&] { return !moving(page); }));
    QApplication::processEvents(); // the last frame of each animation
    RepaintCounter counter;
    // The page needs its own filter because `findChildren` returns descendants and not the page
    // itself.
    page.installEventFilter(&counter);
    for (QWidget* w : page.findChildren<QWidget*>())
        w->installEventFilter(&counter);
    // Here the timeout is the success: a full second has to pass without a paint event.
    EXPECT_FALSE(spinUntil([&] { return paintsIn(counter) > 0; }, 1000))
        << "painted between samples: " << paintsIn(counter);

    // Minimised, and then hidden: a sample changes the figures and the line and starts no
    // animation. A hidden page paints nothing; a minimised window's paints are the windowing
    // system's to hold back (this test's platform has none that unmaps it).
    for (bool minimised : {true, false}) {
        if (minimised)
            page.showMinimized();
        else
            page.hide();
        QApplication::processEvents();
        // Forgets the paints that minimising or hiding caused by itself.
        counter.paints.clear();
        // Both values differ from the one before (0.5, then 0.1), so the figures really have
        // something to change to, and standing still is not just a lack of news.
        s.cpu.user = minimised ? 0.1 : 0.35;
        rig.monitor().setSnapshot(s);
        rig.monitor().setPoints({MetricPoint{.cpu = s.cpu.user}, MetricPoint{.cpu = 0.9}});
        // Asked at once, with no event loop in between, so an animation that had started would
        // still be running.
        EXPECT_FALSE(moving(page)) << minimised;
        if (!minimised) {
            EXPECT_FALSE(spinUntil([&] { return paintsIn(counter) > 0; }, 300));
        }
        // The line takes in its new values even without an animation, so it is up to date when the
        // page is seen again.
        EXPECT_EQ(page.hero()->heartbeat()->values(), heartbeatValues(rig.monitor().points()));
    }
}

// Records the regions the heartbeat is asked to paint.
struct RegionRecorder : QObject {
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
        // The type is checked first, which is what makes the cast to QPaintEvent valid. The region
        // is copied, because the event is gone after delivery.
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

TEST(OverviewPage, TheHeartbeatsMovePaintsItsOwnBandAndNothingBehindIt) {
    PageRig rig;
    rig.monitor().setSnapshot(figures(0.2, 0.1));
    rig.monitor().setPoints({MetricPoint{.cpu = 0.2}, MetricPoint{.cpu = 0.4}});
    OverviewView page(rig.env(), fixedSources());
    page.resize(1000, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(spinUntil([&] { return !moving(page); }));
    QApplication::processEvents();
    HeroCard* hero = page.hero();
    HeartbeatView* line = hero->heartbeat();
    RepaintCounter counter;
    for (QWidget* w : page.findChildren<QWidget*>())
        w->installEventFilter(&counter);
    RegionRecorder recorder;
    // A second filter on the same widget. Both return false, so neither keeps the event from the
    // other.
    line->installEventFilter(&recorder);

    // Only the line moves (the figures stand still), between 20 % and 50 %.
    rig.monitor().setPoints(
        {MetricPoint{.cpu = 0.2}, MetricPoint{.cpu = 0.4}, MetricPoint{.cpu = 0.5}});
    ASSERT_TRUE(line->animating());
    // Read while the line is moving, because it is the area of this particular move that the
    // recorded regions are held against.
    const QRect band = line->moveArea();
    ASSERT_TRUE(spinUntil([&] { return !moving(page); }));
    QApplication::processEvents();
    // More than one paint shows that the line really moved in frames; with a single one, or none,
    // the checks on the regions would say little.
    EXPECT_GT(recorder.regions.size(), 1u);
    EXPECT_LT(band.height(), line->height()) << "the band the two lines lie in, not all of it";
    for (const QRegion& region : recorder.regions)
        EXPECT_TRUE(QRegion(band).contains(region.boundingRect())) << region.boundingRect().y();
    EXPECT_EQ(counter.of(hero), 0) << "the line paints its part of the card itself";

    // Where no line is, the view shows the card's backdrop as it lies around it.
    const QImage image = render(page, {1000, 800}, 1, Appearance::dark);
    const QPoint corner = line->mapTo(&page, QPoint(0, 0));
    // One point near the top left corner of the view and one near the bottom left, both away from
    // the line.
    for (const QPoint& inside : {corner + QPoint(1, 1), corner + QPoint(1, line->height() - 2)}) {
        // Three to the left of a point that is one inside the view lands two outside it, on the
        // card's own backdrop. The colours may differ slightly, as a backdrop need not be one flat
        // colour.
        const QPoint outside = inside - QPoint(3, 0);
        EXPECT_TRUE(near(pixel(image, inside), pixel(image, outside), 4))
            << inside.y() << ": " << pixel(image, inside).name().toStdString() << " beside "
            << pixel(image, outside).name().toStdString();
    }
}

TEST(OverviewPage, GridColumnsAreAtLeast200PointsWide) {
    // n columns take n * 200 + (n - 1) * 12: two need 412, three 624 and four 836, so 411 and 835
    // fall just short. At 1500, seven fit. The result is at least 1, even for no width at all.
    const std::pair<double, int> cases[] = {{0, 1},   {199, 1}, {411, 1}, {412, 2},
                                            {624, 3}, {835, 3}, {836, 4}, {1500, 7}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(adaptiveColumns(width, 200, 12), columns) << width;

    // Never more columns than the cards need, and rows kept even.
    const std::tuple<double, std::size_t, int> cards[] = {{1330, 4, 4}, {1330, 5, 5}, {1330, 7, 4},
                                                          {1100, 6, 3}, {1100, 4, 4}, {836, 7, 4},
                                                          {624, 4, 2},  {411, 4, 1},  {1330, 0, 6}};
    // At 1330 six columns fit. Five cards use five, but seven are set in four columns as 4 + 3,
    // instead of 6 + 1. At 1100 five fit, yet six cards become 3 + 3; at 624 three fit and four
    // cards become 2 + 2. With no cards the number that fits is returned as it is.
    for (const auto& [width, count, columns] : cards)
        EXPECT_EQ(cardColumns(width, 200, 12, count), columns) << width << " " << count;
}

TEST(OverviewPage, TilesStandTwoByTwoWhereFourWouldCutTheirTitles) {
    struct Case {
        int width; // of the page: the pane of a window at its least width, and at 1,600
        int rows;
    };
    for (const Case c : {Case{980 - 222, 2}, Case{1220 - 222, 1}, Case{1600 - 222, 1}}) {
        PageRig rig;
        OverviewView page(rig.env(), fixedSources());
        render(page, {c.width, 900}, 1, Appearance::light);
        const auto& tiles = page.tiles();
        std::set<int> rows;
        for (const ActionTile* tile : tiles) {
            // The set keeps the distinct tops of the tiles, so its size is the number of rows.
            rows.insert(tile->y());
            EXPECT_GE(tile->width(), OverviewView::minimumTileWidth) << c.width;
        }
        EXPECT_EQ(int(rows.size()), c.rows) << c.width;
        // The row is filled edge to edge either way.
        EXPECT_EQ(tiles[0]->x(), tiles[c.rows == 2 ? 2 : 0]->x());
        // The tile that ends the first row: the second when they stand two by two, the fourth when
        // they stand in one row.
        const ActionTile* last = tiles[c.rows == 2 ? 1 : 3];
        // Both edges have to be in the same coordinates, those of the scrolled content. The - 1
        // matches QRect::right(), which is the last pixel inside and not the one after it.
        EXPECT_EQ(last->mapTo(page.widget(), QPoint(last->width() - 1, 0)).x(),
                  page.grid()->geometry().right());
    }
}

TEST(OverviewPage, FourCardsFillTheRowOfAWideWindow) {
    PageRig rig;
    rig.monitor().setSnapshot(figures(0.2, 0.1));
    OverviewView page(rig.env(), fixedSources());
    page.resize(1600 - 220, 900); // the pane of a window 1,600 wide
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    const auto& cards = page.grid()->cards();
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(page.grid()->columns(), 4);
    for (const MetricCard* card : cards)
        EXPECT_EQ(card->y(), 0) << "one row";
    EXPECT_EQ(cards.front()->x(), 0);
    // right() is the last pixel inside the card, so one is added to compare it with a width.
    EXPECT_EQ(cards.back()->geometry().right() + 1, page.grid()->width()) << "up to the edge";
    // From the first card to the fourth are three steps of one card and a gap of 12. The tolerance
    // of 2 covers widths that don't divide evenly.
    EXPECT_NEAR(cards.back()->x() - cards.front()->x(), 3 * (cards[0]->width() + 12), 2);
}

TEST(OverviewPage, TilesAndCardsOnlyChangeThePage) {
    PageRig rig;
    OverviewView page(rig.env(), fixedSources());
    page.resize(1000, 900);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    QApplication::processEvents();
    const std::pair<int, SidebarItem> tiles[] = {{0, SidebarItem::diagnose},
                                                 {1, SidebarItem::cleanup},
                                                 {2, SidebarItem::apps},
                                                 {3, SidebarItem::history}};
    for (const auto& [i, item] : tiles) {
        ActionTile* tile = page.tiles()[std::size_t(i)];
        // Clicks near the top right corner, away from the icon and the text, to show that the
        // whole tile reacts.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() - 4, 4));
        EXPECT_EQ(rig.app.sidebar(), item);
    }
    const SidebarItem targets[] = {SidebarItem::cpu, SidebarItem::memory, SidebarItem::network,
                                   SidebarItem::disk};
    for (std::size_t i = 0; i < 4; ++i) {
        // The cards are fetched again in each round, so no pointer is kept across a change of the
        // sidebar.
        MetricCard* c = page.grid()->cards()[i];
        // On the value, where a label lies over the card: the click is still the card's.
        QTest::mouseClick(c, Qt::LeftButton, {}, c->valueView()->geometry().center());
        EXPECT_EQ(rig.app.sidebar(), targets[i]);
    }
    EXPECT_TRUE(AppState::mainWindows().isEmpty()) << "no window was brought forward";
}

TEST(OverviewPage, StartsOneDevCleanupScanPerRunAndShowsWhatItFound) {
    PageRig rig;
    CleanupPageRig cleanup;
    int scans = 0;
    QObject::connect(&cleanup.scanner, &CleanupScanner::scanningChanged, [&] {
        // The signal reports the end of a scan as well as its start, so only the change to
        // scanning is counted.
        if (cleanup.scanner.scanning()) ++scans;
    });
    auto open = [&] {
        // The lambda is called on the spot to add the scanner to the fixed sources before the page
        // is built with them.
        auto* page = new OverviewView(rig.env(), [&] {
            auto s = fixedSources();
            s.cleanup = &cleanup.scanner;
            return s;
        }());
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
        return page;
    };

    std::unique_ptr<OverviewView> first(open());
    EXPECT_EQ(scans, 1) << "no scan had run";
    EXPECT_EQ(first->tiles()[1]->accessibleDescription(), "Developer caches");
    // The first page goes while the scan it started is still running. The scan belongs to the
    // scanner, so the next page finds it under way and starts no other.
    first.reset();
    std::unique_ptr<OverviewView> second(open());
    EXPECT_EQ(scans, 1) << "a scan is running";

    // Lets the held scan come to its end; until here the scanner has been kept busy so that the
    // second page could be opened during a scan.
    cleanup.tools.open();
    ASSERT_TRUE(spinUntil([&] { return !cleanup.scanner.scanning(); }));
    // Hands the scanner a known result, so that the size doesn't depend on the machine: 1536 bytes
    // are 1.5 KB. The open second page has to pick it up without being rebuilt.
    cleanup.scanner.finishScan(
        {sampleItem("npm", CleanupItem::Group::packages, "npm", "", 1536, true)});
    EXPECT_EQ(second->tiles()[1]->accessibleDescription(), "1.5 KB found");
    second.reset();
    std::unique_ptr<OverviewView> third(open());
    EXPECT_EQ(scans, 1) << "a scan has finished";
    EXPECT_EQ(third->tiles()[1]->accessibleDescription(), "1.5 KB found");
}

TEST(OverviewPage, BusiestListsTheTopSixByProcessorInTheCompactAppTable) {
    PageRig rig;
    OverviewView page(rig.env(), fixedSources());
    page.resize(1000, 1000);
    AppTable* table = page.busiest();
    EXPECT_TRUE(table->compact());
    // No sample has come yet, and the table has to show its empty text already, before the page is
    // on screen.
    EXPECT_TRUE(table->lines().empty());
    EXPECT_FALSE(table->emptyTextRect().isEmpty()) << "\"Nothing matches.\" stands alone";

    Snapshot s = figures(0.5, 0.1);
    // Eight apps in rising order, while the table has to show the six highest first: app7 down to
    // app2, with app1 and app0 left out.
    for (int i = 0; i < 8; ++i)
        s.apps.push_back(app("app" + std::to_string(i), 10.0 * i, std::uint64_t(i) << 30));
    // Just above the limit of 80: the line is marked busy although its rounded text reads "80%",
    // so the mark follows the value and not the text.
    s.apps[7].cpu = 80.5;
    // One byte above 4 GB makes the memory cell warm, while the text still reads "4.0 GB". app6
    // holds exactly 4 GB and stays plain.
    s.apps[7].memory = (4ull << 30) + 1;
    s.apps[6].cpu = 80; // exactly 80: not busy
    s.apps[6].memory = 4ull << 30;
    // Qt can treat text with tags as rich text. The name has to come through with its tags and its
    // ampersand.
    s.apps[5].name = "R&D <b>tools</b>";
    rig.monitor().setSnapshot(s);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();

    EXPECT_EQ(table->headerTexts(), (QStringList{"APP", "CPU", "MEMORY"}));
    const auto& lines = table->lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].cells, (QStringList{"app7", "80%", "4.0 GB"}));
    EXPECT_EQ(lines[1].cells[0], "app6");
    EXPECT_EQ(lines[2].cells[0], "R&D <b>tools</b>") << "names are shown as they are";
    EXPECT_EQ(lines[5].cells[0], "app2");
    // One flag for the processor and one for memory; both limits are exclusive, as the next line
    // shows for exactly 80 and 4 GB.
    EXPECT_EQ(lines[0].warm, (std::vector<bool>{true, true}));
    EXPECT_EQ(lines[1].warm, (std::vector<bool>{false, false}));
    EXPECT_FALSE(table->busyPillRect(0).isEmpty());
    EXPECT_TRUE(table->busyPillRect(1).isEmpty());
    EXPECT_TRUE(table->emptyTextRect().isEmpty());

    s.apps.clear();
    rig.monitor().setSnapshot(s);
    EXPECT_TRUE(table->lines().empty());
    EXPECT_FALSE(table->emptyTextRect().isEmpty());
}

TEST(OverviewPage, HeroIsARoundedDarkCardWithTheLineOnItsRight) {
    PageRig rig;
    rig.theme.setTheme(AppTheme::paper);
    // Sixty equal points fill the heartbeat and give a flat line, so its height is known wherever
    // a pixel is taken.
    std::vector<MetricPoint> points(60);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].cpu = 0.5;
    rig.monitor().setPoints(points);
    OverviewView page(rig.env(), fixedSources());
    const QImage image = render(page, {1000, 900}, 2, Appearance::light);
    HeroCard* hero = page.hero();
    const QPoint origin = hero->mapTo(&page, QPoint(0, 0));
    EXPECT_EQ(origin, QPoint(OverviewView::margin, OverviewView::margin));
    EXPECT_EQ(hero->height(), HeroCard::cardHeight);
    EXPECT_EQ(hero->width(), page.viewport()->width() - 2 * OverviewView::margin);

    // The page's own colour, taken in its corner where nothing lies, as the reference for the cut
    // corner of the card.
    const QColor page_ = pixel(image, {1, 1});
    EXPECT_TRUE(near(pixel(image, QPointF(origin) + QPointF(1, 1)), page_, 6))
        << "the corner is cut";
    const QColor inside = pixel(image, QPointF(origin) + QPointF(40, 150));
    // The page is drawn in the light appearance, so this shows that the card keeps its dark
    // backdrop regardless.
    EXPECT_LT(inside.lightness(), 60) << "the backdrop is dark";

    // The line, 360 wide at most and right-aligned inside the padding, halfway up its frame.
    HeartbeatView* line = hero->heartbeat();
    // `frame()` is in the view's coordinates; it is moved into the page's, since the pixels and
    // the card's origin are measured there.
    const QRectF frame = line->frame().translated(line->mapTo(&page, QPoint(0, 0)));
    EXPECT_EQ(frame.width(), HeroCard::maxLineWidth);
    EXPECT_EQ(frame.height(), HeroCard::maxLineHeight);
    // QRectF::right() is x + width, unlike the integer QRect, so no pixel has to be added or taken
    // away here.
    EXPECT_EQ(frame.right(), origin.x() + hero->width() - HeroCard::padX);
    // At 0.5 the line lies at 92 * 0.55 - 2 = 48.6 below the top of its frame.
    const QColor onLine = pixel(image, {frame.center().x(), frame.top() + 92 * 0.55 - 2});
    EXPECT_GT(onLine.green(), 150) << "the mint-to-azure line";
    // The view reaches beyond the line by the bleed, and the text may run under that margin but
    // has to end before the line itself.
    EXPECT_LT(hero->textColumn()->geometry().right(),
              line->geometry().left() + HeartbeatView::bleed);

    // The text column holds every row at its full height, the figures included (they are
    // made before the card is on screen), inside the card's padding.
    const QRect column = hero->textColumn()->geometry();
    EXPECT_GE(column.top(), HeroCard::padY);
    EXPECT_LE(column.bottom(), HeroCard::cardHeight - HeroCard::padY);
    // Direct children only, as these are the rows of the column. A row lower than its size hint
    // would have its text cut.
    for (QWidget* row : hero->textColumn()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_GE(row->height(), row->sizeHint().height()) << row->metaObject()->className();
    // Processor, memory and uptime; this rig has no battery, so there is no fourth figure.
    EXPECT_EQ(hero->shownStats().size(), 3u);
}

TEST(OverviewPage, IsTheWindowsFirstPage) {
    PageRig rig;
    ContentView view(rig.env(), defaultPageMakers());
    // Nothing is chosen first, so this checks the starting sidebar item together with the page
    // that the default makers build for it.
    EXPECT_TRUE(qobject_cast<OverviewView*>(view.page()));
    EXPECT_EQ(view.title(), "Overview");
}
