/*
 * Drives the cleanup page, its rows and the two age-text functions, and checks what they show
 * against the state of the scanner behind them. Each page test builds a rig first and a page from
 * it second, so the page is destroyed before the rig it came from. Results are usually published
 * with `finishScan` or `finishClean` instead of by real work; the test then changes the scanner or
 * clicks a widget and reads the other side. Where a real scan or clean runs, the running state is
 * checked first, then `rig.tools.open()` is called and the end awaited.
 */
#include "fix/CleanupPageRig.h"
#include "fix/cleanup/CleanupRow.h"
#include "support/Render.h"
#include "ui/kit/GradientButton.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Pill.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;
using Group = CleanupItem::Group;

namespace {

// A page shown the way the main window shows it.
std::unique_ptr<CleanupView> shown(CleanupPageRig& rig) {
    std::unique_ptr<CleanupView> page(rig.page());
    // With this attribute no window reaches the screen, yet `isVisible()` answers as for a shown
    // page, which the visibility checks in these tests depend on.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(760, 900);
    page->show();
    // Events queued by showing the page are handled here, so a caller can check it right away.
    QApplication::processEvents();
    return page;
}

// No effect, or an effect of another kind, counts as fully opaque.
double opacityOf(QWidget* widget) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// Returns null when no row has the id. The row test looks its row up again after a change instead
// of keeping the pointer, so it doesn't rely on the page reusing its widgets.
CleanupRow* rowOf(const CleanupView& page, const std::string& id) {
    for (auto* row : page.rows())
        if (row->item().id == id) return row;
    return nullptr;
}

// The point is in the widget's own coordinates. Pending events are handled before returning, so a
// check right after the click sees its result.
void click(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

} // namespace

TEST(AgeText, ShortensDaysToWeeksAndMonths) {
    // Up to 1 day, negative ages included, reads as today. Days are spelled out up to 13, then
    // come whole weeks up to 59 days and whole months of 30 days from 60, each cut down: 59 / 7
    // gives 8 weeks, 89 / 30 gives 2 months and 365 / 30 gives 12.
    const std::pair<int, const char*> cases[] = {
        {-4, "today"},    {0, "today"},     {1, "today"},       {2, "2 days"},   {13, "13 days"},
        {14, "2 weeks"},  {20, "2 weeks"},  {21, "3 weeks"},    {59, "8 weeks"}, {60, "2 months"},
        {89, "2 months"}, {90, "3 months"}, {365, "12 months"},
    };
    for (const auto& [days, text] : cases)
        EXPECT_EQ(ageText(days), text) << days;
}

TEST(AgeTag, ComparesTheAgeWithTheThreshold) {
    // The threshold itself counts as untouched: 30 against 30 gives true, 29 against 30 gives
    // false. The words reuse the shortened age, so 30 / 7 and 29 / 7 both make 4 weeks, and an
    // active item of 1 day reads "active today", without "ago".
    const std::tuple<int, int, AgeTag> cases[] = {
        {30, 30, {"untouched 4 weeks", true}}, {29, 30, {"active 4 weeks ago", false}},
        {1, 30, {"active today", false}},      {20, 30, {"active 2 weeks ago", false}},
        {20, 14, {"untouched 2 weeks", true}}, {45, 45, {"untouched 6 weeks", true}},
        {0, 0, {"untouched today", true}},
    };
    for (const auto& [age, stale, tag] : cases)
        EXPECT_EQ(ageTag(age, stale), tag) << age << " " << stale;
}

TEST(CleanupView, TheFirstAppearanceStartsTheOnlyScan) {
    CleanupPageRig rig;
    auto page = shown(rig);
    EXPECT_TRUE(rig.scanner.scanning());
    EXPECT_EQ(page->heroTitle(), "Scanning\u2026");
    EXPECT_TRUE(page->scanningCard()->isVisible());
    EXPECT_FALSE(page->scanButton()->isEnabled());
    EXPECT_EQ(page->scanButton()->text(), "Scanning\u2026");
    auto again = shown(rig); // while it runs: no second scan
    // The checks above need the scan to be still under way, so the tools are let go only here.
    rig.tools.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.scanner.scanning(); }, 10000));
    // The end time identifies the scan: had a later page run another one, the value would no
    // longer be the same.
    const auto ended = rig.scanner.scannedAt();
    EXPECT_TRUE(page->nothingCard()->isVisible());
    EXPECT_FALSE(page->scanningCard()->isVisible());
    EXPECT_EQ(page->heroTitle(), "Free up space");

    auto later = shown(rig); // after it: the earlier result, no scan
    EXPECT_FALSE(rig.scanner.scanning());
    EXPECT_EQ(rig.scanner.scannedAt(), ended);
}

