// The developer page as a user meets it: ports grouped by project in code-point order, the
// rows' texts, links and buttons, "Stop" reaching only the process the list showed, and the
// Docker and Homebrew panels through every state with tools that answer from fixed text.

#include "model/SharedFolder.h"
#include "support/Render.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MiddleElidedLabel.h"
#include "ui/kit/Pill.h"
#include "ui/kit/TextButton.h"
#include "ui/tools/DevToolsRig.h"
#include "ui/tools/developer/ContainerRow.h"
#include "ui/tools/developer/PackageGrid.h"
#include "ui/tools/developer/PortGroup.h"
#include "ui/tools/developer/PortGroups.h"
#include "ui/tools/developer/PortRow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// Drives the developer page through fixed port lists, a fake signal table and tools that answer
// from fixed text. Port tests set the monitor's list, then read groups and rows or click them.
// Docker and Homebrew loads run on the rig's pool and come back through the event loop, so the
// tests spin until the result is there before they read rows. Where the order in which runs end
// matters, a launcher that blocks each run until it is answered replaces the fixed one. Objects
// the page or the pool uses have to outlive them, which sets the order of declarations.
std::string home() {
    return userHomeFolder().string();
}

// Builds a listed port from the fields that vary between tests. Idle keeps its default, so tests
// that need an idle port or another command change the entry afterwards.
ListeningPort port(std::int32_t pid, std::int64_t number, std::optional<std::string> project,
                   std::optional<std::string> directory = std::nullopt) {
    return {.pid = pid,
            .port = number,
            .address = "all interfaces",
            .command = "node",
            .directory = std::move(directory),
            .project = std::move(project)};
}

// Keeps the order in which the groups iterate, since that order is what the test compares.
std::vector<std::string> keysOf(const PortGroups& groups) {
    std::vector<std::string> keys;
    for (const auto& [key, _] : groups)
        keys.push_back(key);
    return keys;
}

std::vector<std::int64_t> portNumbers(const std::vector<ListeningPort>& ports) {
    std::vector<std::int64_t> numbers;
    for (const auto& p : ports)
        numbers.push_back(p.port);
    return numbers;
}

