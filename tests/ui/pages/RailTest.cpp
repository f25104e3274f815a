// The sidebar rail: its sections, the badges and alert dots of its rows, the vitals card's
// status and figures at the thresholds where they change, what a click selects, and that a
// sample repaints only the rows whose figures changed.

#include "support/PageRig.h"
#include "support/Render.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Sparkline.h"
#include "ui/pages/RailRow.h"
#include "ui/pages/SidebarRail.h"
#include "ui/pages/VitalsCard.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace vellicor;
using namespace vellicor::test;

namespace {

using Badge = std::optional<QString>;

// Sets only the owner and the port number, the two things the port case varies; the other fields
// keep their defaults.
ListeningPort port(std::int32_t pid, std::int64_t number) {
    ListeningPort p;
    p.pid = pid;
    p.port = number;
    return p;
}

// Counts the paint events of the widgets it watches.
struct PaintCounter : QObject {
    // Keyed by widget, so one counter can serve the whole rail. A widget that has not painted has
    // no entry, so an empty map means that nothing watched has painted.
    std::map<QObject*, int> paints;
    // Returning false passes the event on, so the widget still paints as usual; true would swallow
    // the paint.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        return false;
    }
    // Qt drops an event filter when the filter object is destroyed, so a counter may be declared
    // after the rail it watches and die first.
    void watch(QWidget* w) { w->installEventFilter(this); }
    // Looks up with find, not with the index operator, so that asking for a count adds no zero
    // entry and the map can still be checked for being empty.
    int of(QObject* w) const {
        auto it = paints.find(w);
        return it == paints.end() ? 0 : it->second;
    }
};

} // namespace

TEST(SidebarRail, ThreeSectionsHoldEveryPageOnceInRailOrder) {
    // The sections are flattened into one string, each title with a colon and then its pages, so a
    // single comparison catches a page that is missing, repeated, out of order or under the wrong
    // title.
    QStringList order;
    for (const RailSection& section : railSections()) {
        order << section.title + ":";
        for (SidebarItem item : section.items)
            order << QString::fromUtf8(rawValue(item).data(), qsizetype(rawValue(item).size()));
    }
    EXPECT_EQ(order.join(' '), "Monitor: overview apps cpu memory disk network gpu battery sensors "
                               "Fix: diagnose cleanup Tools: history developer agents");
}

