/*
 * Drives a whole CleanupScanner through its settings, selection, scan, clean and trash emptying.
 * Rig holds the fakes and one scanner; a test first stores any settings it needs, then calls
 * make(), and only then may use publish() to put a known list in place. Selection and settings
 * calls are checked right after they return. Scans, cleans and emptying go on after the call
 * returns, so those tests wait in Qt's event loop until the matching flag drops before they look
 * at the results.
 */
#include "fakes/FakeSettingsStore.h"
#include "fakes/FakeTrash.h"
#include "fix/CleanupFixture.h"
#include "sampling/WorkPool.h"

#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace vellicor;
using namespace vellicor::test;
using Group = CleanupItem::Group;

namespace {

// The title equals the id and the trash kind names no folders, which is enough for selection
// tests. A test that really cleans must set the kind itself.
CleanupItem item(std::string id, Group group, std::uint64_t size, bool selected,
                 std::optional<int> ageDays = std::nullopt) {
    return {id, group, id, "", CleanupItem::Kind::trash({}), size, ageDays, selected};
}

// One scanner over fakes, counting its change signals and the samples it asks for.
struct Rig {
    WorkPool work{3};
    TempHome home;
    FakeSettingsStore settings;
    FakeToolLauncher tools;
    FakeTrash trash;
    int ticks = 0;
    // Looking up a signal that never fired gives 0, so tests can expect zero without a check for
    // the key.
    std::map<std::string, int> notified;
    // Declared last so that it is destroyed first: the scanner holds pointers to the fakes above,
    // and its signal handlers write to the counts.
    std::unique_ptr<CleanupScanner> scanner;

    // Settings must be stored before this call, because the scanner reads them when it is created.
    // The signals are connected afterwards, so the counts start with a finished scanner.
    CleanupScanner& make() {
        // Added to the set, not assigned, so executables a test has already listed stay.
        tools.executables.insert("/usr/bin/du");
        scanner = std::make_unique<CleanupScanner>(
            settings, work,
            CleanupScanner::Environment{home.places(), &tools, &trash, [this] { ++ticks; }});
        auto count = [this](const char* name) { return [this, name] { ++notified[name]; }; };
        CleanupScanner* s = scanner.get();
        QObject::connect(s, &CleanupScanner::itemsChanged, count("items"));
        QObject::connect(s, &CleanupScanner::scanningChanged, count("scanning"));
        QObject::connect(s, &CleanupScanner::cleaningChanged, count("cleaning"));
        QObject::connect(s, &CleanupScanner::scannedAtChanged, count("scannedAt"));
        QObject::connect(s, &CleanupScanner::lastResultChanged, count("lastResult"));
        QObject::connect(s, &CleanupScanner::staleDaysChanged, count("staleDays"));
        QObject::connect(s, &CleanupScanner::projectRootsChanged, count("projectRoots"));
        return *s;
    }
    // Items as a finished scan would publish them.
    void publish(std::vector<CleanupItem> items) {
        // The scanner must exist by now. The counts are cleared afterwards, so a test sees only
        // the signals its own calls cause.
        scanner->finishScan(std::move(items));
        notified.clear();
    }
};

std::vector<bool> selection(const CleanupScanner& s) {
    std::vector<bool> out;
    for (const auto& i : s.items())
        out.push_back(i.selected);
    return out;
}

} // namespace

TEST(CleanupScanner, ReadsItsSettingsAtCreation) {
    {
        // Each case needs its own rig, since stored settings only count if they are there before
        // make().
        Rig rig;
        auto& s = rig.make();
        EXPECT_EQ(s.staleDays(), 30);
        EXPECT_TRUE(s.projectRoots().empty());
        EXPECT_TRUE(s.items().empty());
        EXPECT_FALSE(s.scanning() || s.cleaning() || s.scannedAt() || s.lastResult());
        EXPECT_TRUE(rig.settings.writes.empty()); // the default is registered, not written
    }
    {
        Rig rig;
        rig.settings.stored["cleanupStaleDays"] = std::int64_t{90};
        rig.settings.stored["cleanupRoots"] = std::vector<std::string>{"/w/a", "/w/b"};
        auto& s = rig.make();
        EXPECT_EQ(s.staleDays(), 90);
        EXPECT_EQ(s.projectRoots(), (std::vector<std::string>{"/w/a", "/w/b"}));
    }
    {
        Rig rig;
        // A string stands where a list belongs. The scanner falls back to no project folders and
        // does not take the string as a single one.
        rig.settings.stored["cleanupRoots"] = std::string("/not/a/list");
        EXPECT_TRUE(rig.make().projectRoots().empty());
    }
}