TEST(CleanupView, TheCleanButtonFollowsTheSelection) {
    CleanupPageRig rig;
    // A result published before the page appears keeps the first appearance from starting a scan,
    // so the figures below stay those of the sample items.
    rig.scanner.finishScan(sampleItems());
    auto page = shown(rig);
    EXPECT_EQ(page->heroTitle(), "9.1 GB you can free");
    EXPECT_EQ(page->cleanButton()->text(), "Clean 3.5 GB");
    EXPECT_TRUE(page->cleanButton()->isEnabled());
    EXPECT_EQ(opacityOf(page->cleanButtonHolder()), 1.0);

    // Ticking changes the button and the question at once, not the total found.
    rig.scanner.toggle("go");
    EXPECT_EQ(page->cleanButton()->text(), "Clean 3.6 GB");
    EXPECT_EQ(page->heroTitle(), "9.1 GB you can free");
    // The refused question must leave the scanner idle. Its title counts the selected items and
    // their size, "go" included, hence 5 items and 3.6 GB.
    rig.answer = false;
    page->cleanButton()->click();
    ASSERT_EQ(rig.asked.size(), 1u);
    EXPECT_EQ(rig.asked[0].title, "Clean 5 items (3.6 GB)?");
    EXPECT_EQ(rig.asked[0].action, "Move to Trash and Clean");
    EXPECT_FALSE(rig.scanner.cleaning()); // cancelled

    for (Group g : allCleanupGroups)
        rig.scanner.setSelected(false, g);
    EXPECT_EQ(page->cleanButton()->text(), "Clean 0 B");
    EXPECT_FALSE(page->cleanButton()->isEnabled());
    EXPECT_EQ(opacityOf(page->cleanButtonHolder()), 0.5);

    // Only the unmeasured simulator item: nothing to count, but something to do.
    rig.scanner.finishScan(
        {sampleItem("simdevices", Group::xcode,
                    "Simulators for old Xcode "
                    "versions",
                    "", 0, true, std::nullopt, CleanupItem::Kind::command("/usr/bin/xcrun", {}))});
    // The button goes by whether something is selected, not by bytes: this item is selected with a
    // size of 0, so an enabled button reads 0 B.
    EXPECT_EQ(page->cleanButton()->text(), "Clean 0 B");
    EXPECT_TRUE(page->cleanButton()->isEnabled());
    EXPECT_EQ(opacityOf(page->cleanButtonHolder()), 1.0);
    rig.answer = true;
    page->cleanButton()->click();
    EXPECT_EQ(rig.asked.back().title, "Clean 1 item (0 B)?");
    EXPECT_TRUE(rig.scanner.cleaning());
    EXPECT_EQ(page->cleanButton()->text(), "Cleaning\u2026");
    EXPECT_TRUE(page->cleanButton()->busy());
    // The clean is brought to its end here, so the rig isn't destroyed while it runs.
    rig.tools.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.scanner.cleaning(); }, 10000));
}