TEST(SidebarRail, BadgesFollowTheFiguresAndLeaveOutWhatIsNotThere) {
    struct Case {
        const char* what;
        // Gets both the snapshot and the monitor, because ports and agent sessions are handed to
        // the monitor directly while the other figures travel in the snapshot.
        std::function<void(Snapshot&, Monitor&)> set;
        SidebarItem item;
        Badge badge;
    };
    // A page with nothing to report gives no badge at all, which differs from "0%": memory without
    // a total still shows "0%", a missing GPU or battery shows nothing. Shares are summed before
    // they are capped and rounded, so 0.3 + 0.12 gives "42%" and 0.8 + 0.5 gives "100%".
    const Case cases[] = {
        {"busy share", [](Snapshot& s, Monitor&) { s.cpu.user = 0.3, s.cpu.system = 0.12; },
         SidebarItem::cpu, "42%"},
        {"busy share above 1 is capped",
         [](Snapshot& s, Monitor&) { s.cpu.user = 0.8, s.cpu.system = 0.5; }, SidebarItem::cpu,
         "100%"},
        {"memory share",
         [](Snapshot& s, Monitor&) {
             // App, wired and compressed memory together count as used: 500 + 100 + 50 = 650 of
             // 1000, hence "65%".
             s.memory.total = 1000, s.memory.app = 500, s.memory.wired = 100,
             s.memory.compressed = 50;
         },
         SidebarItem::memory, "65%"},
        {"no memory total", [](Snapshot&, Monitor&) {}, SidebarItem::memory, "0%"},
        {"GPU use", [](Snapshot& s, Monitor&) { s.gpu = GPUStats{.utilization = 0.07}; },
         SidebarItem::gpu, "7%"},
        {"no GPU", [](Snapshot&, Monitor&) {}, SidebarItem::gpu, std::nullopt},
        {"battery charge", [](Snapshot& s, Monitor&) { s.battery = BatteryStats{.percent = 0.8}; },
         SidebarItem::battery, "80%"},
        {"no battery", [](Snapshot&, Monitor&) {}, SidebarItem::battery, std::nullopt},
        {"processor temperature", [](Snapshot& s, Monitor&) { s.sensors.cpuTemperature = 61.6; },
         SidebarItem::sensors, "62°"},
        {"no temperature", [](Snapshot&, Monitor&) {}, SidebarItem::sensors, std::nullopt},
        {"five ports of two processes",
         [](Snapshot&, Monitor& m) {
             // The badge counts distinct processes, not ports: process 10 has three ports and
             // process 12 has two, which makes 2. The owners are interleaved on purpose, since
             // counting runs of equal neighbours would give 4.
             m.setPorts(
                 {port(10, 3000), port(10, 3001), port(12, 5432), port(10, 8080), port(12, 5433)});
         },
         SidebarItem::developer, "2"},
        {"no ports", [](Snapshot&, Monitor&) {}, SidebarItem::developer, std::nullopt},
        {"three agent sessions",
         [](Snapshot&, Monitor& m) {
             // Sessions are counted one by one, unlike ports, and only their pids are filled in
             // because the badge needs nothing else.
             m.setAgents({AgentSession{.pid = 1}, {.pid = 2}, {.pid = 3}});
         },
         SidebarItem::agents, "3"},
        {"no agents", [](Snapshot&, Monitor&) {}, SidebarItem::agents, std::nullopt},
        {"pages without a badge",
         [](Snapshot& s, Monitor&) { s.cpu.user = 0.5, s.memory.total = 10, s.memory.app = 5; },
         SidebarItem::overview, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case gets its own rig, so that ports or agents set by one case cannot show up in
        // the next.
        PageRig rig;
        Snapshot s = Snapshot::empty();
        // The case must fill the snapshot before it is handed to the monitor; the other way round,
        // the monitor would be given the empty figures.
        c.set(s, rig.monitor());
        rig.monitor().setSnapshot(s);
        EXPECT_EQ(railBadge(c.item, rig.monitor()), c.badge) << c.what;
    }
    // These pages stay without a badge on a fresh rig; the overview page is covered in the table
    // above, with processor and memory figures present.
    PageRig rig;
    for (SidebarItem item : {SidebarItem::apps, SidebarItem::disk, SidebarItem::network,
                             SidebarItem::history, SidebarItem::diagnose, SidebarItem::cleanup})
        EXPECT_EQ(railBadge(item, rig.monitor()), std::nullopt) << rawValue(item);
}

TEST(SidebarRail, AlertDotsAtTheirThresholds) {
    struct Case {
        double busy;
        std::int64_t pressure;
        const char* thermal;
        bool cpu, memory, sensors;
    };
    // The processor limit is strict: 0.9 gives no dot and 0.91 does. Memory alerts from pressure
    // level 2 and also at 4. "Fair" is not yet an alert for the sensors, while "Serious" and
    // "Critical" both are. Each row that alerts trips one limit, so a dot lit by the wrong figure
    // shows up.
    const Case cases[] = {
        {0.9, 1, "Nominal", false, false, false}, {0.91, 1, "Fair", true, false, false},
        {0.2, 2, "Nominal", false, true, false},  {0.2, 4, "Nominal", false, true, false},
        {0.2, 1, "Serious", false, false, true},  {0.2, 1, "Critical", false, false, true},
    };
    for (const Case& c : cases) {
        PageRig rig;
        // The second share is 0, so the sum of the two stays exactly at the busy value under test.
        Snapshot s = figures(c.busy, 0);
        s.memory.pressureLevel = c.pressure;
        s.sensors.thermalState = c.thermal;
        rig.monitor().setSnapshot(s);
        const std::string what =
            std::to_string(c.busy) + " " + std::to_string(c.pressure) + " " + c.thermal;
        EXPECT_EQ(railAlert(SidebarItem::cpu, rig.monitor()), c.cpu) << what;
        EXPECT_EQ(railAlert(SidebarItem::memory, rig.monitor()), c.memory) << what;
        EXPECT_EQ(railAlert(SidebarItem::sensors, rig.monitor()), c.sensors) << what;
        // The remaining pages must show no dot under any of these loads, so an alert cannot spill
        // over to a row that has no limit of its own.
        for (SidebarItem item : allSidebarItems)
            if (item != SidebarItem::cpu && item != SidebarItem::memory &&
                item != SidebarItem::sensors) {
                EXPECT_FALSE(railAlert(item, rig.monitor())) << what << " " << rawValue(item);
            }
    }
}

TEST(VitalsCard, StatusAtTheThresholdsFirstMatchWinning) {
    struct Case {
        double busy;
        std::int64_t pressure;
        const char* thermal;
        const char* text;
        SystemColor color;
    };
    // The strongest state has to be tested first: at 0.99 busy and "Critical" both the orange and
    // the red condition hold, and red must win. The busy limit here is 0.85, lower than the 0.9 of
    // the CPU row's dot, so a load of 0.88 makes the card say "Working hard" while the row has no
    // dot.
    const Case cases[] = {
        {0.85, 1, "Nominal", "Running smoothly", SystemColor::green},
        {0.86, 1, "Nominal", "Working hard", SystemColor::orange},
        {0.1, 2, "Nominal", "Working hard", SystemColor::orange},
        {0.1, 4, "Nominal", "Under heavy strain", SystemColor::red},
        {0.1, 1, "Serious", "Working hard", SystemColor::orange},
        {0.1, 1, "Critical", "Under heavy strain", SystemColor::red},
        {0.99, 1, "Critical", "Under heavy strain", SystemColor::red},
        {0.1, 1, "Fair", "Running smoothly", SystemColor::green},
    };
    for (const Case& c : cases) {
        Snapshot s = figures(c.busy, 0);
        s.memory.pressureLevel = c.pressure;
        s.sensors.thermalState = c.thermal;
        // The status is worked out from a snapshot alone, so no monitor or widget is needed here.
        const VitalsStatus status = vitalsStatus(s);
        EXPECT_EQ(status.text, QString::fromUtf8(c.text))
            << c.busy << " " << c.pressure << " " << c.thermal;
        EXPECT_EQ(status.color, c.color) << c.text;
    }
}

TEST(VitalsCard, ReadoutsShowTempOnlyWhenKnown) {
    using R = std::vector<VitalsReadout>;
    // The first two figures add up to the processor share, 0.6 + 0.1 = 70%, and the third is the
    // memory share. Without a temperature the TEMP entry is left out of the list, with no
    // placeholder in its place.
    Snapshot s = figures(0.6, 0.1, 0.5);
    EXPECT_EQ(vitalsReadouts(s), (R{{"CPU", "70%"}, {"MEM", "50%"}}));
    // Temperatures round to whole degrees: 48.4 becomes "48°", just as 61.6 becomes "62°" on the
    // sensors badge.
    s.sensors.cpuTemperature = 48.4;
    EXPECT_EQ(vitalsReadouts(s), (R{{"CPU", "70%"}, {"MEM", "50%"}, {"TEMP", "48°"}}));
}

TEST(SidebarRail, BeforeTheFirstSampleOnlyCpuAndMemoryShowZero) {
    PageRig rig;
    // No snapshot has been set, so the rail has to draw its rows and card from the monitor's
    // initial state while it is being built.
    SidebarRail rail(rig.monitor(), rig.app);
    EXPECT_EQ(rail.row(SidebarItem::cpu)->badge(), Badge("0%"));
    EXPECT_EQ(rail.row(SidebarItem::memory)->badge(), Badge("0%"));
    for (SidebarItem item : allSidebarItems) {
        EXPECT_FALSE(rail.row(item)->alert()) << rawValue(item);
        // For the other pages a missing reading must stay missing; a "0%" here would claim a GPU
        // or a battery that was never sampled.
        if (item != SidebarItem::cpu && item != SidebarItem::memory) {
            EXPECT_EQ(rail.row(item)->badge(), std::nullopt) << rawValue(item);
        }
    }
    EXPECT_EQ(rail.vitalsCard()->status().text, "Running smoothly");
    EXPECT_EQ(rail.vitalsCard()->readouts(),
              (std::vector<VitalsReadout>{{"CPU", "0%"}, {"MEM", "0%"}}));
    // A fresh app state starts on the overview page, and the rail marks that row without waiting
    // for a change signal.
    EXPECT_TRUE(rail.row(SidebarItem::overview)->selected());
}

TEST(SidebarRail, DrawsDotsBadgesSelectionAndStatusInBothAppearances) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        PageRig rig;
        // 0.95 + 0.02 = 0.97 is above the dot limit of 0.9, and pressure level 2 sets off the
        // memory dot as well. The thermal state is left alone, so the sensors row stays quiet and
        // the card reaches orange but not red.
        Snapshot s = figures(0.95, 0.02);
        s.memory.pressureLevel = 2;
        rig.monitor().setSnapshot(s);
        // The page is chosen before the rail exists, so the rail must read the selection when it
        // is built and not only on later changes.
        rig.app.setSidebar(SidebarItem::memory);
        SidebarRail rail(rig.monitor(), rig.app);
        // Rendering comes before any rectangle is read, because it gives the rail the size from
        // which the rows' geometry follows.
        const QImage image = render(rail, {SidebarRail::railWidth, 800}, 2, a);

        RailRow* cpu = rail.row(SidebarItem::cpu);
        RailRow* memory = rail.row(SidebarItem::memory);
        EXPECT_EQ(cpu->badge(), Badge("97%"));
        EXPECT_TRUE(cpu->alert() && memory->alert());
        EXPECT_FALSE(rail.row(SidebarItem::sensors)->alert());
        // The image covers the whole rail, so a point in a row's or the card's own coordinates is
        // mapped to the rail before its pixel is looked up.
        auto at = [&](QWidget* w, QPointF p) { return pixel(image, w->mapTo(&rail, p.toPoint())); };
        // The CPU dot in the system red; on the selected memory row the dot is white.
        EXPECT_TRUE(
            near(at(cpu, cpu->alertDotRect().center()), systemColor(SystemColor::red, a), 8));
        EXPECT_TRUE(near(at(memory, memory->alertDotRect().center()), Qt::white, 8));
        // The dot sits before the badge, the badge at the trailing padding.
        EXPECT_NEAR(cpu->badgeRect().right(), cpu->width() - RailRow::padX, 0.5);
        // The dot must end before the badge begins, so even a wide badge such as "97%" does not
        // cover it.
        EXPECT_LT(cpu->alertDotRect().right(), cpu->badgeRect().left());
        // The selected row stands on the brand gradient: mint at its leading end.
        const QColor lead = at(memory, {2, RailRow::height / 2.0});
        // The sample lies two pixels in from the edge, where the gradient has already moved a
        // little from pure mint, so the tolerance is wide. The colour found is printed on failure.
        EXPECT_TRUE(near(lead, Palette::mint(), 30)) << lead.name().toStdString();
        // An unselected row has no fill: the window shows through.
        EXPECT_TRUE(near(at(cpu, {2, RailRow::height / 2.0}),
                         appearancePalette(a).color(QPalette::Window)));
        // The card says the machine works hard, with an orange dot.
        VitalsCard* card = rail.vitalsCard();
        EXPECT_EQ(card->status().text, "Working hard");
        EXPECT_TRUE(
            near(at(card, card->statusDotRect().center()), systemColor(SystemColor::orange, a), 8));
    }
}