// Catches the addresses handed to the desktop to open.
class OpenedURLs : public QObject {
    Q_OBJECT
public:
    // The desktop service finds the slot by its name at run time, so "open" has to stay a slot
    // that takes a URL, and the class needs its meta-object. Only "http" addresses are caught.
    OpenedURLs() { QDesktopServices::setUrlHandler("http", this, "open"); }
    // The handler is registered for the whole process, so it has to be taken back before this
    // object is gone; later links would otherwise go to a dead receiver.
    ~OpenedURLs() override { QDesktopServices::unsetUrlHandler("http"); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

// ---- grouping ----

TEST(PortsByProject, GroupsByProjectAndOrdersKeysByCodePoint) {
    // The Monitor's order: projects by name, ports without a project last.
    const std::vector<ListeningPort> ports = {
        port(1, 8080, "Alpha"),   port(2, 3000, "Other"),    port(3, 3001, "Other"),
        port(4, 5000, "Zeta"),    port(5, 4000, "alpha"),    port(6, 4001, "api"),
        port(7, 9000, "Ölkarte"), port(8, 22, std::nullopt), port(9, 80, std::nullopt),
    };
    // "Zeta" comes before "alpha" because Z is 0x5A and a is 0x61, and "alpha" before "api"
    // because l comes before p. "Ölkarte" goes last, as its first letter lies above the ASCII
    // range.
    const PortGroups groups = portsByProject(ports);
    // Upper case before lower case, "Other" among the names, non-ASCII after ASCII.
    EXPECT_EQ(keysOf(groups),
              (std::vector<std::string>{"Alpha", "Other", "Zeta", "alpha", "api", "Ölkarte"}));
    // A project named "Other" and ports without a project share one group, in list order.
    EXPECT_EQ(portNumbers(groups.at("Other")), (std::vector<std::int64_t>{3000, 3001, 22, 80}));
    EXPECT_TRUE(portsByProject({}).empty());
}

// ---- the ports panel ----

TEST(PortsPanel, ShowsOnlyTheEmptyTextWithoutPorts) {
    DevToolsRig tools;
    auto page = shownPage(tools.developer());
    EXPECT_TRUE(showing(page->portsEmptyText()));
    EXPECT_EQ(page->portsEmptyText()->text(), "Nothing of yours is listening on a port.");
    EXPECT_TRUE(page->portGroups().empty());
}

TEST(PortsPanel, ShowsGroupsHeadersAndRowsAsListed) {
    DevToolsRig tools;
    tools.monitor().setPorts({
        port(10, 5173, "Zeta", home() + "/Work/Zeta"),
        port(11, 65535, "Zeta", "/srv/elsewhere"),
        port(12, 3000, "api", std::nullopt),
        port(13, 3001, "api", home() + "/Work/api"),
    });
    // Reads the list back, changes the two fields the helper does not take, and sets it again.
    // This happens before the page exists, so the page sees only the final list.
    tools.monitor().setPorts([&] {
        auto ports = tools.monitor().ports();
        ports[1].idle = true;
        ports[1].command = "R&D server";
        return ports;
    }());
    auto page = shownPage(tools.developer());

    EXPECT_FALSE(showing(page->portsEmptyText()));
    const auto& groups = page->portGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->title()->text(), "Zeta");
    EXPECT_EQ(groups[1]->title()->text(), "api");
    // The folder of the first port only, with the home folder as "~".
    EXPECT_TRUE(showing(groups[0]->folder()));
    EXPECT_EQ(groups[0]->folder()->text(), "~/Work/Zeta");
    // A first port without a folder shows none, even when a later one has one.
    EXPECT_FALSE(showing(groups[1]->folder()));

    const auto& rows = groups[0]->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->link()->text(), ":5173");
    EXPECT_EQ(rows[1]->link()->text(), ":65535");
    EXPECT_EQ(rows[1]->command()->text(), "R&D server");
    EXPECT_EQ(rows[1]->process()->text(), "pid 11");
    EXPECT_EQ(rows[1]->address()->text(), "all interfaces");
    // Only the idle port carries the pill.
    EXPECT_FALSE(showing(rows[0]->idleMark()));
    EXPECT_TRUE(showing(rows[1]->idleMark()));
    // The pill must not make its row taller than the one without it.
    EXPECT_EQ(rows[0]->geometry().height(), rows[1]->geometry().height());
    // Both columns have a fixed width, so ":5173" and ":65535" leave the texts after them lined
    // up.
    EXPECT_EQ(rows[0]->link()->width(), PortRow::linkWidth);
    EXPECT_EQ(rows[0]->command()->width(), PortRow::commandWidth);
}

TEST(PortsPanel, UpdatesRowsInPlaceWhenANewListComes) {
    DevToolsRig tools;
    tools.monitor().setPorts({port(10, 3000, "web"), port(11, 4000, "web")});
    auto page = shownPage(tools.developer());
    // The group and the row are kept as pointers, so that the test can tell an update in place
    // from a rebuilt widget with the same text.
    PortGroup* group = page->portGroups().at(0);
    PortRow* second = group->rows().at(1);

    auto ports = tools.monitor().ports();
    ports[1].idle = true;
    // "db" sorts before "web", so the kept group moves from position 0 to 1 while its rows keep
    // their places.
    ports.insert(ports.begin(), port(9, 2000, "db"));
    tools.monitor().setPorts(ports);
    QApplication::processEvents();

    ASSERT_EQ(page->portGroups().size(), 2u);
    EXPECT_EQ(page->portGroups()[1], group);
    EXPECT_EQ(group->rows().at(1), second);
    EXPECT_TRUE(showing(second->idleMark()));

    // The empty list removes the groups, so the pointers kept above are not used from here on.
    tools.monitor().setPorts({});
    QApplication::processEvents();
    EXPECT_TRUE(page->portGroups().empty());
    EXPECT_TRUE(showing(page->portsEmptyText()));
}

TEST(PortsPanel, LinkOpensThePortOnTheLoopbackHost) {
    EXPECT_EQ(portURL(65535).toString(), "http://localhost:65535");
    DevToolsRig tools;
    // The port listens on all interfaces, yet the link has to name a host a browser can open,
    // which is localhost. The number is written without a group separator.
    tools.monitor().setPorts({port(10, 65535, std::nullopt)});
    auto page = shownPage(tools.developer());
    // Takes over the "http" scheme just before the click, so the address lands in the list instead
    // of starting a browser. As the last local it is destroyed first and gives the scheme back.
    OpenedURLs opened;
    page->portGroups().at(0)->rows().at(0)->link()->click();
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl("http://localhost:65535")});
}

