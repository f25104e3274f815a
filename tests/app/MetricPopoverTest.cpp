// The metric popover: the figures, rows and top apps each metric shows, what stands in for
// missing readings, and that the view follows new samples in place.

#include "app/tray/MetricPopover.h"

#include "app/AppState.h"
#include "app/ColorSchemeFollower.h"
#include "app/tray/PopoverWindow.h"
#include "fakes/FakeDesktopAppearance.h"
#include "support/FixedMonitor.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/InfoRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/ThemeSource.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

using Figures = std::vector<std::pair<QString, QString>>;

// Keeps label and value and drops the colour, so a mismatch prints plain text pairs and the colour
// has to be checked apart from these comparisons.
Figures texts(const std::vector<PopoverFigure>& figures) {
    Figures out;
    for (const PopoverFigure& f : figures)
        out.emplace_back(f.label, f.value);
    return out;
}

// The same reduction for rows. It returns the spelled-out pair type that the tests alias locally
// as Rows.
std::vector<std::pair<QString, QString>> texts(const std::vector<PopoverRow>& rows) {
    std::vector<std::pair<QString, QString>> out;
    for (const PopoverRow& r : rows)
        out.emplace_back(r.label, r.value);
    return out;
}

// Builds a running app with one process and a CPU share in percent, so 4.27 means 4.27% and not a
// fraction as in Snapshot::cpu.
AppUsage app(std::string name, double cpu) {
    AppUsage a;
    // The id has to be built before the next line moves the name away; swapped, it could end in an
    // empty name.
    a.id = "/apps/" + name;
    a.name = std::move(name);
    a.pids = {4242};
    a.cpu = cpu;
    return a;
}

// Bundles what a popover's environment needs. The closePopover callback captures this, so the rig
// must stay where it is and outlive the popovers made from it; the tests declare it first for that
// reason.
struct PopoverRig {
    FixedMonitor fixed;
    AppState app;
    ThemeSource theme;
    int closed = 0;

    PopoverEnvironment env() {
        return {.monitor = *fixed,
                .app = app,
                .prefs = fixed.prefs,
                .theme = theme,
                .closePopover = [this] { ++closed; }};
    }
};

// The texts of every KitLabel in `widget`, in creation order.
QStringList labelTexts(const QWidget& widget) {
    QStringList out;
    // findChildren searches the whole tree, so labels nested inside stats and app rows are
    // collected as well as direct children.
    for (const KitLabel* label : widget.findChildren<KitLabel*>())
        out << label->text();
    return out;
}

} // namespace

TEST(MetricPopover, KeyFiguresPerMetric) {
    using enum MenuMetric;
    Snapshot s = Snapshot::empty();
    // Shares are fractions: user 0.35 plus system 0.12 gives the total of 47%, and the load 2.456
    // is rounded to two decimals, 2.46.
    s.cpu = {.user = 0.35, .system = 0.12, .load1 = 2.456};
    // Used memory is the sum of app, wired and compressed: 3 + 1 + 0 = 4.0 GB, in units of 1024.
    // The 16 GB total does not enter the figure, and pressure level 4 reads as Critical.
    s.memory = {.total = 16ull << 30,
                .app = 3ull << 30,
                .wired = 1ull << 30,
                .compressed = 0,
                .swapUsed = 512ull << 20,
                .pressureLevel = 4};
    // 1000 bytes fall short of one 1024-byte kilobyte and are expected as "0 KB/s", not as a count
    // of bytes. The upload is exactly 2.5 of the 1024-based megabytes.
    s.network.inRate = 1000;
    s.network.outRate = 2.5 * 1024 * 1024;
    s.sensors.cpuTemperature = 71.6;
    s.sensors.thermalState = "Fair";

    EXPECT_EQ(texts(popoverFigures(cpu, s)),
              (Figures{{"Total", "47%"}, {"System", "12%"}, {"Load", "2.46"}}));
    EXPECT_EQ(texts(popoverFigures(memory, s)),
              (Figures{{"Used", "4.0 GB"}, {"Pressure", "Critical"}, {"Swap", "512 MB"}}));
    // The snapshot has no GPU values set, and here that reads as zeros, unlike the missing
    // temperature below, which gets a dash.
    EXPECT_EQ(texts(popoverFigures(gpu, s)), (Figures{{"Utilization", "0%"}, {"Memory", "0 B"}}));
    EXPECT_EQ(texts(popoverFigures(network, s)),
              (Figures{{"Download", "0 KB/s"}, {"Upload", "2.5 MB/s"}}));
    // Temperature and fans show the same; an absent temperature reads "—C".
    EXPECT_EQ(texts(popoverFigures(temperature, s)),
              (Figures{{"CPU", "72°C"}, {"GPU", "—C"}, {"State", "Fair"}}));
    // Compares the figures themselves and not their texts, so whatever their equality covers must
    // agree between the two metrics.
    EXPECT_EQ(popoverFigures(fans, s), popoverFigures(temperature, s));
    // The first figure in the metric's colour, the others in the text colour.
    EXPECT_TRUE(popoverFigures(cpu, s)[0].color.has_value());
    EXPECT_FALSE(popoverFigures(cpu, s)[1].color.has_value());
}

