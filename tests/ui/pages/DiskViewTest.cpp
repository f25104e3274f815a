// The disk page's actions: which volumes offer "Eject" and the lookup, one lookup at a time
// with its result kept per volume, a lookup outliving its page, "Quit" reaching only the
// process the lookup found, and the lookup and "Quit" on a real file held open by a real
// process.

#include "ui/pages/resources/DiskView.h"

#include "fakes/FakeProcessSignals.h"
#include "fakes/FakeVolumeEjector.h"
#include "platform/LinuxProcessSignals.h"
#include "sampling/Proc.h"
#include "support/PageRig.h"
#include "support/Render.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MiddleElidedLabel.h"
#include "ui/kit/TextButton.h"

#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

const std::string stick = "/media/ana/KINGSTON";
// The ampersand is deliberate: Qt buttons and labels can take "&" as a mnemonic mark and swallow
// it, so the first test checks that the name view shows it unchanged.
const std::string photos = "/media/ana/Photos & Music";

// The order matters, since the tests pick blocks by index: 2 is the stick and 3 the photo disk.
// The last flag is the one that makes a volume ejectable; the root carries it too, so that its
// exclusion is tested separately from the flag.
Snapshot volumes() {
    Snapshot s = Snapshot::empty();
    s.disk.volumes = {{"Debian", "/", 500, 100, true, true},
                      {"home", "/home", 900, 300, true, false},
                      {"KINGSTON", stick, 29, 2, false, true},
                      {"Photos & Music", photos, 931, 80, false, true}};
    return s;
}

// A lookup the test answers: each call waits until the test lets it go, then answers what
// `answers` holds for the path at that moment.
struct HeldLookup {
    // Guards `answers`, which the test thread writes while a lookup may read it on a worker
    // thread.
    std::mutex mutex;
    std::map<std::string, HolderLookup> answers;
    // The gate starts open, so a test that doesn't care about timing gets its answer at once.
    // Closing it has to come before the lookup starts, or the lookup may slip through.
    std::atomic<bool> open{true};
    // Counted before the wait at the gate, so a test can tell that a lookup has begun while it is
    // still held.
    std::atomic<int> calls{0};

    std::function<HolderLookup(const std::string&)> function() {
        // The function keeps a pointer to this object, so a held lookup must be let go and
        // finished before the rig is destroyed.
        return [this](const std::string& path) {
            ++calls;
            while (!open)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The lock is taken after the gate, not around the wait; otherwise `answer` would
            // block for as long as a lookup is held. A path without an answer gets a default,
            // empty result from the map, which is how the photo disk comes to have no holders.
            std::lock_guard lock(mutex);
            return answers[path];
        };
    }
    void answer(const std::string& path, HolderLookup lookup) {
        std::lock_guard lock(mutex);
        answers[path] = std::move(lookup);
    }
};

struct DiskRig : PageRig {
    FakeVolumeEjector ejector;
    // The trailing underscore keeps the name clear of `signals`, which Qt defines as a macro
    // unless its keywords are turned off.
    FakeProcessSignals signals_;
    HeldLookup lookup;

    DiskRig() {
        fixed->setSnapshot(volumes());
        app.setSidebar(SidebarItem::disk);
    }
    // The caller owns the page. It points into this rig, so it has to be destroyed first; the
    // tests get that by declaring the page after the rig.
    DiskView* page() {
        return new DiskView(
            env(), {.lookup = lookup.function(), .ejector = &ejector, .processSignals = &signals_});
    }
};

bool settled(DiskView& page) {
    // `checking()` holds the path of the volume being looked up and tests false once no lookup
    // runs. The result is false if the lookup is still going when the spin times out.
    return spinUntil([&] { return !page.checking(); });
}

} // namespace

