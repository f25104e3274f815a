// The Apps page as a user meets it: the header's counts, the search box, the sort picker, the
// two switches and the settings behind them, the list they choose, and the list following
// each sample.

#include "ui/pages/apps/AppsView.h"

#include "AppsTestRig.h"
#include "platform/SettingsStore.h"
#include "support/Render.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/PageHeader.h"
#include "ui/kit/Panel.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/pages/PageMakers.h"
#include "ui/pages/apps/AppTable.h"
#include "ui/pages/apps/ProcessTable.h"
#include "ui/pages/apps/ProcessTableModel.h"
#include "ui/pages/apps/SearchField.h"
#include "ui/pages/apps/SwitchToggle.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

struct PageRigWithApps : AppsRig {
    std::unique_ptr<AppsView> page;

    PageRigWithApps() { open(); }

    void open() {
        page.reset();
        page = std::make_unique<AppsView>(env());
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->resize(1000, 760);
        page->show();
    }

    std::vector<std::string> listedApps() const {
        std::vector<std::string> names;
        for (const AppUsage& a : page->appTable()->apps())
            names.push_back(a.name);
        return names;
    }

    QString subtitle() const { return page->header()->subtitleView()->text(); }

    bool samplerCountsThreads() {
        SamplerEngine& engine = monitor().engine();
        return engine.queue().sync([&] { return engine.processes().wantThreads; });
    }
};

using Names = std::vector<std::string>;

// The sample's "loner" is another user's process whose figures were refused: only root reads
// every process, and is never told to get administrator rights.
QString headerCounts(int apps) {
    return QString::number(apps) +
           (::geteuid() == 0 ? " apps · 5 processes · ended processes 0.0% · other 3.3% CPU"
                             : " apps · 5 processes · the system and other users 3.3% CPU");
}

} // namespace

TEST(AppsView, IsThePageOfTheAppsItem) {
    AppsRig rig;
    std::unique_ptr<QWidget> page(makeDefaultPage(SidebarItem::apps, rig.env()));
    EXPECT_TRUE(qobject_cast<AppsView*>(page.get()));
}

TEST(AppsView, HeaderCountsTheWholeSampleWhateverTheControls) {
    PageRigWithApps rig;
    const QString counts = headerCounts(3);
    EXPECT_EQ(rig.page->header()->titleView()->text(), "Apps");
    EXPECT_EQ(rig.subtitle(), counts);
    rig.page->searchField()->setText("zzz");
    QTest::mouseClick(rig.page->sortPicker(), Qt::LeftButton, {},
                      rig.page->sortPicker()->segmentRect(5).center().toPoint());
    rig.page->backgroundSwitch()->click();
    rig.page->groupSwitch()->click();
    EXPECT_EQ(rig.subtitle(), counts);
    EXPECT_TRUE(rig.page->appTable() == nullptr);
    EXPECT_EQ(rig.page->processTable()->tableModel()->rowCount(), 0);
}

TEST(AppsView, ControlsStartEmptyAndByCPU) {
    PageRigWithApps rig;
    EXPECT_EQ(rig.page->sort(), AppSort::cpu);
    EXPECT_EQ(rig.page->sortPicker()->segments(),
              (QStringList{"CPU", "Memory", "Energy", "Disk", "Network", "Name"}));
    EXPECT_EQ(rig.page->sortPicker()->current(), 0);
    EXPECT_LE(rig.page->sortPicker()->width(), 420);
    EXPECT_TRUE(rig.page->search().isEmpty());
    EXPECT_EQ(rig.page->searchField()->lineEdit()->placeholderText(), "Search");
    EXPECT_EQ(rig.page->searchField()->size(), QSize(200, 28));
    EXPECT_FALSE(rig.page->backgroundSwitch()->isChecked());
    EXPECT_EQ(rig.page->backgroundSwitch()->toolTip(),
              "Also list idle system agents and daemons that aren't apps");
    EXPECT_TRUE(rig.page->groupSwitch()->isChecked());
    // Idle has no bundle and no figures: hidden as a background service.
    EXPECT_EQ(rig.listedApps(), (Names{"Editor", "cupsd"}));
}

TEST(AppsView, SearchSortAndBackgroundChooseTheApps) {
    PageRigWithApps rig;
    SearchField* search = rig.page->searchField();
    QTest::keyClicks(search->lineEdit(), "idle");
    EXPECT_EQ(rig.page->search(), "idle");
    EXPECT_EQ(rig.listedApps(), (Names{"Idle"}));
    EXPECT_TRUE(search->clearButton()->isVisibleTo(search));

    // Blanks only: no search, but the clear button shows, since there is text.
    search->setText("   ");
    EXPECT_EQ(rig.listedApps(), (Names{"Editor", "cupsd"}));
    EXPECT_TRUE(search->clearButton()->isVisibleTo(search));
    search->clearButton()->click();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(search->clearButton()->isVisibleTo(search));

    // A click on the picker's "Name" segment orders by name.
    SegmentedPicker* picker = rig.page->sortPicker();
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(5).center().toPoint());
    EXPECT_EQ(rig.page->sort(), AppSort::name);
    EXPECT_EQ(rig.listedApps(), (Names{"cupsd", "Editor"}));

    QTest::mouseClick(rig.page->backgroundSwitch(), Qt::LeftButton);
    EXPECT_TRUE(rig.page->showBackground());
    EXPECT_EQ(rig.listedApps(), (Names{"cupsd", "Editor", "Idle"}));
}