TEST(CleanupScanner, SelectionOperations) {
    Rig rig;
    auto& s = rig.make();
    rig.publish({item("npm", Group::packages, 100, true), item("yarn", Group::packages, 50, false),
                 item("brew", Group::tools, 7, true)});
    // Only ticked items add up: 100 for npm and 7 for brew, without yarn's 50.
    EXPECT_EQ(s.selectedSize(), 107u);

    // An unknown id and a group without items change nothing, so no signal is sent that would make
    // a page redraw.
    s.toggle("nobody");
    s.setSelected(true, Group::projects); // no items in that group
    EXPECT_EQ(rig.notified["items"], 0);

    s.toggle("yarn");
    EXPECT_EQ(selection(s), (std::vector<bool>{true, true, true}));
    s.setSelected(false, Group::packages);
    EXPECT_EQ(selection(s), (std::vector<bool>{false, false, true}));
    // One signal for each call, not for each item: the toggle sent one, and clearing both packages
    // together sent the other.
    EXPECT_EQ(rig.notified["items"], 2);
    s.setSelected(false, Group::tools);
    EXPECT_EQ(s.selectedSize(), 0u);

    rig.publish({});
    EXPECT_EQ(s.selectedSize(), 0u);
}

TEST(CleanupScanner, StaleDaysOverrideTheTicksOfOldProjectsOnly) {
    Rig rig;
    auto& s = rig.make();
    rig.publish({item("npm", Group::packages, 1, false), item("a", Group::projects, 1, true, 20),
                 item("b", Group::projects, 1, false, 45), item("c", Group::projects, 1, true, 0),
                 item("d", Group::projects, 1, true)});
    // The rule is age >= days, applied to projects only. With 14, the ages 20 and 45 are ticked,
    // while 0 and the unknown age lose their ticks. The npm item has no say in this and stays as
    // it was.
    s.setStaleDays(14);
    EXPECT_EQ(selection(s), (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(rig.settings.stored["cleanupStaleDays"], SettingValue(std::int64_t{14}));

    // The same value again still writes and re-applies, but notifies nothing about the days.
    s.toggle("b");
    rig.notified.clear();
    s.setStaleDays(14);
    EXPECT_EQ(rig.notified["staleDays"], 0);
    // The toggle had cleared "b" by hand; setting the same number of days puts its tick back,
    // since 45 is still at least 14.
    EXPECT_EQ(selection(s), (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(rig.settings.writes.size(), 2u);

    // Unknown age counts as 0: selected only from a threshold of 0 down.
    s.setStaleDays(0);
    EXPECT_EQ(selection(s), (std::vector<bool>{false, true, true, true, true}));

    s.setProjectRoots({"/w/a"});
    // Like the days, an unchanged list is written a second time but announced only once.
    s.setProjectRoots({"/w/a"});
    EXPECT_EQ(rig.notified["projectRoots"], 1);
    EXPECT_EQ(std::count(rig.settings.writes.begin(), rig.settings.writes.end(), "cleanupRoots"),
              2);
    EXPECT_FALSE(s.scanning()); // settings never start a scan
}

TEST(CleanupScanner, ScanRunsOnceAndPublishesInOrder) {
    Rig rig;
    // This replaces the whole set; make() would add du again anyway. Docker is the one cleanup
    // tool present, so it is the only command item a scan can offer.
    rig.tools.executables = {"/usr/bin/du", "/usr/bin/docker"};
    rig.tools.outputFor["system df --format {{.Type}}\t{{.Reclaimable}}"] = "Images\t2GB\n";
    auto& s = rig.make();
    // One command run is enough to give lastResult a text, so the later check that it is empty
    // proves the scan cleared it.
    s.finishClean({{}, 0, 1, {}}); // leaves a message that a scan clears
    ASSERT_TRUE(s.lastResult());

    std::vector<std::string> order;
    for (auto [signal, name] : {std::pair{&CleanupScanner::itemsChanged, "items"},
                                {&CleanupScanner::scanningChanged, "scanning"},
                                {&CleanupScanner::scannedAtChanged, "scannedAt"}})
        QObject::connect(&s, signal, [&order, name = name] { order.push_back(name); });

    s.scan();
    EXPECT_TRUE(s.scanning());
    EXPECT_FALSE(s.lastResult());
    s.scan(); // while one runs: nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.scanning(); }, 10000));
    // The new items arrive before scanning turns off, so a listener that reacts to the end of a
    // scan already finds them in the list. The scan time is announced last.
    EXPECT_EQ(order, (std::vector<std::string>{"scanning", "items", "scanning", "scannedAt"}));
    EXPECT_TRUE(s.scannedAt());
    ASSERT_EQ(s.items().size(), 1u);
    EXPECT_EQ(s.items()[0].id, "docker");
    // The item list would look the same after two scans, so the "system df" calls are counted
    // instead. The size check comes first because a call may have fewer than two arguments.
    int dfRuns = 0;
    for (const auto& call : rig.tools.calls)
        dfRuns += call.arguments.size() > 1 && call.arguments[1] == "df";
    EXPECT_EQ(dfRuns, 1);
}

// One item succeeds, one fails and one is not selected, so a single clean shows what happens to
// each of them in the list.
TEST(CleanupScanner, CleanRemovesWhatWasCleanedAndReports) {
    Rig rig;
    auto& s = rig.make();
    const auto npm = rig.home.folder(".npm/_cacache");
    // 1536 MiB is exactly 1.5 GB in the message further down.
    auto cache = item("npm", Group::packages, 1536ull * 1024 * 1024, true);
    cache.kind = CleanupItem::Kind::trash({npm.string()});
    auto gone = item("yarn", Group::packages, 10, true);
    gone.title = "Yarn cache";
    // This folder is never created, which makes the clean of this item fail.
    gone.kind = CleanupItem::Kind::trash({(rig.home.home() / ".cache/yarn").string()});
    rig.publish({cache, gone, item("pip", Group::packages, 5, false)});

    s.clean();
    EXPECT_TRUE(s.cleaning());
    s.clean(); // while one runs: nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.cleaning(); }, 10000));
    EXPECT_EQ(rig.trash.moved, std::vector<fs::path>{npm});
    // Of the three items only npm leaves the list; pip was not ticked and stays too.
    ASSERT_EQ(s.items().size(), 2u);
    EXPECT_EQ(s.items()[0].id, "yarn"); // failed: still listed, still selected
    EXPECT_TRUE(s.items()[0].selected);
    EXPECT_EQ(s.lastResult(), "Moved 1.5 GB to the Trash. Empty the Trash to get the space back. "
                              "Couldn't clean: Yarn cache.");
    // One sample is asked for after the clean, and the second clean() call added none.
    EXPECT_EQ(rig.ticks, 1);

    // Nothing selected: nothing happens, and the message stays.
    s.setSelected(false, Group::packages);
    s.clean();
    EXPECT_FALSE(s.cleaning());
    EXPECT_TRUE(s.lastResult());
}

TEST(CleanupScanner, EmptyingTheTrashReportsToItsReceiver) {
    Rig rig;
    auto& s = rig.make();
    std::vector<std::optional<std::string>> answers;
    // The page is the receiver the callback is tied to: the answer is delivered only while this
    // object lives.
    QObject page;
    s.emptyTrash(&page, [&](std::optional<std::string> error) { answers.push_back(error); });
    EXPECT_TRUE(s.emptyingTrash());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.emptyingTrash(); }, 10000));
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(s.lastResult(), "Trash emptied.");

    rig.trash.emptyError = "Couldn't empty the Trash: Permission denied.";
    // Puts a known text in place of "Trash emptied.", so the check below can tell that a failed
    // emptying left it alone.
    s.finishClean({{}, 0, 1, {}});
    s.emptyTrash(&page, [&](std::optional<std::string> error) { answers.push_back(error); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.emptyingTrash(); }, 10000));
    EXPECT_EQ(answers.back(), rig.trash.emptyError);
    EXPECT_EQ(s.lastResult(), "Ran 1 cleanup command."); // a failure leaves the message

    // A receiver that is gone hears nothing.
    auto* gonePage = new QObject;
    s.emptyTrash(gonePage, [&](std::optional<std::string> error) { answers.push_back(error); });
    // The page goes before the event loop runs again, so the answer finds no receiver. The
    // emptying itself still finishes and its flag still drops.
    delete gonePage;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.emptyingTrash(); }, 10000));
    EXPECT_EQ(answers.size(), 2u);
    // All three attempts reached the trash, including the failed one and the one whose page was
    // gone, while only two answers were heard.
    EXPECT_EQ(rig.trash.emptied, 3);
}