TEST(MetricPopover, BatteryRowsAndTheMachineWithout) {
    using enum MenuMetric;
    Snapshot none = Snapshot::empty();
    // Without a battery the figures are empty and the note stands in for them. The CPU metric has
    // no note even on the same empty snapshot.
    EXPECT_TRUE(popoverFigures(battery, none).empty());
    EXPECT_EQ(popoverNote(battery, none), QString("No battery in this computer."));
    EXPECT_EQ(popoverNote(cpu, none), std::nullopt);

    Snapshot s = Snapshot::empty();
    // On the adapter but not charging, so the row names the adapter instead of a time. No wattage
    // is set, which makes the Power figure a dash and not "0 W".
    s.battery = BatteryStats{.percent = 0.8, .onAC = true, .cycleCount = 312, .health = 0.91};
    EXPECT_EQ(texts(popoverFigures(battery, s)),
              (Figures{{"Charge", "80%"}, {"Power", "—"}, {"Health", "91%"}}));
    using Rows = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(texts(popoverRows(battery, s)),
              (Rows{{"Remaining", "On power adapter"}, {"Cycle count", "312"}}));
    // Charging takes precedence over merely being on the adapter: the same row now counts towards
    // full. 95 minutes split into 1h 35m, and 12.34 W is cut to one decimal.
    s.battery->isCharging = true;
    s.battery->minutesRemaining = 95;
    s.battery->systemWatts = 12.34;
    EXPECT_EQ(popoverFigures(battery, s)[1].value, "12.3 W");
    EXPECT_EQ(texts(popoverRows(battery, s))[0],
              (std::pair<QString, QString>{"Until full", "1h 35m"}));
    s.battery->isCharging = false;
    s.battery->onAC = false;
    // On battery with no estimate yet, the row keeps its "Remaining" label and says it is
    // calculating, so the number of rows does not change with the estimate.
    s.battery->minutesRemaining.reset();
    EXPECT_EQ(texts(popoverRows(battery, s))[0],
              (std::pair<QString, QString>{"Remaining", "Calculating…"}));
}

TEST(MetricPopover, RowsThatShowOnlyWhenThereIsSomethingToSay) {
    using enum MenuMetric;
    using Rows = std::vector<std::pair<QString, QString>>;
    Snapshot s = Snapshot::empty();
    // Empty rows are left out altogether here; no label appears with a dash behind it.
    EXPECT_TRUE(popoverRows(network, s).empty());
    EXPECT_TRUE(popoverRows(disk, s).empty());
    s.network.localAddress = "192.168.1.20";
    // The row is chosen by the path "/", not by position: Data comes first but is passed over. Two
    // volumes claim "/", and the earlier one wins, so the free space is 250 GB and not 2 bytes.
    s.disk.volumes = {{.name = "Data", .path = "/data", .available = 1},
                      {.name = "Macintosh HD", .path = "/", .available = 250ull << 30},
                      {.name = "Other", .path = "/", .available = 2}};
    EXPECT_EQ(texts(popoverRows(network, s)), (Rows{{"Local address", "192.168.1.20"}}));
    EXPECT_EQ(texts(popoverRows(disk, s)), (Rows{{"Free on Macintosh HD", "250 GB"}}));
    EXPECT_TRUE(popoverRows(cpu, s).empty());
}

TEST(MetricPopover, FanRows) {
    Snapshot s = Snapshot::empty();
    // The middle value of a fan row is its place between minimum and maximum speed. Fan 3 gives
    // (3600 - 1200) / (6000 - 1200) = 0.5. Fan 2 has equal limits, so the range is zero and the
    // result must be 0 instead of a division by zero. Fan 1 stands still below its minimum and
    // must give 0, not the -0.25 of the bare formula.
    s.sensors.fans = {{.index = 0, .rpm = 0, .minRPM = 1200, .maxRPM = 6000},
                      {.index = 1, .rpm = 2000, .minRPM = 2000, .maxRPM = 2000},
                      {.index = 2, .rpm = 3600, .minRPM = 1200, .maxRPM = 6000}};
    // The index counts from 0 and the label from 1, so index 0 is shown as "Fan 1".
    const std::vector<PopoverFanRow> expected = {
        {"Fan 1", 0, "Off"}, {"Fan 2", 0, "2000 rpm"}, {"Fan 3", 0.5, "3600 rpm"}};
    EXPECT_EQ(popoverFanRows(MenuMetric::fans, s), expected);
    EXPECT_EQ(popoverFanRows(MenuMetric::temperature, s), expected);
    EXPECT_TRUE(popoverFanRows(MenuMetric::cpu, s).empty());
}