TEST(AppsView, BackgroundSwitchIsKeptAcrossVisits) {
    PageRigWithApps rig;
    EXPECT_FALSE(rig.fixed.store.readBool("showBackground"));
    rig.page->backgroundSwitch()->click();
    EXPECT_TRUE(rig.fixed.store.readBool("showBackground"));
    rig.page->setSort(AppSort::memory);
    rig.page->setSearch("ed");

    // A new visit: the switch as it was left, the search and the sort as new.
    rig.open();
    EXPECT_TRUE(rig.page->showBackground());
    EXPECT_TRUE(rig.page->backgroundSwitch()->isChecked());
    EXPECT_EQ(rig.page->sort(), AppSort::cpu);
    EXPECT_TRUE(rig.page->search().isEmpty());
    EXPECT_EQ(rig.listedApps(), (Names{"Editor", "cupsd", "Idle"}));
}

TEST(AppsView, GroupSwitchChoosesTheListAndThreadCounting) {
    PageRigWithApps rig;
    ASSERT_TRUE(rig.page->appTable());
    EXPECT_FALSE(rig.samplerCountsThreads());

    rig.page->groupSwitch()->click();
    EXPECT_FALSE(rig.fixed.prefs.groupByApp());
    ASSERT_TRUE(rig.page->processTable());
    EXPECT_FALSE(rig.page->appTable());
    // The new table comes on screen with the next turn of the event loop.
    EXPECT_TRUE(spinUntil([&] { return rig.samplerCountsThreads(); }));
    // Every process, busiest first; the flat list has no background filter.
    std::vector<std::int32_t> pids;
    for (const auto& p : rig.page->processTable()->tableModel()->processes())
        pids.push_back(p.pid);
    EXPECT_EQ(pids, (std::vector<std::int32_t>{200, 101, 300, 100, 102}));
    EXPECT_GE(rig.page->processTable()->height(), 520);

    rig.page->groupSwitch()->click();
    EXPECT_TRUE(rig.fixed.prefs.groupByApp());
    EXPECT_TRUE(rig.page->appTable());
    EXPECT_FALSE(rig.page->processTable());
    EXPECT_FALSE(rig.samplerCountsThreads());

    // Settings changed elsewhere switch the list too; leaving the page with the flat list
    // shown stops thread counting.
    rig.fixed.prefs.setGroupByApp(false);
    EXPECT_FALSE(rig.page->groupSwitch()->isChecked());
    EXPECT_TRUE(spinUntil([&] { return rig.samplerCountsThreads(); }));
    rig.page.reset();
    EXPECT_FALSE(rig.samplerCountsThreads());
}

TEST(AppsView, EachSampleUpdatesTheListInPlace) {
    PageRigWithApps rig;
    AppTable* table = rig.page->appTable();
    Snapshot s = rig.monitor().snapshot();
    s.apps[1].cpu = 95; // cupsd now first
    s.apps.push_back(s.apps[0]);
    s.apps.back().id = "app:other";
    s.apps.back().name = "Other";
    s.apps.back().cpu = 0.5;
    rig.monitor().setSnapshot(s);
    EXPECT_EQ(rig.page->appTable(), table) << "the same table, new rows";
    EXPECT_EQ(rig.listedApps(), (Names{"cupsd", "Editor", "Other"}));
    EXPECT_EQ(rig.subtitle(), headerCounts(4));

    rig.page->groupSwitch()->click();
    ProcessTable* flat = rig.page->processTable();
    flat->selectRow(*flat->tableModel()->rowOf(101));
    s.processes[1].cpu = 0;
    rig.monitor().setSnapshot(s);
    EXPECT_EQ(rig.page->processTable(), flat);
    EXPECT_EQ(flat->selection(), 101);
    EXPECT_EQ(*flat->tableModel()->rowOf(101), 4);
}

TEST(AppsView, DrawsLightAndDark) {
    // The page's parts stand where the layout puts them, in both appearances.
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        AppsRig rig;
        AppsView page(rig.env());
        const QImage image = render(page, {1000, 760}, 1, appearance);
        const QRect search =
            page.searchField()->geometry().translated(page.header()->mapTo(&page, QPoint()));
        EXPECT_LE(search.right(), 1000 - AppsView::inset);
        const QRect panel =
            QRect(page.listPanel()->mapTo(&page, QPoint()), page.listPanel()->size());
        EXPECT_EQ(panel.left(), AppsView::inset);
        EXPECT_GT(panel.top(), search.bottom());
        // The search box's fill differs from the window behind it.
        const QColor window = appearancePalette(appearance).color(QPalette::Window);
        EXPECT_FALSE(near(pixel(image, QPointF(search.left() + 3, search.center().y())), window, 2))
            << appearanceName(appearance);
    }
}