TEST(DiskView, OnlyEjectableVolumesOtherThanTheRootOfferEjectAndTheLookup) {
    DiskRig rig;
    std::unique_ptr<DiskView> page(rig.page());
    render(*page, {900, 900}, 1, Appearance::light);
    ASSERT_EQ(page->volumes().size(), 4u);
    EXPECT_FALSE(page->volumes()[0]->ejectRow()->isVisible()) << "the root, though ejectable";
    EXPECT_FALSE(page->volumes()[1]->ejectRow()->isVisible()) << "an internal data volume";
    EXPECT_TRUE(page->volumes()[2]->ejectRow()->isVisible());
    EXPECT_EQ(page->volumes()[2]->checkButton()->text(), "What's stopping it from ejecting?");
    EXPECT_EQ(page->volumes()[3]->nameView()->text(), "Photos & Music");

    page->volumes()[2]->ejectButton()->click();
    EXPECT_EQ(rig.ejector.asked, std::vector<std::string>{stick});
    // Calls the page directly, because the root's button is hidden. The refusal has to sit in
    // `ejectVolume` itself and not just in the row's visibility.
    page->ejectVolume(volumes().disk.volumes[0]);
    EXPECT_EQ(rig.ejector.asked.size(), 1u) << "the root is never ejected";
    EXPECT_EQ(page->volumes().size(), 4u) << "the volume stays until a sample drops it";
}

TEST(DiskView, OneLookupAtATimeEachVolumeKeepingItsLastResult) {
    DiskRig rig;
    rig.lookup.answer(stick,
                      {.holders = {{4411, "vlc", stick + "/film.mkv"}, {5120, "bash", stick}}});
    // Holds the lookup so that the "Checking" state can be examined; with the gate open it could
    // be over before the first expectation.
    rig.lookup.open = false;
    std::unique_ptr<DiskView> page(rig.page());
    render(*page, {900, 900}, 1, Appearance::light);
    VolumeBlock* a = page->volumes()[2];
    VolumeBlock* b = page->volumes()[3];

    a->checkButton()->click();
    EXPECT_EQ(page->checking(), stick);
    EXPECT_EQ(a->checkButton()->text(), "Checking\u2026");
    EXPECT_FALSE(a->checkButton()->isEnabled());
    EXPECT_EQ(b->checkButton()->text(), "What's stopping it from ejecting?");
    EXPECT_FALSE(b->checkButton()->isEnabled()) << "every link waits for the running lookup";
    // The disabled link can't be clicked, so the request goes straight to the page, which has to
    // drop it while the stick's lookup runs.
    page->checkHolders(photos);
    rig.lookup.open = true;
    ASSERT_TRUE(settled(*page));
    // Lets the background work run dry first, so that a wrongly started second lookup would
    // already be in the count below.
    rig.work.wait();
    EXPECT_EQ(rig.lookup.calls, 1) << "a second lookup never starts meanwhile";
    EXPECT_TRUE(b->checkButton()->isEnabled());
    EXPECT_EQ(a->checkButton()->text(), "What's stopping it from ejecting?");
    ASSERT_EQ(a->holderRows().size(), 2u);
    EXPECT_EQ(a->holderRows()[0]->commandView()->text(), "vlc");
    EXPECT_EQ(a->holderRows()[0]->fileView()->text(), QString::fromStdString(stick + "/film.mkv"));
    EXPECT_FALSE(a->nothingView()->isVisible());
    // `isVisibleTo` ignores whether the page itself is on screen, so this rules out a hint that is
    // merely hidden along with its page.
    EXPECT_FALSE(b->nothingView()->isVisibleTo(page.get())) << "not looked up yet";

    // Another volume: its own (empty) result, the first one's stays.
    page->checkHolders(photos);
    ASSERT_TRUE(settled(*page));
    EXPECT_TRUE(b->nothingView()->isVisible());
    EXPECT_EQ(b->nothingView()->text(), "Nothing has files open on this disk.");
    EXPECT_EQ(a->holderRows().size(), 2u);

    // The same volume again: the new list replaces the old one.
    rig.lookup.answer(stick, {.holders = {{6000, "rsync", stick + "/backup"}}});
    page->checkHolders(stick);
    ASSERT_TRUE(settled(*page));
    ASSERT_EQ(a->holderRows().size(), 1u);
    EXPECT_EQ(a->holderRows()[0]->commandView()->text(), "rsync");
    // One entry per volume looked up, an empty result included: the stick and the photo disk.
    EXPECT_EQ(page->blockers().size(), 2u);

    // A volume that a sample no longer lists takes its block along; the page keeps its
    // result and shows it again when the volume comes back.
    QPointer<VolumeBlock> gone = a;
    Snapshot s = volumes();
    // Index 2 is the stick, so the photo disk moves up into its place until the full list returns.
    s.disk.volumes.erase(s.disk.volumes.begin() + 2);
    rig.monitor().setSnapshot(s);
    // The QPointer clears when its object is destroyed, so this shows that the block is deleted
    // within the snapshot update and not at some later turn of the event loop. From here on `a`
    // dangles and must not be used.
    EXPECT_TRUE(gone.isNull());
    rig.monitor().setSnapshot(volumes());
    ASSERT_EQ(page->volumes()[2]->holderRows().size(), 1u);
    EXPECT_EQ(page->volumes()[2]->holderRows()[0]->commandView()->text(), "rsync");
}