TEST(PortsPanel, InspectSetsTheProcessAndBringsTheWindowForward) {
    DevToolsRig tools;
    tools.monitor().setPorts({port(812, 3000, "web")});
    int broughtForward = 0;
    tools.rig.app.setOpenMainWindow([&] { ++broughtForward; });
    auto page = shownPage(tools.developer());
    // Set up after the page is built, so only changes from the clicks are counted.
    QSignalSpy changes(&tools.rig.app, &AppState::inspectingChanged);

    page->portGroups().at(0)->rows().at(0)->inspectButton()->click();
    EXPECT_EQ(tools.rig.app.inspecting(), 812);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(broughtForward, 1);
    // The same process again: no change to observe, but the window comes forward again.
    page->inspect(812);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(broughtForward, 2);
}

TEST(PortsPanel, StopSignalsOnlyTheProcessTheListShowed) {
    DevToolsRig tools;
    const Time started = at(1'700'000'000);
    Snapshot sample = Snapshot::empty();
    // Only 812 and 900 have a known start time at first. Port 3003 belongs to 1234, which no
    // sample shows yet.
    sample.processes = {{.pid = 812, .started = started}, {.pid = 900, .started = started}};
    tools.monitor().setSnapshot(sample);
    tools.monitor().setPorts({port(812, 3000, "web"), port(900, 3001, "web"), port(0, 3002, "web"),
                              port(1234, 3003, "web")});
    // 900 and 1234 are entered as running too, so a missing table entry cannot be the reason why
    // they get no signal.
    tools.processSignals.running = {{812, started}, {900, started}, {1234, started}};
    auto page = shownPage(tools.developer());
    const auto& rows = page->portGroups().at(0)->rows();

    rows[0]->stopButton()->click();
    EXPECT_EQ(tools.processSignals.sent,
              (std::vector<std::pair<std::int32_t, int>>{{812, SIGTERM}}));

    // The app's own id, id 0, and a process no sample has shown yet get nothing.
    tools.processSignals.sent.clear();
    // This process is in the sample and the table with matching times, so only the check for the
    // app's own id holds the signal back.
    rows[1]->stopButton()->click(); // 900 is this app in the fake
    rows[2]->stopButton()->click();
    rows[3]->stopButton()->click();
    EXPECT_TRUE(tools.processSignals.sent.empty());

    // Once a sample shows the new process, its time is known.
    sample.processes.push_back({.pid = 1234, .started = started});
    // The port list itself is not set again: the sample alone gives the existing row what it
    // needs, and the same button then works.
    tools.monitor().setSnapshot(sample);
    rows[3]->stopButton()->click();
    EXPECT_EQ(tools.processSignals.sent,
              (std::vector<std::pair<std::int32_t, int>>{{1234, SIGTERM}}));

    // The id now belongs to a process that started later: it is left alone, also after a
    // sample that shows the newcomer under the listed id.
    tools.processSignals.sent.clear();
    // The sample and the table now agree that 812 started 30 seconds later. Comparing just those
    // two would find a match and stop the newcomer, so the page has to go by the start time it
    // knew when the port was listed.
    const Time later = started + std::chrono::seconds(30);
    tools.processSignals.running[812] = later;
    sample.processes[0].started = later;
    tools.monitor().setSnapshot(sample);
    rows[0]->stopButton()->click();
    EXPECT_TRUE(tools.processSignals.sent.empty());
}

// ---- Docker ----

TEST(DockerPanel, ShowsEachStateOfTheTool) {
    // One row for each state: how the tool is set up, whether a load is run, and then which of the
    // five parts should show. Exactly one of missing text, load button, empty text and rows is
    // expected in each case.
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*setUp)(DevToolsRig&);
        bool load;
        bool missing, button, empty, rows, refresh;
    };
    const Case cases[] = {
        {"not installed", [](DevToolsRig&) {}, false, true, false, false, false, false},
        {"not loaded", [](DevToolsRig& t) { t.dockerRunning(); }, false, false, true, false, false,
         false},
        {"no daemon", [](DevToolsRig& t) { t.dockerStopped(); }, true, false, false, true, false,
         true},
        {"running", [](DevToolsRig& t) { t.dockerRunning(); }, true, false, false, false, true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DevToolsRig tools;
        c.setUp(tools);
        auto page = shownPage(tools.developer());
        if (c.load) {
            page->loadDocker();
            // A run that prints nothing also ends with a value, an empty list. That is why the
            // case without a daemon gets past this wait and shows the empty text instead of the
            // load button.
            ASSERT_TRUE(spinUntil([&] { return page->docker().has_value(); }));
        }
        EXPECT_EQ(showing(page->dockerMissingText()), c.missing);
        EXPECT_EQ(showing(page->dockerLoadButton()), c.button);
        EXPECT_EQ(showing(page->dockerEmptyText()), c.empty);
        // The emptiness check comes first because there may be no first row to ask.
        EXPECT_EQ(!page->containerRows().empty() && showing(page->containerRows()[0]), c.rows);
        EXPECT_EQ(showing(page->dockerRefreshButton()), c.refresh);
    }
}

