// The flat process table: its cells (other users' CPU, empty memory and threads, the "root"
// pill), the selection kept by pid across samples, the menu and double click, thread counting
// while on screen, and the signal operations other pages use. The signals here go to the fake
// signaller; ProcessSignalsLiveTest sends them to real processes.

#include "ui/pages/apps/ProcessTable.h"

#include "AppsTestRig.h"
#include "support/Render.h"
#include "ui/pages/apps/ProcessActions.h"
#include "ui/pages/apps/ProcessTableModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

using Sent = std::vector<std::pair<std::int32_t, int>>;

struct FlatRig : AppsRig {
    std::unique_ptr<ProcessTable> table = std::make_unique<ProcessTable>(app, monitor());

    FlatRig() {
        table->setCurrentUser(501);
        table->setProcesses(sampleProcesses());
        table->resize(700, 560);
    }

    bool samplerCountsThreads() {
        SamplerEngine& engine = monitor().engine();
        return engine.queue().sync([&] { return engine.processes().wantThreads; });
    }

    void select(std::int32_t pid) {
        const auto row = table->tableModel()->rowOf(pid);
        ASSERT_TRUE(row);
        table->selectRow(*row);
    }

    QPoint rowCentre(std::int32_t pid) const {
        const int row = *table->tableModel()->rowOf(pid);
        return table->visualRect(table->model()->index(row, 0)).center();
    }
};

std::vector<std::int32_t> pids(const std::vector<ProcessUsage>& list) {
    std::vector<std::int32_t> out;
    for (const auto& p : list)
        out.push_back(p.pid);
    return out;
}

} // namespace