TEST(SidebarRail, ClicksSelectPagesAndTheVitalsCardOpensDiagnosis) {
    PageRig rig;
    SidebarRail rail(rig.monitor(), rig.app);
    rail.resize(SidebarRail::railWidth, 900);
    rail.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail));

    RailRow* history = rail.row(SidebarItem::history);
    int changes = 0;
    // Connected before the first click, so the count covers both clicks on the history row: the
    // first changes the page, the second must add nothing.
    QObject::connect(&rig.app, &AppState::sidebarChanged, [&] { ++changes; });
    // A click at the row's empty trailing end counts as much as one on its title.
    QTest::mouseClick(history, Qt::LeftButton, {}, QPoint(history->width() - 3, 4));
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::history);
    EXPECT_TRUE(history->selected());
    EXPECT_FALSE(rail.row(SidebarItem::overview)->selected());
    // With no position given the click lands in the middle of the row, and the page is already the
    // one shown.
    QTest::mouseClick(history, Qt::LeftButton);
    EXPECT_EQ(changes, 1) << "the page already shown is not selected again";

    // The pointer over another row tints it, and moves nothing.
    RailRow* disk = rail.row(SidebarItem::disk);
    // The enter event is built by hand, so the result does not depend on where the real pointer
    // happens to be.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The event is delivered before this call returns, so the hover state can be checked at once.
    QApplication::sendEvent(disk, &enter);
    EXPECT_TRUE(disk->hovering());
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::history);

    // The card changes the page through the same app state as the rows do, which is why the
    // diagnosis row becomes selected too.
    QTest::mouseClick(rail.vitalsCard(), Qt::LeftButton);
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::diagnose);
    EXPECT_TRUE(rail.row(SidebarItem::diagnose)->selected());
    EXPECT_EQ(rail.vitalsCard()->toolTip(), "Check why your computer is slow");
    EXPECT_EQ(rail.width(), SidebarRail::railWidth);
}