TEST(DiskView, ALookupOutlivingItsPageIsDropped) {
    DiskRig rig;
    rig.lookup.answer(stick, {.holders = {{4411, "vlc", stick + "/film.mkv"}}});
    rig.lookup.open = false;
    auto* page = rig.page();
    page->checkHolders(stick);
    // The page may go only once the worker is inside the lookup; deleted earlier, it would not
    // leave a running lookup behind.
    ASSERT_TRUE(spinUntil([&] { return rig.lookup.calls == 1; }));
    delete page; // the user went to another page
    rig.lookup.open = true;
    rig.work.wait();
    QApplication::processEvents(); // the result arrives and finds nobody
    // Nothing is left to compare. The test passes by getting here without touching the deleted
    // page.
    SUCCEED();
}

TEST(DiskView, QuitReachesOnlyTheProcessTheLookupFound) {
    DiskRig rig;
    // A pid alone doesn't identify a process, because the system reuses pids. The page pairs it
    // with the start time seen by the lookup, and these are the times the cases below agree or
    // disagree on.
    const Time vlcStart = Time(std::chrono::seconds(1'700'000'000));
    const Time bashStart = Time(std::chrono::seconds(1'700'000'100));
    rig.signals_.running = {{4411, vlcStart},
                            {5120, bashStart + std::chrono::seconds(60)},
                            {rig.signals_.self, vlcStart},
                            {77, vlcStart}};
    // `started` has no entry for 77, so that row can't be matched to a running process even though
    // a process 77 exists.
    rig.lookup.answer(
        stick, {.holders = {{4411, "vlc", stick + "/film.mkv"},
                            {5120, "bash", stick},
                            {rig.signals_.self, "vellicor", stick + "/log"},
                            {77, "ended", stick + "/x"}},
                .started = {{4411, vlcStart}, {5120, bashStart}, {rig.signals_.self, vlcStart}}});
    std::unique_ptr<DiskView> page(rig.page());
    render(*page, {900, 900}, 1, Appearance::light);
    page->checkHolders(stick);
    ASSERT_TRUE(settled(*page));
    VolumeBlock* a = page->volumes()[2];
    ASSERT_EQ(a->holderRows().size(), 4u);
    // Every row is clicked, the refused ones included, so the one signal recorded below shows that
    // the other three were held back.
    for (HolderRow* row : a->holderRows())
        row->quitButton()->click();
    // 5120 was restarted since the lookup, 900 is the app itself, 77 had no start time.
    EXPECT_EQ(rig.signals_.sent, (std::vector<std::pair<std::int32_t, int>>{{4411, SIGTERM}}));
    EXPECT_EQ(a->holderRows().size(), 4u) << "the list waits for the next lookup";
}

TEST(DiskView, ALongPathIsShortenedInItsMiddleAndQuitStaysInView) {
    DiskRig rig;
    // Over 300 characters, far more than a row of a 700 wide page can show, so the path has to be
    // shortened.
    const std::string file = stick + "/" + std::string(300, 'x') + "/end.mkv";
    rig.lookup.answer(stick, {.holders = {{4411, "vlc", file}}});
    std::unique_ptr<DiskView> page(rig.page());
    page->checkHolders(stick);
    ASSERT_TRUE(settled(*page));
    render(*page, {700, 900}, 1, Appearance::light);
    VolumeBlock* a = page->volumes()[2];
    ASSERT_EQ(a->holderRows().size(), 1u);
    HolderRow* row = a->holderRows()[0];
    EXPECT_LE(row->quitButton()->geometry().right(), row->width());
    // Staying inside the row is not enough: a layout could also make room by squeezing the button
    // below the width its text needs.
    EXPECT_GE(row->quitButton()->width(), row->quitButton()->sizeHint().width());
    const QString shown = row->fileView()->shownText();
    EXPECT_TRUE(shown.startsWith("/media/ana/KINGSTON/")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("end.mkv")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

TEST(DiskView, LooksUpAndQuitsARealProcessHoldingAFileOpen) {
    if (::access("/usr/bin/lsof", X_OK) != 0) GTEST_SKIP() << "needs lsof";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Resolves symbolic links, because the path is compared as text with the one the lookup
    // reports for the open file.
    const std::string held =
        std::filesystem::canonical(folder.path().toStdString()).string() + "/held.txt";
    // The mount point of the folder: the highest folder above it on the same device.
    std::filesystem::path mount = std::filesystem::path(held).parent_path();
    struct stat here {};
    ASSERT_EQ(::stat(mount.c_str(), &here), 0);
    // Climbs while the parent is on the same device. With /tmp as a file system of its own, /tmp/x
    // moves up to /tmp and stops there, since / has another device number. Without one the climb
    // ends at the root. A parent that can't be read ends it as well.
    while (mount.has_parent_path() && mount != mount.root_path()) {
        struct stat up {};
        if (::stat(mount.parent_path().c_str(), &up) != 0 || up.st_dev != here.st_dev) break;
        mount = mount.parent_path();
    }

    QProcess sleeper;
    // Redirecting the output makes the child itself keep the file open for as long as it runs,
    // with no shell in between that would hold it under another pid.
    sleeper.setStandardOutputFile(QString::fromStdString(held));
    sleeper.start("/bin/sleep", {"30"});
    ASSERT_TRUE(sleeper.waitForStarted());
    // The pid is valid only after the process has started, hence the wait before it.
    const auto pid = static_cast<std::int32_t>(sleeper.processId());

    PageRig rig;
    Snapshot s = Snapshot::empty();
    s.disk.volumes = {{"temp", mount.string(), 1, 1, false, true}};
    rig.monitor().setSnapshot(s);
    FakeVolumeEjector ejector;
    LinuxProcessSignals machineSignals;
    DiskView page(rig.env(), {.lookup = [](const std::string& path) { return lookUpHolders(path); },
                              .ejector = &ejector,
                              .processSignals = &machineSignals});
    page.checkHolders(mount.string());
    // A generous limit, as a real lookup over a whole mount point can take far longer than the
    // fake one.
    ASSERT_TRUE(spinUntil([&] { return !page.checking(); }, 20000));
    const auto& found = page.blockers().at(mount.string());
    // Matches pid and file together, because unrelated processes may well have files open on the
    // same mount.
    auto holder = std::find_if(found.begin(), found.end(), [&](const OpenFileHolder& h) {
        return h.pid == pid && h.file == held;
    });
    ASSERT_NE(holder, found.end()) << found.size() << " holders, none is the sleeper";
    EXPECT_EQ(holder->command, "sleep");
    // A pid of 0 or below would make kill() address a process group or every process it may
    // signal, so no such entry may get into the list.
    EXPECT_TRUE(std::none_of(found.begin(), found.end(),
                             [](const OpenFileHolder& h) { return h.pid <= 0; }));

    page.quitHolder(mount.string(), *holder);
    EXPECT_TRUE(sleeper.waitForFinished(5000));
    // Qt reports an end by signal as CrashExit; a sleep that ran its full 30 seconds would give
    // NormalExit.
    EXPECT_EQ(sleeper.exitStatus(), QProcess::CrashExit) << "ended by the signal";
}