TEST(ProcessTable, CellsOfOwnOtherAndRootProcesses) {
    FlatRig rig;
    ProcessUsage own = processRecord(10, "vim", "g", 12.4, 3 << 20);
    own.threads = 7;
    own.ppid = 9;
    ProcessUsage light = processRecord(11, "sleep", "g", 1.54, 0);
    ProcessUsage other = processRecord(12, "postgres", "g", 55, 40 << 20, 102);
    ProcessUsage root = processRecord(13, "sshd", "g", 3, 8 << 20, 0);
    rig.table->setProcesses({own, light, other, root});
    const ProcessTableModel& model = *rig.table->tableModel();

    const QStringList headers = {"Process", "PID", "CPU", "Memory", "Threads", "Parent"};
    for (int c = 0; c < ProcessTableModel::columns; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
    const QStringList expected[] = {
        {"vim", "10", "12%", "3.0 MB", "7", "9"},
        {"sleep", "11", "1.5%", "—", "—", "1"},       // memory 0, no thread count yet
        {"postgres", "12", "—", "40.0 MB", "—", "1"}, // another user's CPU is not shown
        {"sshd", "13", "—", "8.0 MB", "—", "1"},
    };
    for (int r = 0; r < 4; ++r) {
        QStringList cells;
        for (int c = 0; c < ProcessTableModel::columns; ++c)
            cells << model.cellText(r, c);
        EXPECT_EQ(cells, expected[r]) << r;
    }
    EXPECT_FALSE(model.index(0, 0).data(ProcessTableModel::rootRole).toBool());
    EXPECT_TRUE(model.index(3, 0).data(ProcessTableModel::rootRole).toBool());
    // The app running as root sees root's CPU.
    rig.table->setCurrentUser(0);
    EXPECT_EQ(model.cellText(3, ProcessTableModel::cpuColumn), "3.0%");
    EXPECT_EQ(model.cellText(0, ProcessTableModel::cpuColumn), "—");

    // Column widths as laid down; the process column takes the rest.
    const QHeaderView* header = rig.table->horizontalHeader();
    EXPECT_EQ(header->sectionSize(ProcessTableModel::pidColumn), 60);
    EXPECT_EQ(header->sectionSize(ProcessTableModel::cpuColumn), 70);
    EXPECT_EQ(header->sectionSize(ProcessTableModel::memoryColumn), 90);
    EXPECT_EQ(header->sectionSize(ProcessTableModel::threadsColumn), 60);
    EXPECT_EQ(header->sectionSize(ProcessTableModel::parentColumn), 60);
    EXPECT_GE(rig.table->minimumHeight(), 520);

    // The root pill: a row named like another draws more after its name.
    rig.table->setProcesses(
        {processRecord(20, "sshd", "g", 0, 1, 501), processRecord(21, "sshd", "g", 0, 1, 0)});
    const QImage image = render(*rig.table, {700, 560}, 1, Appearance::light);
    auto inked = [&](std::int32_t pid) {
        const QPoint centre = rig.table->viewport()->mapTo(rig.table.get(), rig.rowCentre(pid));
        const QColor base = image.pixelColor(300, centre.y());
        int count = 0;
        for (int x = 46; x < 120; ++x)
            for (int dy = -6; dy <= 6; ++dy)
                if (!near(image.pixelColor(x, centre.y() + dy), base, 10)) ++count;
        return count;
    };
    EXPECT_EQ(inked(20), 0);
    EXPECT_GT(inked(21), 30);
}

TEST(ProcessTable, SelectionFollowsItsProcessAcrossSamples) {
    FlatRig rig;
    ProcessTableModel& model = *rig.table->tableModel();
    rig.select(101);
    EXPECT_EQ(rig.table->selection(), 101);

    // New figures in two rows: only those rows are redrawn, the selection stays.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy relaid(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    auto processes = AppsRig::sampleProcesses();
    processes[1].cpu = 99;
    processes[3].memory = 1;
    rig.table->setProcesses(processes);
    EXPECT_EQ(rig.table->selection(), 101);
    EXPECT_EQ(model.cellText(1, ProcessTableModel::cpuColumn), "99%");
    auto runs = [&] {
        std::vector<std::pair<int, int>> rows;
        for (const auto& signal : changed)
            rows.emplace_back(signal[0].value<QModelIndex>().row(),
                              signal[1].value<QModelIndex>().row());
        changed.clear();
        return rows;
    };
    EXPECT_EQ(runs(), (std::vector<std::pair<int, int>>{{1, 1}, {3, 3}}));

    // Two rows trade places and a newcomer comes at the end: the two rows are redrawn, one row
    // is added, and the selection moves with its pid.
    std::swap(processes[0], processes[1]);
    processes.push_back(processRecord(400, "new", std::nullopt, 0));
    rig.table->setProcesses(processes);
    EXPECT_EQ(runs(), (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(rig.table->selection(), 101);
    EXPECT_EQ(rig.table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(rig.table->selectionModel()->selectedRows().front().row(), 0);

    // The selected process leaves: the rows after it move up, the last row goes, and nothing
    // is selected.
    processes.erase(processes.begin());
    rig.table->setProcesses(processes);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(pids(model.processes()), (std::vector<std::int32_t>{100, 102, 200, 300, 400}));
    EXPECT_FALSE(rig.table->selection());
    EXPECT_TRUE(rig.table->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(relaid.size(), 0);
    EXPECT_EQ(reset.size(), 0);

    rig.table->setProcesses({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(rig.table->selection());
}

TEST(ProcessTable, MenuAndDoubleClickActOnTheRowsProcess) {
    FlatRig rig;
    rig.table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.table.get()));

    EXPECT_EQ(rig.table->rowsAt(rig.rowCentre(102)), (std::set<std::int32_t>{102}));
    // Below the last row no row applies, and the menu for none has no items.
    EXPECT_TRUE(rig.table->rowsAt({20, 300}).empty());
    std::unique_ptr<QMenu> none(rig.table->makeMenu({}));
    EXPECT_TRUE(none->actions().isEmpty());

    std::unique_ptr<QMenu> menu(rig.table->makeMenu({102}));
    EXPECT_EQ(itemTexts(*menu), (QStringList{"Inspect", "Quit Process", "Force Quit Process"}));
    trigger(*menu, "Quit Process");
    trigger(*menu, "Force Quit Process");
    EXPECT_EQ(rig.sent(), (Sent{{102, SIGTERM}, {102, SIGKILL}}));
    trigger(*menu, "Inspect");
    EXPECT_EQ(rig.app.inspecting(), 102);

    rig.app.setInspecting(std::nullopt);
    QWidget* rows = rig.table->viewport();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                      QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        sendMouse(rows, type, rig.rowCentre(200));
    EXPECT_EQ(rig.app.inspecting(), 200);
}

TEST(ProcessTable, RowsOfNoRealProcessSignalNothing) {
    FlatRig rig;
    // Ids that would name a process group, every process, or the app itself, even with the
    // start times the signaller knows them by.
    const std::int32_t self = rig.fixed.quitSignals->self;
    std::vector<ProcessUsage> odd;
    for (std::int32_t pid : {0, -1, self}) {
        odd.push_back(processRecord(pid, "odd", std::nullopt, 0));
        rig.fixed.quitSignals->running[pid] = startedAt(pid);
    }
    Snapshot s = rig.monitor().snapshot();
    s.processes = odd;
    rig.monitor().setSnapshot(s);
    rig.table->setProcesses(odd);
    for (const ProcessUsage& p : odd) {
        std::unique_ptr<QMenu> menu(rig.table->makeMenu({p.pid}));
        trigger(*menu, "Quit Process");
        trigger(*menu, "Force Quit Process");
        quitProcessAction(rig.monitor(), p.pid)();
        signalProcess(rig.monitor(), SIGKILL, p);
    }
    EXPECT_TRUE(rig.sent().empty());
}

TEST(ProcessActions, StartTimeIsTakenWhenTheActionIsMade) {
    AppsRig rig;
    const auto quit = quitProcessAction(rig.monitor(), 101);
    const auto kill = forceQuitProcessAction(rig.monitor(), 100);
    // A pid the sample does not list: no start time, nothing sent.
    const auto stranger = quitProcessAction(rig.monitor(), 4242);
    rig.fixed.quitSignals->running[4242] = startedAt(4242);
    stranger();
    EXPECT_TRUE(rig.sent().empty());

    quit();
    kill();
    EXPECT_EQ(rig.sent(), (Sent{{101, SIGTERM}, {100, SIGKILL}}));
    // The process ended and its id went to another: the kept action leaves it alone.
    rig.fixed.quitSignals->running[101] = startedAt(101) + std::chrono::seconds(1);
    quit();
    EXPECT_EQ(rig.sent().size(), 2u);

    EXPECT_EQ(firstSelectedPID({}), std::nullopt);
    EXPECT_EQ(firstSelectedPID({42, 7, 300}), 7);
}

TEST(ProcessTable, CountsThreadsOnlyWhileOnScreen) {
    FlatRig rig;
    EXPECT_FALSE(rig.samplerCountsThreads());
    rig.table->setAttribute(Qt::WA_DontShowOnScreen);
    rig.table->show();
    EXPECT_TRUE(rig.table->wantsThreads());
    EXPECT_TRUE(rig.samplerCountsThreads());
    rig.table->hide();
    EXPECT_FALSE(rig.samplerCountsThreads());
    rig.table->show();
    EXPECT_TRUE(rig.samplerCountsThreads());
    // Deleted while on screen (the page goes): counting stops too.
    rig.table.reset();
    EXPECT_FALSE(rig.samplerCountsThreads());
}

TEST(ProcessTable, ReturnInspectsAndTheKeyboardOpensTheSelectedRowsMenu) {
    FlatRig rig;
    rig.table->show();
    rig.select(101);
    QTest::keyClick(rig.table.get(), Qt::Key_Return);
    EXPECT_EQ(rig.app.inspecting(), 101);
    rig.app.setInspecting(std::nullopt);

    QTest::keyClick(rig.table.get(), Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = rig.table->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->close();
    delete menu;
    QContextMenuEvent fromKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(rig.table.get(), &fromKey);
    EXPECT_TRUE(rig.table->findChild<QMenu*>());
}