TEST(CleanupView, TheBannerOffersToEmptyTheTrashOnlyAfterMovingToIt) {
    CleanupPageRig rig;
    rig.scanner.finishScan(sampleItems());
    auto page = shown(rig);
    EXPECT_FALSE(page->resultBanner()->isVisible());

    // The second figure decides about the Trash button: 1843 MiB here and 1 byte further down show
    // it, while 0 hides it.
    rig.scanner.finishClean({{"npm"}, 1843ull * 1024 * 1024, 0, {}});
    EXPECT_TRUE(page->resultBanner()->isVisible());
    EXPECT_TRUE(page->emptyTrashButton()->isVisible());
    rig.scanner.finishClean({{"brew"}, 0, 1, {}});
    EXPECT_FALSE(page->emptyTrashButton()->isVisible());

    // A failed emptying shows its message in orange until one succeeds.
    rig.scanner.finishClean({{"pip"}, 1, 0, {}});
    // While this is set, emptying fails with this text; the reset further down lets the next
    // attempt succeed. The outcome may arrive after the click has returned, hence the waits.
    rig.trash.emptyError = "Couldn't empty the Trash: Permission denied.";
    page->emptyTrashButton()->click();
    EXPECT_EQ(rig.asked.back().title, "Empty the Trash?");
    EXPECT_TRUE(rig.asked.back().destructive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->emptyErrorLabel()->isVisible(); }, 10000));
    EXPECT_EQ(page->emptyErrorLabel()->text(), "Couldn't empty the Trash: Permission denied.");
    EXPECT_EQ(page->emptyErrorLabel()->textColor(),
              systemColor(SystemColor::orange, appearanceOf(page->palette())));
    rig.trash.emptyError.reset();
    page->emptyTrashButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->emptyErrorLabel()->isVisible(); }, 10000));
    EXPECT_EQ(rig.scanner.lastResult(), "Trash emptied.");
    EXPECT_TRUE(page->emptyTrashButton()->isVisible());

    // A scan clears the message and with it the banner.
    rig.holdScan();
    EXPECT_FALSE(page->resultBanner()->isVisible());
}

TEST(CleanupView, SectionsFollowTheScanner) {
    CleanupPageRig rig;
    rig.scanner.finishScan(sampleItems());
    auto page = shown(rig);
    EXPECT_FALSE(page->section(Group::xcode));
    ASSERT_TRUE(page->section(Group::packages));
    // The label offers to select until every item of the group is ticked. Here "go" is the last
    // one missing, so ticking it turns the label, and the next click clears the whole group.
    EXPECT_EQ(page->selectAllButton(Group::packages)->text(), "Select All");
    rig.scanner.toggle("go");
    EXPECT_EQ(page->selectAllButton(Group::packages)->text(), "Select None");
    page->selectAllButton(Group::packages)->click();
    for (const auto& item : rig.scanner.items())
        EXPECT_TRUE(item.group != Group::packages || !item.selected) << item.id;
    page->selectAllButton(Group::packages)->click();
    EXPECT_EQ(page->selectAllButton(Group::packages)->text(), "Select None");

    // A rescan keeps the earlier sections, without the status card, until it publishes.
    rig.holdScan();
    EXPECT_TRUE(page->section(Group::projects));
    EXPECT_FALSE(page->scanningCard()->isVisible());
    rig.scanner.finishScan({});
    EXPECT_FALSE(page->section(Group::projects));
    EXPECT_TRUE(page->nothingCard()->isVisible());
}

TEST(CleanupRow, TicksRevealsAndTagsItsItem) {
    CleanupPageRig rig;
    rig.scanner.finishScan(sampleItems());
    auto page = shown(rig);
    CleanupRow* cache = rowOf(*page, "npm");
    ASSERT_TRUE(cache);
    EXPECT_FALSE(cache->ageTagPill()->isVisible());
    EXPECT_FALSE(cache->commandTag()->isVisible());
    EXPECT_EQ(cache->sizeLabel()->text(), "1.8 GB");

    // The reveal button appears under the pointer only, and shows the first folder.
    EXPECT_FALSE(cache->revealButton()->isVisible());
    // No real pointer moves during the test, so the enter event is made by hand and sent straight
    // to the row.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(cache, &enter);
    ASSERT_TRUE(cache->revealButton()->isVisible());
    click(cache->revealButton(), cache->revealButton()->rect().center());
    EXPECT_EQ(rig.revealer.revealed, std::vector<std::filesystem::path>{"/home/u/npm"});
    // Index 0 is the npm item: the checks by index rely on the order of the sample items.
    EXPECT_TRUE(rig.scanner.items()[0].selected); // the button does not tick the row

    // A click on the title unticks it; one on the checkbox ticks it again.
    click(cache, QPoint(80, 12));
    EXPECT_FALSE(rig.scanner.items()[0].selected);
    cache = rowOf(*page, "npm");
    EXPECT_FALSE(cache->checkbox()->isChecked());
    click(cache->checkbox(), cache->checkbox()->rect().center());
    EXPECT_TRUE(rig.scanner.items()[0].selected);

    CleanupRow* docker = rowOf(*page, "docker");
    QApplication::sendEvent(docker, &enter);
    // The same enter event brings up no reveal button on a row that carries the command tag.
    EXPECT_FALSE(docker->revealButton()->isVisible());
    EXPECT_TRUE(docker->commandTag()->isVisible());

    // Age tags follow the threshold at once.
    EXPECT_FALSE(rowOf(*page, "/home/u/Code/engine/target")->checkbox()->isChecked());
    // A lower threshold changes the selection too: the engine folder, unticked until now, is
    // ticked without a new scan.
    rig.scanner.setStaleDays(7);
    EXPECT_TRUE(rig.scanner.items()[6].selected);
    EXPECT_TRUE(rowOf(*page, "/home/u/Code/engine/target")->checkbox()->isChecked());
}