TEST(MetricPopover, TopAppsRankingAndTheirFigures) {
    using enum MenuMetric;
    // The second argument is the per-app network setting. It matters to the network ranking, which
    // vanishes when it is off, while battery keeps its ranking with the same false. GPU has no
    // ranking even with true.
    EXPECT_EQ(topAppsRanking(gpu, true), std::nullopt);
    EXPECT_EQ(topAppsRanking(network, false), std::nullopt);
    EXPECT_EQ(topAppsRanking(network, true), network);
    // Temperature and fans have no per-app figure of their own and borrow the CPU ranking.
    EXPECT_EQ(topAppsRanking(temperature, true), cpu);
    EXPECT_EQ(topAppsRanking(fans, true), cpu);
    EXPECT_EQ(topAppsRanking(battery, false), battery);

    // A small share keeps one decimal, 4.27 to 4.3%, while 12.6 is rounded to a whole 13%.
    AppUsage a = app("Editor", 4.27);
    EXPECT_EQ(appValueText(cpu, a), "4.3%");
    a.cpu = 12.6;
    EXPECT_EQ(appValueText(cpu, a), "13%");
    a.memory = 1536ull << 20;
    EXPECT_EQ(appValueText(memory, a), "1.5 GB");
    // Both directions are added before formatting: 600 + 600 = 1200 bytes, and 1200 / 1024 is
    // about 1.17, shown as 1.2 KB/s. Either direction alone would show as 0 KB/s.
    a.netIn = 600;
    a.netOut = 600;
    EXPECT_EQ(appValueText(network, a), "1.2 KB/s");
    a.diskRead = 1000;
    EXPECT_EQ(appValueText(disk, a), "0 KB/s");
    // 3.25 is exact in binary and so a true tie between 3.2 and 3.3; the expected text takes the
    // even digit.
    a.energy = 3.25;
    EXPECT_EQ(appValueText(battery, a), "3.2 W");

    EXPECT_EQ(popoverPage(temperature), SidebarItem::sensors);
    EXPECT_EQ(popoverPage(fans), SidebarItem::sensors);
    EXPECT_EQ(popoverPage(battery), SidebarItem::battery);
    EXPECT_FALSE(popoverChart(battery).has_value());
}

TEST(MetricPopover, TheViewFollowsSamplesInPlace) {
    PopoverRig rig;
    Snapshot s = Snapshot::empty();
    s.cpu.user = 0.35;
    s.cpu.system = 0.12;
    // Deliberately not in CPU order, so the popover cannot rely on the monitor to have ranked the
    // apps.
    s.apps = {app("Editor", 40), app("Browser", 80), app("Shell", 4.27)};
    rig.fixed->setSnapshot(s);
    // The history is 450 default points, and the chart must hold exactly popoverChartPoints of
    // them.
    rig.fixed->setPoints(std::vector<MetricPoint>(450));

    MetricPopover popover(MenuMetric::cpu, rig.env());
    popover.adjustSize();
    EXPECT_EQ(popover.width(), popoverWidth);
    // Must stop the test on failure, since the next line dereferences the chart.
    ASSERT_NE(popover.chart(), nullptr);
    EXPECT_EQ(popover.chart()->points().size(), popoverChartPoints);
    ASSERT_EQ(popover.topAppRows().size(), 3u);
    EXPECT_TRUE(labelTexts(popover).contains("Browser"));
    EXPECT_TRUE(labelTexts(popover).contains("4.3%"));
    // These pointers are kept to be compared after the next sample; equal lists then prove that
    // the stats were updated and not rebuilt.
    const QList<BigStat*> stats = popover.findChildren<BigStat*>();
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0]->figure()->text(), "47%");

    // A new sample: the figures change on the same widgets; a sixth app is not listed.
    s.cpu.user = 0.5;
    // The CPU shares rise from A to F, so A is the lowest although it comes first. Cutting the
    // list to five before ranking would keep A and lose F; ranking first drops A.
    s.apps = {app("A", 1), app("B", 2), app("C", 3), app("D", 4), app("E", 5), app("F", 6)};
    rig.fixed->setSnapshot(s);
    EXPECT_EQ(popover.findChildren<BigStat*>(), stats);
    // The new user share 0.5 plus the unchanged system share 0.12.
    EXPECT_EQ(stats[0]->figure()->text(), "62%");
    EXPECT_EQ(popover.topAppRows().size(), std::size_t(popoverTopApps));
    EXPECT_FALSE(labelTexts(popover).contains("A"));
}