TEST(DockerPanel, LoadsOnTheButtonAndShowsTheContainersAsPrinted) {
    DevToolsRig tools;
    tools.dockerRunning();
    auto page = shownPage(tools.developer());
    EXPECT_EQ(page->dockerLoadButton()->text(), "Show container stats");
    EXPECT_TRUE(page->dockerLoadButton()->isEnabled());

    page->dockerLoadButton()->click();
    // The result can only arrive through the event loop, and no events are processed between the
    // click and these checks, so the loading state is certain to be seen.
    EXPECT_TRUE(page->dockerLoading());
    EXPECT_EQ(page->dockerLoadButton()->text(), "Loading\u2026");
    EXPECT_FALSE(page->dockerLoadButton()->isEnabled());

    ASSERT_TRUE(spinUntil([&] { return page->docker().has_value(); }));
    EXPECT_FALSE(page->dockerLoading());
    const auto& rows = page->containerRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->name()->text(), "shop-postgres-1");
    EXPECT_EQ(rows[0]->cpu()->text(), "CPU 0.42%");
    EXPECT_EQ(rows[0]->memory()->text(), "38.5MiB / 7.66GiB");
    EXPECT_EQ(rows[0]->net()->text(), "net 1.2kB / 848B");
    EXPECT_EQ(rows[1]->name()->text(), "shop-redis-1");
    EXPECT_EQ(page->dockerEmptyText()->text(), "No containers running (or Docker isn't started).");
}

TEST(DockerPanel, StopRunsDockerStopThenReloads) {
    DevToolsRig tools;
    tools.dockerRunning();
    auto page = shownPage(tools.developer());
    page->loadDocker();
    ASSERT_TRUE(spinUntil([&] { return page->docker().has_value(); }));
    // Forgets the stats run of the first load, so that the two calls counted below are the stop
    // and the reload.
    tools.tools.calls.clear();

    page->containerRows().at(1)->stopButton()->click();
    // Both conditions are needed: the second call is recorded when the reload runs, but its result
    // reaches the page later.
    ASSERT_TRUE(spinUntil([&] { return tools.tools.calls.size() == 2 && !page->dockerLoading(); }));
    const auto& stop = tools.tools.calls[0];
    EXPECT_EQ(stop.path, dockerPath);
    EXPECT_EQ(stop.arguments, (std::vector<std::string>{"stop", "9b8e77c0a1f2"}));
    EXPECT_EQ(stop.timeout, std::chrono::seconds(30));
    // The format template contains a space and has to stay one argument, although the rig's
    // answers are keyed by the arguments joined with spaces.
    EXPECT_EQ(tools.tools.calls[1].arguments,
              (std::vector<std::string>{"stats", "--no-stream", "--format", "{{json .}}"}));
}

TEST(DockerPanel, AContainerWithoutAnIdCannotBeStopped) {
    DevToolsRig tools;
    tools.dockerRunning();
    tools.tools.outputFor[dockerStats] = R"({"Name":"ghost","CPUPerc":"0.00%"})"
                                         "\n";
    auto page = shownPage(tools.developer());
    page->loadDocker();
    ASSERT_TRUE(spinUntil([&] { return page->docker().has_value(); }));
    ContainerRow* row = page->containerRows().at(0);
    // The button is disabled, so the test then calls the page directly to show that the page
    // refuses as well.
    EXPECT_FALSE(row->stopButton()->isEnabled());
    tools.tools.calls.clear();
    page->stopContainer(row->container());
    // To show that nothing runs, every chance to run is used up first: time for queued events,
    // then the pool's work, then what that work may have handed back.
    QTest::qWait(50);
    tools.pool.wait();
    QApplication::processEvents();
    EXPECT_TRUE(tools.tools.calls.empty());
}

