// The top-apps card: what it shows before any app is known, its bars against the busiest app,
// rows kept per app from one sample to the next, the columns that line up, and the click that
// opens the app on the Apps page.

#include "ui/pages/resources/TopAppsPanel.h"

#include "support/PageRig.h"
#include "support/Render.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/UsageBar.h"

#include <QPointer>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// The id doubles as the name, so the names shown in the rows can be compared with the ids a test
// put in. Figures not given keep their defaults.
AppUsage app(const std::string& id, double cpu, double netIn = 0, double energy = 0) {
    AppUsage a;
    a.id = id;
    a.name = id;
    a.cpu = cpu;
    a.netIn = netIn;
    a.energy = energy;
    return a;
}

// Each call replaces the whole app list, so an app left out of it counts as gone. The tests read
// the panel straight afterwards, without running the event loop, so a panel must update within
// setSnapshot.
void sample(PageRig& rig, std::vector<AppUsage> apps) {
    Snapshot s = Snapshot::empty();
    s.apps = std::move(apps);
    rig.monitor().setSnapshot(s);
}

// Reads the text the rows show, in row order, so it checks the ranking and the labels together.
std::vector<std::string> names(const TopAppsPanel& panel) {
    std::vector<std::string> out;
    for (TopAppRow* row : panel.rows())
        out.push_back(row->nameView()->text().toStdString());
    return out;
}

} // namespace

TEST(TopAppsPanel, BeforeAnyAppOnlyTheTitleAndNothingYet) {
    PageRig rig;
    // Declared after the rig so that it is destroyed first, while the monitor and navigation state
    // it was given still exist.
    TopAppsPanel panel(rig.monitor(), rig.app, MenuMetric::cpu, "Top apps", 8);
    // A child widget counts as visible only when its window is shown, so the panel is rendered
    // before isVisible is asked.
    render(panel, {600, 300}, 1, Appearance::light);
    EXPECT_TRUE(panel.rows().empty());
    EXPECT_TRUE(panel.emptyView()->isVisible());
    EXPECT_EQ(panel.emptyView()->text(), "Nothing yet.");
    EXPECT_LT(panel.sizeHint().height(), 90) << "a title row and one line";

    // Only the monitor is told; the panel has to pick up the new sample by itself and swap the
    // message for a row.
    sample(rig, {app("a", 3)});
    EXPECT_EQ(panel.rows().size(), 1u);
    EXPECT_FALSE(panel.emptyView()->isVisible());
}

TEST(TopAppsPanel, BarsAreSharesOfTheBusiestAppAndEmptyWhenAllAreIdle) {
    PageRig rig;
    // The busiest app comes last here, so the expected order cannot come from the input order.
    sample(rig, {app("half", 25), app("idle", 0), app("busy", 50)});
    TopAppsPanel cpu(rig.monitor(), rig.app, MenuMetric::cpu, "Top apps", 8);
    EXPECT_EQ(names(cpu), (std::vector<std::string>{"busy", "half", "idle"}));
    // The busiest app sets the scale, not 100%: 50 / 50 fills the bar and 25 / 50 half of it.
    EXPECT_DOUBLE_EQ(cpu.rows()[0]->bar()->fraction(), 1);
    EXPECT_DOUBLE_EQ(cpu.rows()[1]->bar()->fraction(), 0.5);
    EXPECT_DOUBLE_EQ(cpu.rows()[2]->bar()->fraction(), 0);

    // Nobody uses the network: every bar empty, no division by zero.
    TopAppsPanel network(rig.monitor(), rig.app, MenuMetric::network, "Top apps", 2);
    ASSERT_EQ(network.rows().size(), 2u) << "idle apps are listed too, up to the limit";
    for (TopAppRow* row : network.rows()) {
        // A share computed as 0 / 0 would be NaN and fail this comparison.
        EXPECT_EQ(row->bar()->fraction(), 0);
        EXPECT_EQ(row->valueView()->text(), "0 KB/s");
    }
}