TEST(SidebarRail, ASampleRepaintsOnlyWhatChangedAndNothingMovesWhileFiguresStand) {
    PageRig rig;
    rig.monitor().setSnapshot(figures(0.2, 0.05));
    rig.app.setSidebar(SidebarItem::agents);
    SidebarRail rail(rig.monitor(), rig.app);
    rail.resize(SidebarRail::railWidth, 900);
    rail.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail));
    // The first figures may still be animating, and a late frame would be counted as a repaint
    // caused by the next sample.
    ASSERT_TRUE(spinUntil([&] { return !rail.animating(); }));
    // Repaints already requested are delivered by the event loop, so a short wait drains them
    // before counting starts.
    QTest::qWait(50);

    PaintCounter counter;
    for (SidebarItem item : allSidebarItems)
        counter.watch(rail.row(item));
    // The card and its sparkline are watched separately, since each widget gets its own paint
    // events and only the card is expected to follow a snapshot.
    counter.watch(rail.vitalsCard());
    counter.watch(rail.vitalsCard()->sparkline());

    // Only the processor changed: its row and the card's figures repaint, nothing else.
    rig.monitor().setSnapshot(figures(0.5, 0.05));
    // The roll starts inside the setSnapshot call, so it is visible before the event loop runs
    // again.
    EXPECT_TRUE(rail.row(SidebarItem::cpu)->animating()) << "the badge's digits roll";
    ASSERT_TRUE(spinUntil([&] { return !rail.animating(); }));
    QTest::qWait(50);
    // Only "more than zero" can be asked here, because the number of frames in the roll depends on
    // timing.
    EXPECT_GT(counter.of(rail.row(SidebarItem::cpu)), 0);
    EXPECT_GT(counter.of(rail.vitalsCard()), 0);
    // The sparkline draws the history points, which come through setPoints, so a new snapshot
    // gives it no reason to repaint.
    EXPECT_EQ(counter.of(rail.vitalsCard()->sparkline()), 0);
    for (SidebarItem item : allSidebarItems)
        if (item != SidebarItem::cpu) {
            EXPECT_EQ(counter.of(rail.row(item)), 0) << rawValue(item);
        }
    // 0.5 + 0.05 = 0.55; the badge already holds the final text that the digits rolled towards.
    EXPECT_EQ(rail.row(SidebarItem::cpu)->badge(), Badge("55%"));

    // The same figures again: nothing repaints, nothing animates.
    counter.paints.clear();
    rig.monitor().setSnapshot(figures(0.5, 0.05));
    EXPECT_FALSE(rail.animating());
    // A repaint would arrive only while the event loop runs, so without this wait the check would
    // pass too early.
    QTest::qWait(100);
    EXPECT_TRUE(counter.paints.empty());

    // A new point redraws the sparkline alone.
    MetricPoint point;
    point.cpu = 0.5;
    rig.monitor().setPoints({point});
    QTest::qWait(50);
    // The counts have been running since the last clear, so the zeros below for the rows cover
    // both the repeated snapshot and the new point.
    EXPECT_GT(counter.of(rail.vitalsCard()->sparkline()), 0);
    for (SidebarItem item : allSidebarItems)
        EXPECT_EQ(counter.of(rail.row(item)), 0) << rawValue(item);
}