namespace {

// Answers `docker stats` only when the test says so, with the text the test gives each run,
// so that loads can be made to end in any order.
class HeldDocker final : public ToolLauncher {
public:
    bool isExecutable(const std::string& path) const override { return path == dockerPath; }
    // Blocks the worker until the test answers. The arguments are ignored: runs are told apart by
    // a ticket, counted from 0 in the order they start.
    std::optional<std::string> run(const std::string&, const std::vector<std::string>&,
                                   const std::vector<std::string>&,
                                   std::chrono::nanoseconds) const override {
        std::unique_lock lock(mutex_);
        const int ticket = started_++;
        changed_.notify_all();
        // Waiting gives up the lock, so other runs can start and the test can store answers
        // meanwhile. The condition looks into the stored answers, so one given before the run got
        // here is not missed.
        changed_.wait(lock, [&] { return answers_.contains(ticket); });
        return answers_.at(ticket);
    }
    std::optional<ToolExit> runToExit(const std::string&, const std::vector<std::string>&,
                                      const std::vector<std::string>&,
                                      std::chrono::nanoseconds) const override {
        return std::nullopt;
    }

    // Waits until this many runs have started in total, earlier ones included. It gives up after
    // three seconds and returns false, so a load that never starts fails the test instead of
    // hanging it.
    bool waitStarted(int runs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(3), [&] { return started_ >= runs; });
    }
    void answer(int ticket, std::optional<std::string> output) {
        std::lock_guard lock(mutex_);
        answers_[ticket] = std::move(output);
        changed_.notify_all();
    }
    // Lets every run that is still held end with nothing.
    void releaseAll() {
        std::lock_guard lock(mutex_);
        // Answers are laid down for tickets 0 to 63, started or not, so a run that begins after
        // the release does not block either. Answers already given are kept.
        for (int i = 0; i < 64; ++i)
            answers_.try_emplace(i, std::nullopt);
        changed_.notify_all();
    }

private:
    // The launcher's run method is const but has to lock, count and wait, so these members are
    // mutable.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int started_ = 0;
    std::map<int, std::optional<std::string>> answers_;
};

// Builds one line of stats output: "a1" and "first" give {"ID":"a1","Name":"first"} and a line
// break. The values are not escaped, so they must contain no quotes or backslashes.
std::string statsLine(const std::string& id, const std::string& name) {
    return R"({"ID":")" + id + R"(","Name":")" + name + R"("})" + "\n";
}

} // namespace

TEST(DockerPanel, ReloadsKeepTheListOnScreenAndTheLastToEndWins) {
    HeldDocker held;
    DevToolsRig tools;
    // Declared after the rig so that it is destroyed before it. The rig's destructor waits for the
    // pool, and a run still held when an assertion ends the test early would make that wait
    // endless. The launcher comes first of all, as the workers use it until the pool is done.
    struct Release {
        HeldDocker& held;
        ~Release() { held.releaseAll(); }
    } release{held};
    tools.rig.app.setSidebar(SidebarItem::developer);
    // Built by hand because the rig's own helper would pass the launcher with fixed answers. The
    // page is never shown, so visibility is asked relative to the page itself.
    DeveloperView page(
        tools.rig.env(),
        {.tools = &held, .processSignals = &tools.processSignals, .pool = &tools.pool});

    page.loadDocker();
    ASSERT_TRUE(held.waitStarted(1));
    held.answer(0, statsLine("a1", "first"));
    ASSERT_TRUE(spinUntil([&] { return page.docker().has_value(); }));

    // Two refreshes at once: the old rows and "Refresh" stay while they run.
    page.dockerRefreshButton()->click();
    page.dockerRefreshButton()->click();
    // The count includes the first load, so 3 means that both refreshes are held at the same time.
    // That takes two workers; with one, the second run would wait behind the first and this would
    // time out.
    ASSERT_TRUE(held.waitStarted(3));
    EXPECT_TRUE(page.dockerLoading());
    EXPECT_EQ(page.dockerRefreshButton()->text(), "Refresh");
    EXPECT_TRUE(page.dockerRefreshButton()->isEnabled());
    EXPECT_TRUE(page.dockerRefreshButton()->isVisibleTo(&page));
    EXPECT_FALSE(page.dockerLoadButton()->isVisibleTo(&page));
    ASSERT_EQ(page.containerRows().size(), 1u);
    EXPECT_EQ(page.containerRows()[0]->name()->text(), "first");

    // The second run ends first, the first one last: the last to end stays.
    held.answer(2, statsLine("c3", "third"));
    // Reading the first entry is possible at every turn because the old list stays until a new one
    // replaces it.
    ASSERT_TRUE(spinUntil([&] { return page.docker()->at(0).name == "third"; }));
    // Tickets follow the order in which runs started, so 1 began before 2 but ends after it. The
    // page takes each result as it comes and does not compare ages, so "second" replaces "third".
    held.answer(1, statsLine("b2", "second"));
    ASSERT_TRUE(spinUntil([&] { return page.docker()->at(0).name == "second"; }));
    EXPECT_FALSE(page.dockerLoading());
}

