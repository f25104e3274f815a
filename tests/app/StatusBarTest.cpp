// The tray items over a panel played by the test: which items exist after each change of the
// list, that a picture is handed over only when it changed, the tooltips, and what clicks on
// the items and presses outside a popover open and close.

#include "app/StatusBar.h"

#include "FakeTrayHost.h"
#include "app/AppState.h"
#include "app/tray/MetricPopover.h"
#include "app/tray/StatusImage.h"
#include "support/FixedMonitor.h"
#include "ui/kit/ThemeSource.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

struct TrayRig {
    FixedMonitor fixed;
    AppState app;
    ThemeSource theme;
    FakeTrayHost host;
    StatusBar bar{
        {.monitor = *fixed, .prefs = fixed.prefs, .app = app, .theme = theme, .host = host}};

    Monitor& monitor() { return *fixed; }
    Prefs& prefs() { return fixed.prefs; }
    FakeTrayItem* item(MenuMetric m) {
        return host.find(QStringLiteral("vellicor-") +
                         QString::fromStdString(std::string(rawValue(m))));
    }
};

void spin() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A press of the primary button at `global` on the screen, sent to the open popover.
void pressOutside(StatusBar& bar, QPoint global) {
    PopoverWindow* window = bar.popover();
    ASSERT_NE(window, nullptr);
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
}

} // namespace

TEST(StatusBar, ItemsFollowTheListOfMetrics) {
    using enum MenuMetric;
    TrayRig rig;
    rig.bar.rebuild(); // the defaults: cpu, memory, network
    EXPECT_EQ(rig.bar.itemMetrics(), (std::vector{cpu, memory, network}));
    // Panels put a new icon in front of the others: made last to first, they read in order.
    EXPECT_EQ(rig.host.made,
              (std::vector<QString>{"vellicor-network", "vellicor-memory", "vellicor-cpu"}));
    EXPECT_FALSE(rig.bar.hasFallback());
    FakeTrayItem* cpuItem = rig.item(cpu);
    FakeTrayItem* networkItem = rig.item(network);

    // Removing one removes only it; the others stay the same items.
    rig.prefs().setMenuMetric(memory, false);
    rig.bar.rebuild();
    EXPECT_EQ(rig.bar.itemMetrics(), (std::vector{cpu, network}));
    EXPECT_EQ(rig.item(memory), nullptr);
    EXPECT_EQ(rig.item(cpu), cpuItem);
    EXPECT_EQ(rig.item(network), networkItem);
    EXPECT_EQ(rig.host.live.size(), 2u);

    // A repeated metric has one item.
    rig.prefs().setMenuMetrics({fans, cpu, fans});
    rig.bar.rebuild();
    EXPECT_EQ(rig.bar.itemMetrics(), (std::vector{fans, cpu}));
    EXPECT_EQ(rig.item(cpu), cpuItem);

    // None chosen: the one gauge item, named for the app; choosing any removes it.
    rig.prefs().setMenuMetrics({});
    rig.bar.rebuild();
    EXPECT_TRUE(rig.bar.itemMetrics().empty());
    ASSERT_TRUE(rig.bar.hasFallback());
    ASSERT_EQ(rig.host.live.size(), 1u);
    EXPECT_EQ(rig.host.live[0]->toolTip, "Vellicor");
    EXPECT_EQ(rig.host.live[0]->iconsSet, 1);
    rig.bar.rebuild(); // still empty: the same gauge item
    EXPECT_EQ(rig.host.live.size(), 1u);
    rig.prefs().setMenuMetric(disk, true);
    rig.bar.rebuild();
    EXPECT_FALSE(rig.bar.hasFallback());
    EXPECT_EQ(rig.bar.itemMetrics(), std::vector{disk});
    EXPECT_EQ(rig.host.live.size(), 1u);
}

TEST(StatusBar, WithoutADisplayItemsAreKeptTrackOfButNeverDrawn) {
    TrayRig rig;
    rig.host.showsIcons = false;
    rig.bar.rebuild();
    rig.bar.refresh();
    EXPECT_EQ(rig.bar.itemMetrics().size(), 3u);
    EXPECT_TRUE(rig.host.made.empty());
}