TEST(CleanupView, TheRootsEditorChangesTheSettings) {
    CleanupPageRig rig;
    rig.scanner.finishScan({});
    rig.scanner.setProjectRoots({"/w/a"});
    auto page = shown(rig);
    EXPECT_EQ(page->rootRows().size(), 1u);

    rig.chosen = std::nullopt; // cancelled
    page->addFolders();
    EXPECT_EQ(rig.scanner.projectRoots(), (std::vector<std::string>{"/w/a"}));
    EXPECT_FALSE(rig.scanner.scanning());

    // One of the three is a root already. It must not be doubled, and the new ones go behind it in
    // the order they were chosen.
    rig.chosen = QStringList{"/w/a", "/w/b", "/w/c"};
    page->addFolders();
    EXPECT_EQ(rig.scanner.projectRoots(), (std::vector<std::string>{"/w/a", "/w/b", "/w/c"}));
    EXPECT_EQ(rig.settings.stored["cleanupRoots"],
              SettingValue(std::vector<std::string>{"/w/a", "/w/b", "/w/c"}));
    EXPECT_EQ(page->rootRows().size(), 3u);
    EXPECT_TRUE(rig.scanner.scanning()); // a scan follows, even when nothing was new
    rig.tools.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.scanner.scanning(); }, 10000));

    // Removing a folder, unlike adding some, starts no scan.
    page->removeRoot("/w/b");
    EXPECT_EQ(rig.scanner.projectRoots(), (std::vector<std::string>{"/w/a", "/w/c"}));
    EXPECT_FALSE(rig.scanner.scanning());

    // The picker sets the threshold; one set elsewhere still shows.
    QComboBox* picker = page->stalePicker();
    EXPECT_EQ(picker->currentText(), "30 days");
    picker->setCurrentIndex(0);
    // `setCurrentIndex` emits no `activated`, which Qt keeps for choices made by the user, so the
    // signal is sent by hand. Index 0 is the 14-day entry.
    emit picker->activated(0);
    EXPECT_EQ(rig.scanner.staleDays(), 14);
    // 45 is not among the four standard thresholds, so the picker gains a fifth entry for it.
    // Going on to 90, a standard one, drops the extra entry again.
    rig.scanner.setStaleDays(45);
    EXPECT_EQ(picker->currentText(), "45 days");
    EXPECT_EQ(picker->count(), 5);
    rig.scanner.setStaleDays(90);
    EXPECT_EQ(picker->currentText(), "90 days");
    EXPECT_EQ(picker->count(), 4);
}

TEST(CleanupView, DrawsTheHeroRoundedAndTheBannerInMint) {
    CleanupPageRig rig;
    rig.scanner.finishScan(sampleItems());
    // The finished clean gives the banner a result to show; without one it stays hidden.
    rig.scanner.finishClean({{"npm"}, 1, 0, {}});
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        std::unique_ptr<CleanupView> page(rig.page());
        const QImage image = render(*page, QSize(760, 900), 2, a);
        const QColor window = appearancePalette(a).color(QPalette::Window);
        // The hero's corner is cut round; its middle is the dark backdrop.
        EXPECT_TRUE(near(pixel(image, {17, 17}), window)) << appearanceName(a);
        EXPECT_LT(pixel(image, {300, 140}).lightness(), 80) << appearanceName(a);
        // The banner lies 12 below the hero, filled with mint at 10 %.
        const QColor fill = pixel(image, {30, 16 + 140 + 12 + 4});
        // The point is 172 down: 16 of margin, 140 of hero, 12 of gap and 4 into the banner. Only
        // the order of two channels is compared, because the mint is mixed with a window colour
        // that differs between light and dark.
        EXPECT_GT(fill.green(), fill.red()) << appearanceName(a);
        EXPECT_FALSE(near(fill, window)) << appearanceName(a);
    }
}