TEST(DockerPanel, APageThatIsGoneDropsItsResult) {
    HeldDocker held;
    DevToolsRig tools;
    struct Release {
        HeldDocker& held;
        ~Release() { held.releaseAll(); }
    } release{held};
    tools.rig.app.setSidebar(SidebarItem::developer);
    auto* page = new DeveloperView(
        tools.rig.env(),
        {.tools = &held, .processSignals = &tools.processSignals, .pool = &tools.pool});
    page->loadDocker();
    ASSERT_TRUE(held.waitStarted(1));
    // The page goes while its run is still held, so the result is certain to come after the page
    // is gone.
    delete page;
    held.answer(0, statsLine("a1", "late"));
    // Once the pool is idle, anything the worker could post has been posted, and the event calls
    // below would deliver it. There is no expectation to check: the test passes when nothing
    // touches the deleted page.
    tools.pool.wait();
    // The hand-back, had it been posted, would run here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// ---- Homebrew ----

TEST(BrewPanel, ShowsEachStateOfTheTool) {
    {
        // This rig has no executables set, which is what "not installed" means to the page. The
        // inner block ends both page and rig before the installed case begins.
        DevToolsRig tools;
        auto page = shownPage(tools.developer());
        EXPECT_TRUE(showing(page->brewMissingText()));
        EXPECT_EQ(page->brewMissingText()->text(), "Homebrew isn't installed.");
        EXPECT_FALSE(showing(page->brewLoadButton()));
        EXPECT_FALSE(showing(page->brewSummaryRow()));
    }
    DevToolsRig tools;
    tools.brewInstalled();
    auto page = shownPage(tools.developer());
    EXPECT_FALSE(showing(page->brewMissingText()));
    EXPECT_EQ(page->brewLoadButton()->text(), "Show installed packages");
    EXPECT_FALSE(showing(page->brewSummaryRow()));

    page->brewLoadButton()->click();
    EXPECT_EQ(page->brewLoadButton()->text(), "Checking packages\u2026");
    EXPECT_FALSE(page->brewLoadButton()->isEnabled());

    ASSERT_TRUE(spinUntil([&] { return page->brew().has_value(); }));
    EXPECT_FALSE(showing(page->brewLoadButton()));
    EXPECT_TRUE(showing(page->brewSummaryRow()));
    // Three formulae and one cask make four. The two outdated ones, node and visual-studio-code,
    // are one of each kind.
    EXPECT_EQ(page->brewSummaryText()->text(), "4 packages \u00b7 2 outdated");
    EXPECT_TRUE(showing(page->copyUpgradeButton()));
    const auto& shownPackages = page->packageGrid()->packages();
    ASSERT_EQ(shownPackages.size(), 4u);
    // Formulae first, then casks, each as listed.
    EXPECT_EQ(shownPackages[0].name, "git");
    EXPECT_EQ(shownPackages[3].name, "visual-studio-code");
    EXPECT_TRUE(shownPackages[3].isCask);

    // "Only outdated" narrows the grid and keeps the summary.
    page->onlyOutdatedSwitch()->click();
    EXPECT_TRUE(page->onlyOutdated());
    // The list is fetched from the grid again after the switch, so the reference taken before it
    // is not relied on.
    ASSERT_EQ(page->packageGrid()->packages().size(), 2u);
    EXPECT_EQ(page->packageGrid()->packages()[0].name, "node");
    EXPECT_EQ(page->brewSummaryText()->text(), "4 packages \u00b7 2 outdated");
    page->onlyOutdatedSwitch()->click();
    EXPECT_EQ(page->packageGrid()->packages().size(), 4u);
}

TEST(BrewPanel, WithNothingOutdatedThereIsNoCopyButtonAndTheFilterEmptiesTheGrid) {
    DevToolsRig tools;
    tools.brewInstalled();
    tools.tools.outputFor["outdated --verbose"] = "";
    tools.tools.outputFor["list --formula --versions"] = "git 2.44.0\n";
    // A step without output does not stop the load: the result still arrives, with the formula
    // alone.
    tools.tools.outputFor["list --cask --versions"] = std::nullopt; // a failed step
    auto page = shownPage(tools.developer());
    page->loadBrew();
    ASSERT_TRUE(spinUntil([&] { return page->brew().has_value(); }));
    // One package still takes the plural word.
    EXPECT_EQ(page->brewSummaryText()->text(), "1 package \u00b7 0 outdated");
    EXPECT_FALSE(showing(page->copyUpgradeButton()));
    // Set on the page and not through the switch, which has to follow, as the last check shows.
    page->setOnlyOutdated(true);
    EXPECT_TRUE(page->packageGrid()->packages().empty());
    EXPECT_TRUE(page->onlyOutdatedSwitch()->isChecked());
}

TEST(BrewPanel, CopyPutsExactlyTheUpgradeCommandOnTheClipboard) {
    DevToolsRig tools;
    tools.brewInstalled();
    auto page = shownPage(tools.developer());
    page->loadBrew();
    ASSERT_TRUE(spinUntil([&] { return page->brew().has_value(); }));
    // Other text goes on the clipboard first, so an earlier "brew upgrade" cannot make the test
    // pass. The exact comparison also rules out a line break at the end, which a terminal could
    // take as Enter.
    QGuiApplication::clipboard()->setText("something else\n");
    page->copyUpgradeButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "brew upgrade");
}