TEST(StatusBar, APictureIsHandedOverOnlyWhenItsPixelsChange) {
    TrayRig rig;
    rig.prefs().setMenuMetrics({MenuMetric::cpu, MenuMetric::disk, MenuMetric::battery});
    Snapshot s = Snapshot::empty();
    s.cpu.user = 0.42;
    s.disk.readRate = 12 * 1024 * 1024;
    s.disk.writeRate = 340 * 1024;
    rig.monitor().setSnapshot(s);
    rig.bar.rebuild();
    FakeTrayItem* cpu = rig.item(MenuMetric::cpu);
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(cpu->iconsSet, 1);
    EXPECT_EQ(cpu->toolTip, "CPU: 42%");
    EXPECT_EQ(rig.item(MenuMetric::disk)->toolTip, "Disk: R 12M W 340K");
    EXPECT_EQ(rig.item(MenuMetric::battery)->toolTip, "Battery & Power: AC");
    EXPECT_EQ(cpu->image.size(), rig.bar.shownImage(MenuMetric::cpu).size());

    // The same figures, and a figure that changes nothing drawn: nothing handed over.
    rig.bar.refresh();
    s.cpu.user = 0.4201;
    s.memory.total = 1; // no item shows memory
    rig.monitor().setSnapshot(s);
    rig.bar.refresh();
    EXPECT_EQ(cpu->iconsSet, 1);
    EXPECT_EQ(cpu->toolTipsSet, 1);

    // A new figure draws a new picture; the other items keep theirs.
    s.cpu.user = 0.9;
    rig.monitor().setSnapshot(s);
    rig.bar.refresh();
    EXPECT_EQ(cpu->iconsSet, 2);
    EXPECT_EQ(cpu->toolTip, "CPU: 90%");
    EXPECT_EQ(rig.item(MenuMetric::disk)->iconsSet, 1);

    // Without points "both" draws what "value" does: nothing handed over. Every size a panel
    // asks for is there, square.
    rig.prefs().setMenuStyle(MenuStyle::value);
    rig.bar.refresh();
    EXPECT_EQ(cpu->iconsSet, 2);
    EXPECT_EQ(cpu->sizes, (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}}));
}

TEST(StatusBar, TheStyleChoosesPictureAndLabelByWhatTheHostShows) {
    using enum MenuStyle;
    struct Case {
        MenuStyle style;
        bool hostLabels;
        StatusPicture picture;
        const char* label;
    };
    const Case cases[] = {
        {graph, true, StatusPicture::graph, ""},    {graph, false, StatusPicture::graph, ""},
        {value, true, StatusPicture::value, "36%"}, {value, false, StatusPicture::value, ""},
        {both, true, StatusPicture::graph, "36%"},  {both, false, StatusPicture::value, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.style)) + (c.hostLabels ? " with labels" : ""));
        TrayRig rig;
        rig.host.labels = c.hostLabels;
        rig.prefs().setMenuMetrics({MenuMetric::cpu});
        rig.prefs().setMenuStyle(c.style);
        Snapshot s = Snapshot::empty();
        s.cpu.user = 0.36;
        rig.monitor().setSnapshot(s);
        std::vector<MetricPoint> points(30);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].cpu = double(i % 5) / 5;
        rig.fixed->setPoints(points);
        rig.bar.rebuild();
        FakeTrayItem* item = rig.item(MenuMetric::cpu);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->label, c.label);
        EXPECT_EQ(item->guide, *c.label ? "100%" : "");
        const MenuBarReadout readout =
            menuBarDisplay(MenuMetric::cpu, rig.monitor().snapshot(), rig.monitor().points());
        const StatusImageColors colors{.foreground = Qt::black, .red = Qt::red};
        EXPECT_EQ(item->image.convertToFormat(QImage::Format_ARGB32),
                  statusImage(readout, MenuMetric::cpu, c.picture, colors, 22)
                      .convertToFormat(QImage::Format_ARGB32));
        // A sample that changes nothing sends no label again.
        rig.bar.refresh();
        EXPECT_EQ(item->labelsSet, *c.label ? 1 : 0);
        // New bars under the same figure: a graph shows them, a figure alone stays as it is.
        const int iconsBefore = item->iconsSet;
        for (MetricPoint& p : points)
            p.cpu = 1 - p.cpu;
        rig.fixed->setPoints(points);
        rig.bar.refresh();
        EXPECT_EQ(item->iconsSet, iconsBefore + (c.picture == StatusPicture::graph ? 1 : 0));
        EXPECT_EQ(item->image.convertToFormat(QImage::Format_ARGB32),
                  statusImage(menuBarDisplay(MenuMetric::cpu, rig.monitor().snapshot(),
                                             rig.monitor().points()),
                              MenuMetric::cpu, c.picture, colors, 22)
                      .convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(StatusBar, APanelsPointPlacesThePopoverAndItsMenu) {
    using enum MenuMetric;
    TrayRig rig;
    rig.prefs().setMenuMetrics({cpu, memory});
    rig.bar.rebuild();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint at = screen.topLeft() + QPoint(300, 10);

    // Opened next to the point the panel tells.
    rig.item(memory)->click(at);
    spin();
    ASSERT_NE(rig.bar.popover(), nullptr);
    EXPECT_EQ(rig.bar.popoverMetric(), memory);
    const QRect frame = rig.bar.popover()->geometry();
    EXPECT_EQ(frame.top(), at.y() + 1 + PopoverWindow::gap);
    EXPECT_NEAR(frame.center().x(), at.x(), 1);

    // The item's menu: that metric's popover, with its "…" menu at the point.
    rig.bar.contextMenu(cpu, at);
    spin();
    ASSERT_NE(rig.bar.popover(), nullptr);
    EXPECT_EQ(rig.bar.popoverMetric(), cpu);
    QMenu* menu = rig.bar.popover()->content()->moreButton()->menu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), at);
    menu->close();
    rig.bar.closePopover();
}

