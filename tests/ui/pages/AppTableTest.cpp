// The grouped app table as a user meets it: the figures of each row with their thresholds and
// colours, both forms, opening an app onto its processes, the selection, the hover quit
// button, the menus and what their items do, and the empty state.

#include "ui/pages/apps/AppTable.h"

#include "AppsTestRig.h"
#include "support/Render.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SystemColors.h"
#include "ui/pages/apps/RowTexts.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QToolTip>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace vellicor;
using namespace vellicor::test;

namespace {

using Kind = AppTable::Line::Kind;

struct TableRig : AppsRig {
    AppTable table;

    explicit TableRig(bool compact = false) : table(env(), compact) {
        table.setRevealer(&revealer);
        table.resize(980, table.height());
        table.setApps(sampleApps());
    }

    std::size_t lineOf(const std::string& appId) const {
        const auto& lines = table.lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Kind::app && table.apps()[lines[i].app].id == appId) return i;
        ADD_FAILURE() << "no row for " << appId;
        return 0;
    }

    std::vector<std::int32_t> processRows() const {
        std::vector<std::int32_t> pids;
        for (const auto& line : table.lines())
            if (line.kind == Kind::process) pids.push_back(line.process.pid);
        return pids;
    }

    QImage draw(Appearance appearance = Appearance::light) {
        return render(table, {980, table.height()}, 1, appearance);
    }
};

// What a widget repaints: the union of its paint events' regions.
struct RepaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace

TEST(AppTable, ASampleRepaintsOnlyTheRowsThatShowSomethingElse) {
    TableRig rig(true);
    rig.table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.table));
    RepaintRecorder recorder;
    rig.table.installEventFilter(&recorder);
    // A whole line, or only one figure of it (the column's cell).
    struct Part {
        std::size_t line;
        std::optional<std::size_t> column;
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<AppUsage>&)> change;
        std::vector<Part> parts;
    };
    const Case cases[] = {
        {"the same figures", [](std::vector<AppUsage>&) {}, {}},
        {"one app's share", [](std::vector<AppUsage>& a) { a[1].cpu = 12; }, {{1, 1}}},
        {"one app's share and memory",
         [](std::vector<AppUsage>& a) {
             a[2].cpu = 3;
             a[2].memory = 5 << 20;
         },
         {{2, 1}, {2, 2}}},
        {"a share turning busy, which shows the pill by the name",
         [](std::vector<AppUsage>& a) { a[1].cpu = 95; },
         {{1, std::nullopt}}},
        {"another icon under the same name",
         [](std::vector<AppUsage>& a) { a[2].bundlePath = "/usr/share/applications/idle.desktop"; },
         {{2, std::nullopt}}},
        {"two apps trade places",
         [](std::vector<AppUsage>& a) { std::swap(a[0], a[1]); },
         {{0, std::nullopt}, {1, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.table.setApps(TableRig::sampleApps());
        QApplication::processEvents();
        std::vector<AppUsage> apps = TableRig::sampleApps();
        c.change(apps);
        recorder.painted = QRegion();
        rig.table.setApps(apps);
        QApplication::processEvents();
        QRegion expected;
        for (const Part& part : c.parts) {
            const QRectF line = rig.table.lines()[part.line].rect;
            expected +=
                part.column
                    ? rig.table.cellRects(line)[*part.column].toAlignedRect().adjusted(-1, 0, 1, 0)
                    : line.toAlignedRect();
        }
        EXPECT_TRUE(recorder.painted == expected)
            << "painted " << recorder.painted.boundingRect().x() << ","
            << recorder.painted.boundingRect().y() << " " << recorder.painted.boundingRect().width()
            << "x" << recorder.painted.boundingRect().height();
    }
}

TEST(AppTable, ValueCellsAtTheirThresholds) {
    TableRig rig;
    EXPECT_EQ(rig.table.headerTexts(),
              (QStringList{"APP", "CPU", "MEMORY", "ENERGY", "DISK", "NETWORK", "PROCS"}));
    const auto& lines = rig.table.lines();
    ASSERT_EQ(lines.size(), 3u);
    // Just past every threshold: CPU and memory orange, "busy"; energy 0.05 W, 1024 B/s of disk.
    EXPECT_EQ(lines[0].cells,
              (QStringList{"Editor", "80%", "4.0 GB", "0.1 W", "1.0 KB/s", "—", "3"}));
    EXPECT_EQ(lines[0].warm, (std::vector<bool>{true, true, false, false, false, false}));
    // Exactly at them: primary colour; below 0.05 W and 1024 B/s a dash.
    EXPECT_EQ(lines[1].cells, (QStringList{"cupsd", "80%", "4.0 GB", "—", "—", "1.0 KB/s", "1"}));
    EXPECT_EQ(lines[1].warm, (std::vector<bool>(6, false)));
    EXPECT_EQ(lines[2].cells, (QStringList{"Idle", "0.0%", "0 B", "—", "—", "—", "0"}));

    EXPECT_FALSE(rig.table.busyPillRect(0).isEmpty());
    EXPECT_TRUE(rig.table.busyPillRect(1).isEmpty());

    // In pixels: the pill and the warm figures are orange, the figures at 80 % are not.
    const QImage image = rig.draw();
    const QColor orange = systemColor(SystemColor::orange, Appearance::light);
    auto hasColour = [&](QRectF area, const QColor& colour, int tolerance) {
        for (int y = int(area.top()); y < int(area.bottom()); ++y)
            for (int x = int(area.left()); x < int(area.right()); ++x)
                if (near(image.pixelColor(x, y), colour, tolerance)) return true;
        return false;
    };
    EXPECT_TRUE(hasColour(rig.table.busyPillRect(0), orange, 20));
    const auto editorCells = rig.table.cellRects(lines[0].rect);
    const auto cupsCells = rig.table.cellRects(lines[1].rect);
    EXPECT_TRUE(hasColour(editorCells[1], orange, 20));
    EXPECT_TRUE(hasColour(editorCells[2], orange, 20));
    EXPECT_FALSE(hasColour(cupsCells[1], orange, 60));
    EXPECT_FALSE(hasColour(cupsCells[2], orange, 60));
}

TEST(AppTable, CompactFormHasThreeColumns) {
    TableRig rig(true);
    EXPECT_EQ(rig.table.headerTexts(), (QStringList{"APP", "CPU", "MEMORY"}));
    EXPECT_EQ(rig.table.lines()[0].cells, (QStringList{"Editor", "80%", "4.0 GB"}));
    EXPECT_EQ(rig.table.cellRects(rig.table.lines()[0].rect).size(), 3u);
    rig.table.toggle("app:editor");
    const auto& process = rig.table.lines()[1];
    ASSERT_EQ(process.kind, Kind::process);
    EXPECT_EQ(process.cells, (QStringList{"editor-gpu-process", "101", "30%", "900 MB"}));
    // The value columns sit at the trailing edge, 86 points each, inside the 8-point inset.
    const auto cells = rig.table.cellRects(process.rect);
    EXPECT_DOUBLE_EQ(cells[2].right(), 980 - 8);
    EXPECT_DOUBLE_EQ(cells[1].width(), 86);
}

TEST(AppTable, ClickSelectsAndOpensTheAppOntoItsProcesses) {
    TableRig rig;
    const double editorY = rig.table.lines()[0].rect.center().y();
    click(&rig.table, {300, editorY});
    EXPECT_EQ(rig.app.selectedApp(), "app:editor");
    EXPECT_TRUE(rig.table.expanded().count("app:editor"));
    // Busiest first, equal CPU in the sample's order; the threads cell stays empty.
    EXPECT_EQ(rig.processRows(), (std::vector<std::int32_t>{101, 100, 102}));
    EXPECT_EQ(rig.table.lines()[1].cells,
              (QStringList{"editor-gpu-process", "101", "30%", "900 MB", ""}));
    EXPECT_GT(rig.table.height(), rig.table.lines()[3].rect.bottom());

    // Another app moves the selection; a second click on the selected app closes it and keeps
    // it selected.
    click(&rig.table, {300, rig.table.lines()[rig.lineOf("pid:200")].rect.center().y()});
    EXPECT_EQ(rig.app.selectedApp(), "pid:200");
    EXPECT_EQ(rig.processRows(), (std::vector<std::int32_t>{101, 100, 102, 200}));
    click(&rig.table, {300, rig.table.lines()[rig.lineOf("pid:200")].rect.center().y()});
    EXPECT_EQ(rig.app.selectedApp(), "pid:200");
    EXPECT_FALSE(rig.table.expanded().count("pid:200"));

    // The selected row has the mint fill, in light and in dark.
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QImage image = rig.draw(appearance);
        const QRectF row = rig.table.lines()[rig.lineOf("pid:200")].rect;
        const QPointF blank(row.left() + 4, row.center().y()); // in the inset, before the chevron
        const QColor background = appearancePalette(appearance).color(QPalette::Window);
        QColor expected = background;
        const QColor mint = Palette::mint();
        expected.setRgbF(background.redF() * 0.88f + mint.redF() * 0.12f,
                         background.greenF() * 0.88f + mint.greenF() * 0.12f,
                         background.blueF() * 0.88f + mint.blueF() * 0.12f);
        EXPECT_TRUE(near(pixel(image, blank), expected, 3)) << appearanceName(appearance);
        EXPECT_TRUE(
            near(pixel(image, {blank.x(), rig.table.lines()[0].rect.center().y()}), background, 1));
    }
}

TEST(AppTable, ClickSpanningASampleActsOnlyOnTheAppPressed) {
    TableRig rig;
    const QPointF first(300, rig.table.lines()[0].rect.center().y());
    // The button goes down on Editor; a sample puts cupsd in its place before it comes up.
    sendMouse(&rig.table, QEvent::MouseButtonPress, first);
    auto apps = AppsRig::sampleApps();
    std::swap(apps[0], apps[1]);
    rig.table.setApps(apps);
    sendMouse(&rig.table, QEvent::MouseButtonRelease, first);
    EXPECT_FALSE(rig.app.selectedApp());
    EXPECT_TRUE(rig.table.expanded().empty());
    // Rows that moved under a still pointer: the press and release on one app still count.
    click(&rig.table, first);
    EXPECT_EQ(rig.app.selectedApp(), "pid:200");
}

TEST(AppTable, NamesAreDrawnAsTheyAre) {
    // Markup in a name is text: laid out as markup it would be narrower than the plain text.
    RowTexts texts(kitFont(13));
    EXPECT_GT(texts.width("<b>Tom</b>"), texts.width("Tom") * 2);
    EXPECT_GT(texts.width("a&amp;b"), texts.width("a&b"));
    // Line breaks in a process name stay on the row's one line.
    TableRig rig;
    auto apps = AppsRig::sampleApps();
    apps[0].name = "two\nlines";
    rig.table.setApps(apps);
    EXPECT_FALSE(rig.table.lines()[0].cells[0].contains('\n'));
}

TEST(AppTable, ProcessRowsFollowTheSampleAndOpenAppsComeBack) {
    TableRig rig;
    rig.app.setSelectedApp("app:idle");
    // An app chosen before the table appears is selected and open at once.
    AppTable table(rig.env(), false);
    EXPECT_TRUE(table.expanded().count("app:idle"));
    table.setApps(AppsRig::sampleApps());
    // An open app whose processes are not in the sample shows none.
    for (const auto& line : table.lines())
        EXPECT_EQ(line.kind, Kind::app);

    rig.table.toggle("app:editor");
    Snapshot s = figures(0.2, 0.1);
    s.apps = AppsRig::sampleApps();
    s.processes = AppsRig::sampleProcesses();
    s.processes[0].cpu = 50; // editor now busiest
    s.processes.erase(s.processes.begin() + 2);
    rig.monitor().setSnapshot(s);
    rig.table.setApps(s.apps);
    EXPECT_EQ(rig.processRows(), (std::vector<std::int32_t>{100, 101}));

    // The app leaves the list and comes back under the same id: still open.
    rig.table.setApps({s.apps[1]});
    EXPECT_TRUE(rig.processRows().empty());
    rig.table.setApps(s.apps);
    EXPECT_EQ(rig.processRows(), (std::vector<std::int32_t>{100, 101}));
}

TEST(AppTable, HoverQuitButtonQuitsTheApp) {
    TableRig rig;
    const QRectF row = rig.table.lines()[0].rect;
    EXPECT_TRUE(rig.table.quitButtonRect(0).isEmpty());
    sendMouse(&rig.table, QEvent::MouseMove, {300, row.center().y()});
    ASSERT_EQ(rig.table.hoveredLine(), 0u);
    const QRectF quit = rig.table.quitButtonRect(0);
    ASSERT_FALSE(quit.isEmpty());
    // The button ends the app cell, just before the CPU column.
    EXPECT_LE(quit.right(), rig.table.cellRects(row)[1].left() + 0.01);

    click(&rig.table, quit.center());
    EXPECT_EQ(rig.sent(), (std::vector<std::pair<std::int32_t, int>>{
                              {100, SIGTERM}, {101, SIGTERM}, {102, SIGTERM}}));
    EXPECT_FALSE(rig.table.expanded().count("app:editor")) << "the click only quits";

    // Leaving the table hides the button again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&rig.table, &leave);
    EXPECT_FALSE(rig.table.hoveredLine());
}

TEST(AppTable, QuitHelpAndMenusShowNamesAsPlainText) {
    TableRig rig;
    std::vector<AppUsage> apps = AppsRig::sampleApps();
    apps[0].name = "<b>Tom & Jerry</b>";
    rig.table.setApps(apps);
    EXPECT_EQ(rig.table.quitHelp(0), "Quit <b>Tom & Jerry</b>");

    const QRectF row = rig.table.lines()[0].rect;
    sendMouse(&rig.table, QEvent::MouseMove, {300, row.center().y()});
    const QPoint at = rig.table.quitButtonRect(0).center().toPoint();
    QHelpEvent help(QEvent::ToolTip, at, rig.table.mapToGlobal(at));
    QApplication::sendEvent(&rig.table, &help);
    // The tooltip shows the markup as characters, not as bold text.
    EXPECT_TRUE(QToolTip::text().contains("&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;"))
        << QToolTip::text().toStdString();
    QToolTip::hideText();

    std::unique_ptr<QMenu> menu(rig.table.makeMenu(0));
    EXPECT_EQ(itemTexts(*menu),
              (QStringList{"Inspect Main Process", "Show in Files", "", "Quit <b>Tom && Jerry</b>",
                           "Force Quit <b>Tom && Jerry</b>"}));
}

TEST(AppTable, AppMenuItemsAndWhatTheyDo) {
    TableRig rig;
    {
        std::unique_ptr<QMenu> menu(rig.table.makeMenu(rig.lineOf("app:idle")));
        // No processes: nothing to inspect; no bundle: nothing to show.
        EXPECT_EQ(itemTexts(*menu), (QStringList{"", "Quit Idle", "Force Quit Idle"}));
    }
    std::unique_ptr<QMenu> menu(rig.table.makeMenu(rig.lineOf("app:editor")));
    trigger(*menu, "Inspect Main Process");
    EXPECT_EQ(rig.app.inspecting(), 100);
    trigger(*menu, "Show in Files");
    ASSERT_EQ(rig.revealer.shown.size(), 1u);
    EXPECT_EQ(rig.revealer.shown[0], "/usr/share/applications/editor.desktop");
    trigger(*menu, "Force Quit Editor");
    EXPECT_EQ(rig.sent(), (std::vector<std::pair<std::int32_t, int>>{
                              {100, SIGKILL}, {101, SIGKILL}, {102, SIGKILL}}));

    // A service without a bundle: the quit signals its process.
    std::unique_ptr<QMenu> cups(rig.table.makeMenu(rig.lineOf("pid:200")));
    EXPECT_EQ(itemTexts(*cups),
              (QStringList{"Inspect Main Process", "", "Quit cupsd", "Force Quit cupsd"}));
    trigger(*cups, "Quit cupsd");
    EXPECT_EQ(rig.sent().back(), (std::pair<std::int32_t, int>{200, SIGTERM}));
}

TEST(AppTable, ProcessRowsInspectAndSignalTheirProcess) {
    TableRig rig;
    rig.table.toggle("app:editor");
    const std::size_t gpu = 1;
    ASSERT_EQ(rig.table.lines()[gpu].process.pid, 101);

    // A single click on a process row does nothing; a double click inspects.
    click(&rig.table, rig.table.lines()[gpu].rect.center());
    EXPECT_EQ(rig.app.selectedApp(), "app:editor");
    EXPECT_FALSE(rig.app.inspecting());
    sendMouse(&rig.table, QEvent::MouseButtonDblClick, rig.table.lines()[gpu].rect.center());
    EXPECT_EQ(rig.app.inspecting(), 101);
    rig.app.setInspecting(std::nullopt);

    std::unique_ptr<QMenu> menu(rig.table.makeMenu(gpu));
    EXPECT_EQ(itemTexts(*menu), (QStringList{"Inspect", "Quit Process", "Force Quit Process"}));
    trigger(*menu, "Quit Process");
    trigger(*menu, "Force Quit Process");
    trigger(*menu, "Inspect");
    EXPECT_EQ(rig.sent(),
              (std::vector<std::pair<std::int32_t, int>>{{101, SIGTERM}, {101, SIGKILL}}));
    EXPECT_EQ(rig.app.inspecting(), 101);

    // A process whose id went to another process since the sample is left alone.
    rig.fixed.quitSignals->running[101] = startedAt(101) + std::chrono::seconds(5);
    trigger(*menu, "Force Quit Process");
    EXPECT_EQ(rig.sent().size(), 2u);
}

TEST(AppTable, EmptyListShowsHeaderAndNothingMatches) {
    TableRig rig;
    rig.table.setApps({});
    EXPECT_TRUE(rig.table.lines().empty());
    const QRectF empty = rig.table.emptyTextRect();
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_GT(empty.top(), rig.table.headerRect().bottom());
    EXPECT_EQ(rig.table.height(), int(std::ceil(empty.bottom())));
    // Some text is drawn there, in the secondary colour.
    const QImage image = rig.draw();
    const QColor background = appearancePalette(Appearance::light).color(QPalette::Window);
    int inked = 0;
    for (int x = 8; x < 200; ++x)
        if (!near(image.pixelColor(x, int(empty.center().y())), background, 8)) ++inked;
    EXPECT_GT(inked, 10);
}

TEST(AppTable, KeyboardMovesSelectsOpensAndInspects) {
    TableRig rig;
    rig.table.show();
    rig.table.setFocus();
    const auto key = [&](Qt::Key k) { QTest::keyClick(&rig.table, k); };

    // The first key starts at the top, selecting that app.
    key(Qt::Key_Down);
    EXPECT_EQ(rig.table.currentLine(), 0u);
    EXPECT_EQ(rig.app.selectedApp(), "app:editor");
    key(Qt::Key_Down);
    EXPECT_EQ(rig.table.currentLine(), rig.lineOf("pid:200"));
    EXPECT_EQ(rig.app.selectedApp(), "pid:200");
    key(Qt::Key_Up);

    // Right opens the app, then steps onto its first process; Return there inspects it.
    key(Qt::Key_Right);
    EXPECT_TRUE(rig.table.expanded().count("app:editor"));
    EXPECT_EQ(rig.table.currentLine(), 0u);
    key(Qt::Key_Right);
    ASSERT_EQ(rig.table.currentLine(), 1u);
    EXPECT_EQ(rig.table.lines()[1].process.pid, 101);
    EXPECT_EQ(rig.app.selectedApp(), "app:editor");
    key(Qt::Key_Return);
    EXPECT_EQ(rig.app.inspecting(), 101);
    rig.app.setInspecting(std::nullopt);

    // The current row follows its process through a sample that reorders the rows.
    Snapshot s = rig.monitor().snapshot();
    s.processes[0].cpu = 90; // pid 100 now the busiest of the app
    rig.monitor().setSnapshot(s);
    rig.table.setApps(rig.table.apps());
    ASSERT_EQ(rig.table.currentLine(), 2u);
    EXPECT_EQ(rig.table.lines()[2].process.pid, 101);

    // Left goes from a process to its app, then closes it; Return and Space toggle an app.
    key(Qt::Key_Left);
    EXPECT_EQ(rig.table.currentLine(), 0u);
    key(Qt::Key_Left);
    EXPECT_FALSE(rig.table.expanded().count("app:editor"));
    key(Qt::Key_Return);
    EXPECT_TRUE(rig.table.expanded().count("app:editor"));
    key(Qt::Key_Space);
    EXPECT_FALSE(rig.table.expanded().count("app:editor"));
    key(Qt::Key_End);
    EXPECT_EQ(rig.table.currentLine(), rig.lineOf("app:idle"));
    key(Qt::Key_Down); // stays on the last row
    EXPECT_EQ(rig.table.currentLine(), rig.lineOf("app:idle"));
    key(Qt::Key_Home);
    EXPECT_EQ(rig.table.currentLine(), 0u);

    // The current row is outlined while the table has the focus.
    const QImage image = rig.draw();
    const QRectF row = rig.table.lines()[0].rect;
    EXPECT_TRUE(near(pixel(image, {row.center().x(), row.top() + 0.75}), Palette::mint(), 60));
}

TEST(AppTable, ShiftF10AndTheMenuKeyOpenTheCurrentRowsMenu) {
    TableRig rig;
    rig.table.show();
    rig.table.setFocus();
    QTest::keyClick(&rig.table, Qt::Key_Down);
    QTest::keyClick(&rig.table, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = rig.table.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(itemTexts(*menu).first(), "Inspect Main Process");
    menu->close();
    QApplication::processEvents();
    QContextMenuEvent fromKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(&rig.table, &fromKey);
    EXPECT_TRUE(rig.table.findChild<QMenu*>());
}

TEST(AppTable, ReadsAsATableOfRowsAndCells) {
    TableRig rig;
    rig.table.toggle("app:editor");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&rig.table);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    EXPECT_EQ(iface->text(QAccessible::Name), "Apps");
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), 6); // three apps, the editor's three processes
    ASSERT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->columnDescription(1), "CPU");
    EXPECT_EQ(iface->childCount(), 42);

    QStringList editor, process;
    for (int c = 0; c < 7; ++c) {
        editor << table->cellAt(0, c)->text(QAccessible::Name);
        process << table->cellAt(1, c)->text(QAccessible::Name);
    }
    EXPECT_EQ(editor, (QStringList{"Editor", "80%", "4.0 GB", "0.1 W", "1.0 KB/s", "—", "3"}));
    EXPECT_EQ(process, (QStringList{"editor-gpu-process", "30%", "900 MB", "", "", "", ""}));
    EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Description), "PID 101");

    // The app's first cell opens and closes, and says which; the selected app's row reads
    // as selected.
    QAccessibleInterface* first = table->cellAt(0, 0);
    EXPECT_EQ(first->role(), QAccessible::Cell);
    EXPECT_TRUE(first->state().expandable);
    EXPECT_TRUE(first->state().expanded);
    EXPECT_TRUE(first->state().selected);
    EXPECT_EQ(table->selectedRows(), (QList<int>{0}));
    EXPECT_FALSE(table->cellAt(1, 0)->state().expandable);
    first->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(rig.table.expanded().count("app:editor"));
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_TRUE(table->cellAt(0, 0)->state().collapsed);
    EXPECT_EQ(iface->indexOfChild(table->cellAt(2, 1)), 15);
}