TEST(MetricPopover, WhatComesAndGoesWithTheReadings) {
    PopoverRig rig;
    // Turned off before the popover is built: the snapshot does hold an app, yet the network
    // popover must list none.
    rig.fixed.prefs.setPerAppNetwork(false);
    Snapshot s = Snapshot::empty();
    s.apps = {app("Editor", 40)};
    rig.fixed->setSnapshot(s);

    MetricPopover network(MenuMetric::network, rig.env());
    EXPECT_TRUE(network.topAppRows().empty());
    EXPECT_FALSE(labelTexts(network).contains("Local address"));
    s.network.localAddress = "10.0.0.2";
    rig.fixed->setSnapshot(s);
    EXPECT_TRUE(network.findChildren<InfoRow*>().size() == 1);
    // No new sample follows this change, so the popover has to react to the preference itself for
    // the app row to appear.
    rig.fixed.prefs.setPerAppNetwork(true);
    EXPECT_EQ(network.topAppRows().size(), 1u);

    MetricPopover gpu(MenuMetric::gpu, rig.env());
    EXPECT_TRUE(gpu.topAppRows().empty());

    // A battery that appears turns the note into figures and rows.
    MetricPopover battery(MenuMetric::battery, rig.env());
    EXPECT_TRUE(labelTexts(battery).contains("No battery in this computer."));
    // The app ranking does not depend on a battery being present, so the one app is listed beside
    // the note.
    EXPECT_EQ(battery.topAppRows().size(), 1u);
    EXPECT_EQ(battery.chart(), nullptr);
    // Only the charge is given. The popover must still fill three figures and two rows from the
    // other fields' defaults.
    s.battery = BatteryStats{.percent = 0.5};
    rig.fixed->setSnapshot(s);
    EXPECT_FALSE(labelTexts(battery).contains("No battery in this computer."));
    EXPECT_EQ(battery.findChildren<BigStat*>().size(), 3u);
    EXPECT_EQ(battery.findChildren<InfoRow*>().size(), 2u);
}

TEST(MetricPopover, QuitMenusShowAppNamesAsPlainText) {
    PopoverRig rig;
    Snapshot s = Snapshot::empty();
    s.apps = {app("Tom & Jerry", 40)};
    rig.fixed->setSnapshot(s);
    MetricPopover popover(MenuMetric::cpu, rig.env());
    ASSERT_EQ(popover.topAppRows().size(), 1u);
    QWidget* row = popover.topAppRows()[0];

    QStringList titles;
    // Queued before the event is sent, because the titles are checked as soon as sendEvent
    // returns. The menu runs its own event loop during that call, and the timer fires there, when
    // the menu is the active popup. With no popup the titles stay empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                titles << a->text();
            // Closing the menu ends its event loop; without it sendEvent would not return.
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(row, &event);
    // In a Qt menu a single "&" marks an accelerator and is not drawn, so the name's ampersand has
    // to be doubled to be seen.
    EXPECT_EQ(titles, (QStringList{"Quit Tom && Jerry", "Force Quit Tom && Jerry"}));
}

TEST(MetricPopover, TheFootersMenu) {
    PopoverRig rig;
    MetricPopover popover(MenuMetric::memory, rig.env());
    QMenu* menu = popover.moreButton()->menu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    // Separators are written as a dash so that their place is checked too; they also count in the
    // indexes used below, which is why Quit is action 3.
    for (QAction* a : menu->actions())
        titles << (a->isSeparator() ? QString("—") : a->text());
    EXPECT_EQ(titles, (QStringList{"Settings…", "Check for Updates…", "—", "Quit Vellicor"}));
    // Without the app's commands the first two cannot be chosen.
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    EXPECT_TRUE(menu->actions()[3]->isEnabled());
}

TEST(MetricPopover, TheFootersMenuOpensInThePopoversColours) {
    PopoverRig rig;
    FakeDesktopAppearance desktop;
    desktop.preference = ColorSchemePreference::light;
    rig.theme.setTheme(AppTheme::midnight); // dark on a light desktop
    ColorSchemeFollower follower(rig.theme, desktop);
    auto* popover = new MetricPopover(MenuMetric::memory, rig.env());
    PopoverWindow window(popover, &follower);
    // The window lives on the stack, so Qt must not delete it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.showAt(QRect(100, 0, 20, 20));
    QMenu* menu = popover->moreButton()->menu();
    // popup returns at once, where exec would block and the checks below would not run while the
    // menu is open.
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(appearanceOf(menu->palette()), Appearance::dark);
    // The palette may be right while the style paints something else, so the drawn pixels are
    // checked too. The sample is taken at mid-width just above the bottom edge, clear of the item
    // texts, and lightness runs from 0 to 255.
    const QImage image = menu->grab().toImage();
    EXPECT_LT(image.pixelColor(image.width() / 2, image.height() - 2).lightness(), 90)
        << "a light menu on a dark theme";
    menu->hide();
}