TEST(TopAppsPanel, BatteryRanksByEnergyAndOtherMetricsByTheirOwnFigure) {
    PageRig rig;
    // The two figures rank the apps in opposite ways, 90 against 5 by processor and 0.5 against
    // 2.5 by energy, so a panel that uses the wrong one gets the order wrong.
    sample(rig, {app("cpu-heavy", 90, 0, 0.5), app("energy-heavy", 5, 0, 2.5)});
    TopAppsPanel energy(rig.monitor(), rig.app, MenuMetric::battery, "Energy by app", 8);
    EXPECT_EQ(names(energy), (std::vector<std::string>{"energy-heavy", "cpu-heavy"}));
    EXPECT_EQ(energy.rows()[0]->valueView()->text(), "2.5 W");
    TopAppsPanel fans(rig.monitor(), rig.app, MenuMetric::fans, "Top apps", 8);
    EXPECT_EQ(names(fans), (std::vector<std::string>{"cpu-heavy", "energy-heavy"}));
    EXPECT_EQ(fans.rows()[0]->valueView()->text(), "90%");
}

TEST(TopAppsPanel, SamplesKeepEachAppsRowAndOrderThemAnew) {
    PageRig rig;
    sample(rig, {app("x", 20), app("y", 10)});
    // Built after the sample: the panel fills its rows from the snapshot the monitor already
    // holds.
    TopAppsPanel panel(rig.monitor(), rig.app, MenuMetric::cpu, "Top apps", 8);
    // QPointer turns null when its widget is destroyed, which lets the test ask about a row after
    // its deletion.
    QPointer<TopAppRow> x = panel.rows()[0], y = panel.rows()[1];

    sample(rig, {app("x", 5), app("y", 30), app("z", 1)});
    ASSERT_EQ(panel.rows().size(), 3u);
    // Compares the widgets themselves: y's row moved up and was not made again. The value below
    // shows that x's kept row also took its new figure, 5.
    EXPECT_EQ(panel.rows()[0], y.data());
    EXPECT_EQ(panel.rows()[1], x.data());
    EXPECT_EQ(x->valueView()->text(), "5.0%");

    sample(rig, {app("y", 30)});
    // No events run between the sample and this check, so the row must be deleted at once;
    // deleteLater would leave the pointer set.
    EXPECT_TRUE(x.isNull()) << "the row of an app that is gone goes with it";
    EXPECT_EQ(panel.rows().size(), 1u);
}

TEST(TopAppsPanel, ColumnsLineUpWhateverTheNames) {
    PageRig rig;
    sample(rig, {app("Short", 40),
                 app("An app whose name is far too long to fit in its column of the card", 20)});
    TopAppsPanel panel(rig.monitor(), rig.app, MenuMetric::cpu, "Top apps", 8);
    // The positions and widths below mean nothing until a layout has run, which rendering brings
    // about.
    render(panel, {700, 300}, 1, Appearance::light);
    TopAppRow* a = panel.rows()[0];
    TopAppRow* b = panel.rows()[1];
    // The short and the long name get the same fixed width, which makes the bars start and end at
    // the same places.
    EXPECT_EQ(a->nameView()->width(), TopAppRow::nameWidth);
    EXPECT_EQ(b->nameView()->width(), TopAppRow::nameWidth);
    EXPECT_EQ(a->valueView()->width(), TopAppRow::valueWidth);
    EXPECT_EQ(a->bar()->x(), b->bar()->x());
    EXPECT_EQ(a->bar()->width(), b->bar()->width());
    EXPECT_EQ(a->valueView()->x(), b->valueView()->x());
    // A name that wrapped would make its row's label taller.
    EXPECT_EQ(b->nameView()->height(), a->nameView()->height()) << "cut to one line";
}

TEST(TopAppsPanel, AClickAnywhereOnARowOpensTheAppOnTheAppsPage) {
    PageRig rig;
    // Starts on another page, so that arriving on the Apps page can only come from the click.
    rig.app.setSidebar(SidebarItem::cpu);
    sample(rig, {app("/usr/share/applications/firefox.desktop", 40), app("other", 10)});
    TopAppsPanel panel(rig.monitor(), rig.app, MenuMetric::cpu, "Top apps", 8);
    render(panel, {700, 300}, 1, Appearance::light);
    TopAppRow* row = panel.rows()[0];
    // The gap between the name column and the bar.
    const int gapX = (row->nameView()->geometry().right() + row->bar()->geometry().left()) / 2;
    // The click goes to the row itself at a point outside both children, so the row as a whole has
    // to react, not just its labels.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(gapX, row->height() / 2));
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::apps);
    EXPECT_EQ(rig.app.selectedApp(), "/usr/share/applications/firefox.desktop");
}