TEST(PackageGrid, FitsColumnsOfAtLeast260PointsAndMarksNewerVersions) {
    // Columns have a gap of 10 between them: two need 260 + 10 + 260 = 530, so 529 still gives
    // one, and three need 780 + 20 = 800. A width below 260 still gets one column.
    const std::pair<int, int> widths[] = {{100, 1}, {260, 1}, {529, 1}, {530, 2}, {800, 3}};
    for (const auto& [width, columns] : widths)
        EXPECT_EQ(PackageGrid::columns(width), columns) << width;

    // The arrow text is a third entry only when a newer version is known; otherwise the list has
    // just the name and the version.
    EXPECT_EQ(PackageGrid::cellTexts({.name = "node", .version = "21.6.1", .outdated = "21.7.0"}),
              (QStringList{"node", "21.6.1", "\u2192 21.7.0"}));
    EXPECT_EQ(PackageGrid::cellTexts({.name = "git", .version = "2.44.0"}),
              (QStringList{"git", "2.44.0"}));

    // Row by row, left to right; the newer version is drawn in orange.
    PackageGrid grid;
    grid.setPackages({{.name = "git", .version = "2.44.0"},
                      {.name = "node", .version = "21.6.1", .outdated = "21.7.0"},
                      {.name = "wget", .version = "1.24.5"}});
    // Both appearances are drawn because the orange is looked up for each of them.
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        const QImage image = render(grid, {540, grid.heightForWidth(540)}, 2, a);
        // At a width of 540, (540 - 10) / 2 gives columns of 265, and the second begins at 265 +
        // 10.
        EXPECT_EQ(grid.cellRect(1).left(), 275); // two columns of 265 and the gap
        EXPECT_EQ(grid.cellRect(2).top(), grid.cellRect(0).bottom() + PackageGrid::rowSpacing);
        const QColor orange = systemColor(SystemColor::orange, a);
        bool found = false;
        // Cell 1 is node, the only package given a newer version, so the search for orange stays
        // inside it.
        const QRectF cell = grid.cellRect(1);
        // Scans in half-point steps and stops at the first match. Smoothed glyph edges blend with
        // the background, so one pixel close to the full colour is enough.
        for (double x = cell.left(); x < cell.right() && !found; x += 0.5)
            for (double y = cell.top(); y < cell.bottom() && !found; y += 0.5)
                found = near(pixel(image, {x, y}), orange, 10);
        EXPECT_TRUE(found) << appearanceName(a);
    }
}

#include "DeveloperViewTest.moc"