TEST(SidebarRail, RowsThatDoNotFitScrollWithAScrollBarAndTheCardStaysWhole) {
    PageRig rig;
    SidebarRail rail(rig.monitor(), rig.app);
    auto* sections = rail.findChild<QScrollArea*>();
    // findChild gives null when there is no scroll area, and stopping here keeps the lines below
    // from using it.
    ASSERT_TRUE(sections);
    // The rail of a window at its least height (620), and of a tall one.
    render(rail, {SidebarRail::railWidth, 620}, 1, Appearance::light);
    // The maximum is how far the rows can scroll; 0 would mean that they all fit.
    EXPECT_GT(sections->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(sections->verticalScrollBar()->isVisible()) << "it scrolls, and shows it";
    EXPECT_LE(rail.vitalsCard()->geometry().bottom(), 620);
    // The card stands outside the scroll area, so it keeps its place and full height while the
    // rows above it scroll.
    EXPECT_GT(rail.vitalsCard()->y(), sections->geometry().bottom()) << "below the rows";

    // The same rail is made taller, so the range has to shrink back to 0 and the bar has to go
    // away again.
    render(rail, {SidebarRail::railWidth, 1000}, 1, Appearance::light);
    EXPECT_EQ(sections->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(sections->verticalScrollBar()->isVisible());
}

TEST(SidebarRail, KeysWalkThePagesAndOnlyTheSelectedRowIsATabStop) {
    PageRig rig;
    SidebarRail rail(rig.monitor(), rig.app);
    rail.resize(SidebarRail::railWidth, 900);
    rail.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail));
    // QApplication::focusWidget gives null while no window of the application is active, and the
    // keys below are sent to whatever it returns.
    QApplication::setActiveWindow(&rail);

    // Tab reaches the selected row only: the rail is one stop, then the vitals card.
    rail.row(SidebarItem::overview)->setFocus(Qt::TabFocusReason);
    // StrongFocus accepts Tab and clicks, ClickFocus only clicks. That is how the unselected rows
    // drop out of the Tab order and can still be clicked.
    for (const auto& [item, policy] : std::map<SidebarItem, Qt::FocusPolicy>{
             {SidebarItem::overview, Qt::StrongFocus}, {SidebarItem::apps, Qt::ClickFocus}})
        EXPECT_EQ(rail.row(item)->focusPolicy(), policy);

    // Down walks every page in rail order, past the sections' ends, the focus moving along;
    // the last row stays the last.
    std::vector<SidebarItem> order;
    for (const RailSection& section : railSections())
        order.insert(order.end(), section.items.begin(), section.items.end());
    // Starts at 1 because the first page, the overview, is already selected and focused.
    for (std::size_t i = 1; i < order.size(); ++i) {
        // The key goes to the widget that holds the focus, so if the focus failed to follow the
        // selection, the next step would start from the wrong row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(rig.app.sidebar(), order[i]);
        EXPECT_EQ(QApplication::focusWidget(), rail.row(order[i]));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::agents);
    // The Tab stop moves with the selection: the new row takes StrongFocus and the old one must
    // give it up, or Tab would stop in the rail twice.
    EXPECT_EQ(rail.row(SidebarItem::agents)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(rail.row(SidebarItem::overview)->focusPolicy(), Qt::ClickFocus);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::developer);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::overview);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::agents);
    // A page chosen another way takes the rail's focus with it.
    rig.app.setSidebar(SidebarItem::memory);
    // The page was changed through the app state and not by a key, yet the focus must leave the
    // old row, which is no longer a Tab stop.
    EXPECT_EQ(QApplication::focusWidget(), rail.row(SidebarItem::memory));

    // Return presses the focused button, as Space does: the vitals card opens the diagnosis.
    rail.vitalsCard()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rail.vitalsCard(), Qt::Key_Return);
    // Polls while the event loop runs, so the check also holds if the press takes effect a moment
    // after the key.
    QTRY_COMPARE(rig.app.sidebar(), SidebarItem::diagnose);
}