TEST(StatusBar, ClicksOpenCloseAndSwitchPopovers) {
    using enum MenuMetric;
    TrayRig rig;
    rig.bar.rebuild();

    rig.item(cpu)->click();
    ASSERT_NE(rig.bar.popover(), nullptr);
    EXPECT_EQ(rig.bar.popoverMetric(), cpu);
    EXPECT_EQ(rig.bar.popover()->content()->metric(), cpu);
    EXPECT_TRUE(rig.bar.popover()->isVisible());

    // A second click on the same item only closes.
    rig.item(cpu)->click();
    EXPECT_EQ(rig.bar.popover(), nullptr);
    EXPECT_EQ(rig.bar.popoverMetric(), std::nullopt);

    // A click on another item switches, and the new popover stays known: its item closes it.
    rig.item(cpu)->click();
    QPointer<PopoverWindow> first = rig.bar.popover();
    rig.item(memory)->click();
    EXPECT_EQ(rig.bar.popoverMetric(), memory);
    spin();
    EXPECT_TRUE(first.isNull()); // closed and gone
    ASSERT_NE(rig.bar.popover(), nullptr);
    rig.item(memory)->click();
    EXPECT_EQ(rig.bar.popover(), nullptr);

    // Names that are no metric do nothing.
    rig.bar.clicked("Memory");
    rig.bar.clicked("");
    EXPECT_EQ(rig.bar.popover(), nullptr);
}

TEST(StatusBar, TheGaugeItemOpensTheCPUPopover) {
    TrayRig rig;
    rig.prefs().setMenuMetrics({});
    rig.bar.rebuild();
    ASSERT_EQ(rig.host.live.size(), 1u);
    rig.host.live[0]->click();
    EXPECT_EQ(rig.bar.popoverMetric(), MenuMetric::cpu);
    rig.bar.closePopover();
}

TEST(StatusBar, APressOutsideIsHandledWhereItLands) {
    using enum MenuMetric;
    TrayRig rig;
    rig.bar.rebuild();
    rig.item(cpu)->place = QRect(900, 0, 22, 22);
    rig.item(memory)->place = QRect(922, 0, 22, 22);

    // On another item: this popover closes and that item's opens; the panel's own report of
    // the same click, should it come, changes nothing.
    rig.item(cpu)->click();
    pressOutside(rig.bar, {930, 10});
    spin();
    EXPECT_EQ(rig.bar.popoverMetric(), memory);
    QPointer<PopoverWindow> memoryPopover = rig.bar.popover();
    rig.item(memory)->click();
    EXPECT_EQ(rig.bar.popover(), memoryPopover);

    // On its own item: it only closes, whether or not the panel reports the click too.
    pressOutside(rig.bar, {930, 10});
    spin();
    EXPECT_EQ(rig.bar.popover(), nullptr);
    rig.item(memory)->click();
    EXPECT_EQ(rig.bar.popover(), nullptr);
    // A later click is a click again.
    rig.item(memory)->click();
    EXPECT_EQ(rig.bar.popoverMetric(), memory);

    // Anywhere else it just closes; a panel that keeps its items' places to itself reporting
    // a click on the same item right after is that press.
    pressOutside(rig.bar, {200, 500});
    spin();
    EXPECT_EQ(rig.bar.popover(), nullptr);
    rig.item(memory)->click();
    EXPECT_EQ(rig.bar.popover(), nullptr);
    rig.item(network)->click();
    EXPECT_EQ(rig.bar.popoverMetric(), network);
    rig.bar.closePopover();
}

TEST(StatusBar, ThePopoversButtonsCloseItFirstThenNavigate) {
    using enum MenuMetric;
    TrayRig rig;
    rig.prefs().setMenuMetrics({fans});
    rig.bar.rebuild();

    rig.item(fans)->click();
    rig.bar.popover()->content()->openPage();
    EXPECT_EQ(rig.bar.popover(), nullptr);
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::sensors);

    rig.item(fans)->click();
    rig.bar.popover()->content()->openDiagnosis();
    EXPECT_EQ(rig.bar.popover(), nullptr);
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::diagnose);

    // The main window comes back through the navigation state's recorded opener.
    int opened = 0;
    rig.app.setOpenMainWindow([&] { ++opened; });
    rig.item(fans)->click();
    rig.bar.popover()->content()->openPage();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::sensors);
}