TEST(SidebarRail, RowsReadAsPageTabsWithOneSelected) {
    PageRig rig;
    SidebarRail rail(rig.monitor(), rig.app);
    // Selected after the rail was built, so the tab states below must follow a change and not just
    // the initial page.
    rig.app.setSidebar(SidebarItem::cpu);
    for (const RailSection& section : railSections())
        for (SidebarItem item : section.items) {
            // Qt keeps and owns the interface it returns, so it must not be deleted here.
            QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(rail.row(item));
            ASSERT_TRUE(tab);
            EXPECT_EQ(tab->role(), QAccessible::PageTab);
            EXPECT_EQ(tab->text(QAccessible::Name), shortTitle(item));
            EXPECT_TRUE(tab->state().focusable);
            EXPECT_EQ(tab->state().selected, item == SidebarItem::cpu)
                << qPrintable(shortTitle(item));
            EXPECT_TRUE(tab->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
        }
    // The badge is the tab's description; pressing a tab selects its page.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rail.row(SidebarItem::memory))
                  ->text(QAccessible::Description),
              *railBadge(SidebarItem::memory, rig.monitor()));
    // Goes through the accessible action alone, as a screen reader would, with no mouse or key
    // event involved.
    QAccessible::queryAccessibleInterface(rail.row(SidebarItem::developer))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::developer);
    // The vitals card: its state as the name, its figures as the description.
    QAccessibleInterface* vitals = QAccessible::queryAccessibleInterface(rail.vitalsCard());
    EXPECT_EQ(vitals->text(QAccessible::Name), vitalsStatus(rig.monitor().snapshot()).text);
    // Only the start is compared, since CPU is the first readout and the others follow it.
    EXPECT_TRUE(vitals->text(QAccessible::Description).startsWith("CPU "));
}
