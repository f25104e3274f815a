#include "sampling/Monitor.h"

#include "fakes/FakeBlockStorage.h"
#include "fakes/FakeGraphicsAccelerators.h"
#include "fakes/FakeInstalledApps.h"
#include "fakes/FakeListeningSockets.h"
#include "fakes/FakeMemoryCounters.h"
#include "fakes/FakeNetworkInterfaces.h"
#include "fakes/FakeNotifier.h"
#include "fakes/FakePowerSources.h"
#include "fakes/FakeProcessSignals.h"
#include "fakes/FakeProcessSource.h"
#include "fakes/FakeProcessTraffic.h"
#include "fakes/FakeProcessorCounters.h"
#include "fakes/FakeSensorSource.h"
#include "fakes/FakeSettingsStore.h"
#include "fakes/FakeThermalState.h"
#include "fakes/FakeToolLauncher.h"
#include "model/JsonCodec.h"
#include "model/SharedFolder.h"
#include "platform/FileSystem.h"
#include "platform/LinuxProcessSignals.h"
#include "sampling/Proc.h"
#include "sampling/SamplerEngine.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/probes/NetTop.h"
#include "sampling/settings/Prefs.h"
#include "support/IdleCollectors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
using namespace std::chrono_literals;

namespace {

// Runs the main thread's events until `done` holds or 5 seconds pass.
template <class Done> bool waitFor(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A process table that counts listings (one per sample) and can be told to fail one.
class CountingSource final : public ProcessSource {
public:
    FakeProcessSource inner;
    std::atomic<int> listings{0};
    std::atomic<bool> failNext{false};

    std::vector<std::int32_t> pids() override {
        ++listings;
        if (failNext.exchange(false)) throw std::runtime_error("listing failed");
        return inner.pids();
    }
    std::optional<ProcessBasics> basics(std::int32_t pid) override { return inner.basics(pid); }
    std::optional<ProcessCounters> counters(std::int32_t pid) override {
        return inner.counters(pid);
    }
    std::optional<ProcessReading> read(std::int32_t pid) override { return inner.read(pid); }
    bool readMemoryAndDisk(std::int32_t pid, ProcessCounters& counters) override {
        return inner.readMemoryAndDisk(pid, counters);
    }
    std::optional<ProcessRunTime> readRunTime(std::int32_t pid) override {
        return inner.readRunTime(pid);
    }
    std::optional<std::string> executablePath(std::int32_t pid) override {
        return inner.executablePath(pid);
    }
    std::optional<std::string> workingFolder(std::int32_t pid) override {
        return inner.workingFolder(pid);
    }
    std::optional<std::string> commandLine(std::int32_t pid) override {
        return inner.commandLine(pid);
    }
    std::optional<ProcessUnit> unit(std::int32_t pid) override { return inner.unit(pid); }
    std::uint64_t clockNanos() override { return inner.clockNanos(); }
};

// A Monitor over fakes: an engine with one process, network counters and a clock for the
// per-app network sampler, probes that see their own process table and tools, signals into a
// table, settings in memory whose interval setter reschedules this Monitor's timer.
struct Rig {
    CountingSource source;
    FakeInstalledApps apps;
    FakeSettingsStore store;
    std::shared_ptr<FakeProcessTraffic> traffic = std::make_shared<FakeProcessTraffic>();
    std::shared_ptr<FakeListeningSockets> sockets = std::make_shared<FakeListeningSockets>();
    std::atomic<std::int64_t> netSeconds{1'700'000'000};
    FakeProcessSource probeProcesses;
    FakeToolLauncher tools;
    FakeProcessSignals* signaller = nullptr;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Monitor> monitor;

    // `more` adds to the parts (histories, alerts) once the settings exist.
    explicit Rig(std::function<void(Monitor::Parts&, Prefs&)> more = {}) {
        FakeProcess p;
        p.basics = ProcessBasics{1, 501, "tool", Time{} + 1'700'000'000s};
        p.path = "/usr/bin/tool";
        source.inner.add(10, p);

        SamplerEngine::Collectors c = test::idleCollectors(source, apps);

        Prefs::Effects effects;
        effects.scheduleTimer = [this] { monitor->scheduleTimer(); };
        prefs = std::make_unique<Prefs>(store, effects);

        auto fakeSignals = std::make_unique<FakeProcessSignals>();
        signaller = fakeSignals.get();
        auto netTop = std::make_unique<NetTop>(
            traffic, [this] { return Time{} + std::chrono::seconds(netSeconds.load()); });
        Monitor::Parts parts{.engine = std::make_unique<SamplerEngine>(std::move(c)),
                             .netTop = std::move(netTop),
                             .listeningSockets = sockets,
                             .processSignals = std::move(fakeSignals),
                             .prefs = prefs.get(),
                             .probes = ProbeContext{probeProcesses, tools, "/home/dev", 501}};
        if (more) more(parts, *prefs);
        monitor = std::make_unique<Monitor>(std::move(parts));
    }

    // One five-second step, run to its end and published.
    void step() {
        monitor->slowTick();
        EXPECT_TRUE(waitFor([&] { return !monitor->slowStepRunning(); }));
        QCoreApplication::processEvents();
    }

    // One sample, published.
    const Snapshot& sample() {
        const auto before = monitor->snapshot().date;
        source.inner.clock += 2'000'000'000;
        monitor->tick();
        EXPECT_TRUE(waitFor([&] { return !monitor->busy(); }));
        EXPECT_NE(monitor->snapshot().date, before);
        return monitor->snapshot();
    }

    // Holds the sampling queue until the returned promise is kept.
    std::shared_ptr<std::promise<void>> holdQueue() {
        auto release = std::make_shared<std::promise<void>>();
        auto held = release->get_future().share();
        monitor->engine().queue().async([held] { held.wait(); });
        return release;
    }
};

int timerPeriod(const Monitor& m) {
    return m.sampleTimer() ? m.sampleTimer()->interval() : -1;
}

// The most Qt may move a firing of the timer: 5 % of the period for a coarse timer (and at
// least half a second once it treats one of 20 s or more as very coarse), a whole second
// for a very coarse one, a millisecond for a precise one.
std::chrono::milliseconds slack(const QTimer& timer) {
    const std::chrono::milliseconds period(timer.interval());
    switch (timer.timerType()) {
    case Qt::PreciseTimer:
        return 1ms;
    case Qt::CoarseTimer:
        return period >= 20s ? std::max<std::chrono::milliseconds>(period / 20, 500ms)
                             : period / 20;
    case Qt::VeryCoarseTimer:
        return 1000ms;
    }
    return period;
}

AppUsage appOf(std::string id, double cpu, std::uint64_t memory, double net, double disk,
               double energy) {
    AppUsage a;
    a.id = std::move(id);
    a.name = a.id;
    a.cpu = cpu;
    a.memory = memory;
    a.netIn = net;
    a.diskWrite = disk;
    a.energy = energy;
    return a;
}

std::vector<std::string> ids(const std::vector<AppUsage>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps)
        out.push_back(a.id);
    return out;
}

} // namespace

TEST(Monitor, StartsOnceWithOneSampleBothTimersAndSecondCallDoesNothing) {
    Rig rig;
    int startedSignals = 0, snapshots = 0;
    QObject::connect(rig.monitor.get(), &Monitor::startedChanged, [&] { ++startedSignals; });
    QObject::connect(rig.monitor.get(), &Monitor::snapshotChanged, [&] { ++snapshots; });

    rig.monitor->start();
    EXPECT_TRUE(rig.monitor->started());
    ASSERT_TRUE(waitFor([&] { return snapshots == 1; }));
    const QTimer* timer = rig.monitor->sampleTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 2000);
    ASSERT_NE(rig.monitor->slowTimer(), nullptr);
    EXPECT_EQ(rig.monitor->slowTimer()->interval(), 5000);
    EXPECT_TRUE(timer->isActive() && rig.monitor->slowTimer()->isActive());

    const int samples = rig.source.listings;
    rig.monitor->start();
    QCoreApplication::processEvents();
    rig.monitor->engine().queue().sync([] {}); // anything the second call queued has run
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.source.listings, samples);
    EXPECT_EQ(rig.monitor->sampleTimer(), timer);
    EXPECT_EQ(startedSignals, 1);
    EXPECT_EQ(snapshots, 1);
}

TEST(Monitor, SampleTimerFollowsTheIntervalOnlyOnceStartedWithinHalfASecondToTenSeconds) {
    Rig rig;
    rig.prefs->setInterval(0.1);
    EXPECT_EQ(rig.monitor->sampleTimer(), nullptr); // set before the start: no timer yet
    rig.monitor->start();
    EXPECT_EQ(timerPeriod(*rig.monitor), 500);

    const struct {
        double interval;
        int period;
    } cases[] = {{0.1, 500},   {0.5, 500},      {0.75, 750},   {2, 2000},         {3, 3000},
                 {4, 4000},    {4.5, 4500},     {10, 10000},   {60, 10000},       {3600, 10000},
                 {1e8, 10000}, {1.8e19, 10000}, {1e12, 10000}, {INFINITY, 10000}, {-2, 500},
                 {0, 500},     {NAN, 500}};
    for (const auto& c : cases) {
        rig.prefs->setInterval(c.interval);
        EXPECT_EQ(timerPeriod(*rig.monitor), c.period) << c.interval;
        EXPECT_TRUE(rig.monitor->sampleTimer()->isActive());
        // A firing moves by at most 0.2 s at any interval.
        EXPECT_LE(slack(*rig.monitor->sampleTimer()), 200ms) << c.interval;
    }
    // Short periods keep the coarse timer, whose wake-ups the system can share.
    rig.prefs->setInterval(2);
    EXPECT_EQ(rig.monitor->sampleTimer()->timerType(), Qt::CoarseTimer);
}

TEST(Monitor, RequestsWhileASampleIsInFlightAreDropped) {
    Rig rig;
    int snapshots = 0;
    QObject::connect(rig.monitor.get(), &Monitor::snapshotChanged, [&] { ++snapshots; });

    auto release = rig.holdQueue();
    rig.monitor->tick();
    EXPECT_TRUE(rig.monitor->busy());
    rig.monitor->tick();
    rig.monitor->tick();
    release->set_value();
    ASSERT_TRUE(waitFor([&] { return !rig.monitor->busy(); }));
    rig.monitor->engine().queue().sync([] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.source.listings, 1);
    EXPECT_EQ(snapshots, 1);

    // Published: the next request samples again.
    rig.monitor->tick();
    ASSERT_TRUE(waitFor([&] { return snapshots == 2; }));
    EXPECT_EQ(rig.source.listings, 2);
}

TEST(Monitor, AFailedSampleClearsTheBusyFlagSoSamplingGoesOn) {
    Rig rig;
    int snapshots = 0;
    QObject::connect(rig.monitor.get(), &Monitor::snapshotChanged, [&] { ++snapshots; });

    rig.source.failNext = true;
    rig.monitor->tick();
    ASSERT_TRUE(waitFor([&] { return !rig.monitor->busy(); }));
    EXPECT_EQ(snapshots, 0); // nothing published for the failed sample

    rig.monitor->tick();
    ASSERT_TRUE(waitFor([&] { return snapshots == 1; }));
    ASSERT_EQ(rig.monitor->snapshot().processes.size(), 1u);
}

TEST(Monitor, ApplyPublishesEverySampleAndKeepsTheLast450Points) {
    Rig rig;
    int snapshots = 0, points = 0;
    QObject::connect(rig.monitor.get(), &Monitor::snapshotChanged, [&] { ++snapshots; });
    QObject::connect(rig.monitor.get(), &Monitor::pointsChanged, [&] { ++points; });

    const Time t0 = Time{} + 1'700'000'000s;
    for (int i = 0; i < 451; ++i) {
        Snapshot s = Snapshot::empty();
        s.date = t0 + std::chrono::seconds(2 * i);
        rig.monitor->apply(s); // equal snapshots but for the date: each one still notifies
    }
    EXPECT_EQ(snapshots, 451);
    EXPECT_EQ(points, 451);
    ASSERT_EQ(rig.monitor->points().size(), 450u);
    EXPECT_EQ(rig.monitor->points().front().date, t0 + 2s); // the first sample's point is gone
    EXPECT_EQ(rig.monitor->points().back().date, t0 + 900s);
    EXPECT_EQ(rig.monitor->snapshot().date, t0 + 900s);
}

TEST(Monitor, ListsNotifyOnlyWhenTheyChange) {
    Rig rig;
    int ports = 0, agents = 0, points = 0;
    QObject::connect(rig.monitor.get(), &Monitor::portsChanged, [&] { ++ports; });
    QObject::connect(rig.monitor.get(), &Monitor::agentsChanged, [&] { ++agents; });
    QObject::connect(rig.monitor.get(), &Monitor::pointsChanged, [&] { ++points; });

    ListeningPort port;
    port.pid = 812;
    port.port = 3000;
    rig.monitor->setPorts({});
    rig.monitor->setPorts({port});
    rig.monitor->setPorts({port});
    port.idle = true;
    rig.monitor->setPorts({port});
    EXPECT_EQ(ports, 2);

    AgentSession session;
    session.pid = 77;
    rig.monitor->setAgents({});
    rig.monitor->setAgents({session});
    rig.monitor->setAgents({session});
    EXPECT_EQ(agents, 1);

    rig.monitor->setPoints({});
    EXPECT_EQ(points, 0);
}

TEST(Monitor, QuitSignalsOnlyTheAppsOwnLiveProcessesThenSamplesAgain) {
    Rig rig;
    const Time born = Time{} + 1'700'000'000s;
    Snapshot s = Snapshot::empty();
    for (std::int32_t pid : {20, 30, 40, 900}) {
        ProcessUsage p;
        p.pid = pid;
        p.started = born;
        s.processes.push_back(p);
    }
    ProcessUsage unknownStart;
    unknownStart.pid = 50; // the start time was not read
    s.processes.push_back(unknownStart);
    rig.monitor->apply(s);
    const int samples = rig.source.listings;

    rig.signaller->self = 900;
    rig.signaller->running = {{20, born}, {30, born + 5s}, // the pid now belongs to a newer process
                              {40, born}, {50, born},      {60, born}, // not in the sample at all
                              {900, born}};
    AppUsage app;
    app.pids = {20, 30, 0, -1, 60, 50, 40};

    rig.monitor->quit(app, false);
    EXPECT_EQ(rig.signaller->sent,
              (std::vector<std::pair<std::int32_t, int>>{{20, SIGTERM}, {40, SIGTERM}}));
    rig.signaller->sent.clear();
    rig.monitor->quit(app, true);
    EXPECT_EQ(rig.signaller->sent,
              (std::vector<std::pair<std::int32_t, int>>{{20, SIGKILL}, {40, SIGKILL}}));

    // The app that holds the monitor's own process (here with a second copy, 20, that came
    // first under the same path) is the monitor: nothing of it is signalled.
    rig.signaller->sent.clear();
    app.pids = {20, 900, 40};
    rig.monitor->quit(app, true);
    EXPECT_TRUE(rig.signaller->sent.empty());

    // The follow-up sample comes by itself, a little later.
    EXPECT_EQ(rig.source.listings, samples);
    ASSERT_TRUE(waitFor([&] { return rig.source.listings > samples && !rig.monitor->busy(); }));
}

TEST(Monitor, QuitAsksTheAppsResponsibleProcessesUnlessForcedOrNoneIsLeft) {
    Rig rig;
    const Time born = Time{} + 1'700'000'000s;
    // A terminal (20) with the shells counted under it (21 to 30, one of them with a child of
    // its own), and a second top (40) whose parent is not in the app.
    Snapshot s = Snapshot::empty();
    auto add = [&](std::int32_t pid, std::int32_t ppid) {
        ProcessUsage p;
        p.pid = pid;
        p.ppid = ppid;
        p.started = born;
        s.processes.push_back(p);
        rig.signaller->running[pid] = born;
    };
    AppUsage app;
    add(20, 1);
    app.pids.push_back(20);
    for (std::int32_t shell = 21; shell <= 30; ++shell) {
        add(shell, 20);
        app.pids.push_back(shell);
    }
    add(31, 25);
    add(40, 7);
    app.pids.insert(app.pids.end(), {31, 40});
    rig.monitor->apply(s);
    using Sent = std::vector<std::pair<std::int32_t, int>>;

    rig.monitor->quit(app, false);
    EXPECT_EQ(rig.signaller->sent, (Sent{{20, SIGTERM}, {40, SIGTERM}}));

    // Forced: every process of the app.
    rig.signaller->sent.clear();
    rig.monitor->quit(app, true);
    EXPECT_EQ(rig.signaller->sent.size(), app.pids.size());
    for (const auto& [pid, signal] : rig.signaller->sent)
        EXPECT_EQ(signal, SIGKILL) << pid;

    // The tops have ended (their ids went to other processes): the processes left get it.
    rig.signaller->sent.clear();
    rig.signaller->running[20] = born + 3s;
    rig.signaller->running.erase(40);
    rig.monitor->quit(app, false);
    Sent rest;
    for (std::int32_t pid = 21; pid <= 31; ++pid)
        rest.emplace_back(pid, SIGTERM);
    EXPECT_EQ(rig.signaller->sent, rest);
}

namespace {

// The parent and state of a live process, read from the kernel; none when it is gone.
std::optional<std::pair<std::int32_t, char>> parentAndState(std::int32_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) return std::nullopt;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    std::int32_t ppid = 0;
    rest >> state >> ppid;
    return std::pair{ppid, state};
}

bool running(std::int32_t pid) {
    auto p = parentAndState(pid);
    return p && p->second != 'Z';
}

std::vector<std::int32_t> childrenOf(std::int32_t parent) {
    std::vector<std::int32_t> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        auto p = parentAndState(std::stoi(name));
        if (p && p->first == parent) out.push_back(std::stoi(name));
    }
    return out;
}

} // namespace

TEST(Monitor, QuitOfARealGroupEndsOnlyItsResponsibleShell) {
    Rig rig([](Monitor::Parts& parts, Prefs&) {
        parts.processSignals = std::make_unique<LinuxProcessSignals>();
    });
    // A shell with ten shells under it, in a process group of their own so that the test can
    // end them all whatever happens.
    const pid_t top = ::fork();
    if (top == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c",
                "for i in 1 2 3 4 5 6 7 8 9 10; do sh -c 'sleep 600; :' & done; wait",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(top, 0);
    ::setpgid(top, top);
    struct Cleanup {
        pid_t group;
        ~Cleanup() {
            ::kill(-group, SIGKILL);
            ::waitpid(group, nullptr, 0);
        }
    } cleanup{top};
    std::vector<std::int32_t> shells;
    ASSERT_TRUE(waitFor([&] {
        shells = childrenOf(top);
        return shells.size() == 10;
    }));

    // The app as a sample groups it: the shells counted under the shell that started them.
    Snapshot s = Snapshot::empty();
    AppUsage app;
    app.id = "/usr/bin/dash";
    std::vector<std::int32_t> pids{top};
    pids.insert(pids.end(), shells.begin(), shells.end());
    for (std::int32_t pid : pids) {
        auto basics = Proc::bsdInfo(pid);
        ASSERT_TRUE(basics && basics->started);
        ProcessUsage p;
        p.pid = pid;
        p.ppid = basics->ppid;
        p.started = basics->started;
        s.processes.push_back(p);
        app.pids.push_back(pid);
    }
    rig.monitor->apply(s);

    rig.monitor->quit(app, false);
    int status = 0;
    ASSERT_EQ(::waitpid(top, &status, 0), top);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    for (std::int32_t shell : shells)
        EXPECT_TRUE(running(shell)) << shell;

    rig.monitor->quit(app, true);
    EXPECT_TRUE(waitFor([&] { return std::none_of(shells.begin(), shells.end(), running); }));
}

TEST(Monitor, TopAppsRankByTheMetricsKeyAndKeepTiesInSnapshotOrder) {
    Rig rig;
    Snapshot s = Snapshot::empty();
    //                   id   cpu  memory net disk energy
    s.apps = {appOf("a", 10, 300, 5, 0, 1), appOf("b", 50, 100, 9, 7, 3),
              appOf("c", 30, 300, 9, 7, 2), appOf("d", 50, 200, 0, 1, 3),
              appOf("e", 0, 0, 1, 0, 0)};
    rig.monitor->apply(s);

    using Ids = std::vector<std::string>;
    const struct {
        MenuMetric metric;
        std::int64_t limit;
        Ids expected;
    } cases[] = {
        {MenuMetric::cpu, 5, {"b", "d", "c", "a", "e"}},
        {MenuMetric::gpu, 5, {"b", "d", "c", "a", "e"}}, // by CPU, not by the GPU
        {MenuMetric::temperature, 2, {"b", "d"}},
        {MenuMetric::fans, 1, {"b"}},
        {MenuMetric::memory, 3, {"a", "c", "d"}},
        {MenuMetric::network, 3, {"b", "c", "a"}}, // b and c tie: snapshot order
        {MenuMetric::disk, 5, {"b", "c", "d", "a", "e"}},
        {MenuMetric::battery, 9, {"b", "d", "c", "a", "e"}},
        {MenuMetric::cpu, 0, {}},
        {MenuMetric::cpu, -1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(rig.monitor->topApps(c.metric, c.limit)), c.expected)
            << rawValue(c.metric) << " " << c.limit;
    EXPECT_EQ(ids(rig.monitor->snapshot().apps), (Ids{"a", "b", "c", "d", "e"})); // untouched

    ASSERT_TRUE(rig.monitor->app("c"));
    EXPECT_EQ(rig.monitor->app("c")->cpu, 30);
    EXPECT_FALSE(rig.monitor->app("C"));
}

TEST(Monitor, ThreadCountsAreReadOnlyWhileWanted) {
    Rig rig;
    rig.source.inner.processes[10].counters->threads = 7;
    int snapshots = 0;
    QObject::connect(rig.monitor.get(), &Monitor::snapshotChanged, [&] { ++snapshots; });
    auto sampleThreads = [&] {
        const int before = snapshots;
        rig.monitor->tick();
        EXPECT_TRUE(waitFor([&] { return snapshots > before; }));
        return rig.monitor->snapshot().processes.at(0).threads;
    };
    EXPECT_EQ(sampleThreads(), 0);
    rig.monitor->setWantThreads(true);
    EXPECT_EQ(sampleThreads(), 7);
    rig.monitor->setWantThreads(false);
    EXPECT_EQ(sampleThreads(), 0);
}

TEST(Monitor, FirstSnapshotFileAfterTheStartHoldsTheEmptySnapshot) {
    const auto file = sharedFolderURL() / "snapshot.json";
    std::filesystem::remove(file);
    Rig rig;
    rig.source.inner.processes[10].counters->footprint = 4096; // a sample would list it
    auto release = rig.holdQueue(); // the first sample cannot publish before the step
    rig.monitor->start();
    // No events run meanwhile, so no timer can fire: the file comes from the start itself.
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(file));
    release->set_value();

    auto shared = decodeJson<SharedSnapshot>(readFile(file).value_or(""));
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->snapshot.apps.empty());
    EXPECT_TRUE(shared->snapshot.processes.empty());
    EXPECT_TRUE(shared->snapshot.cpu.cores.empty());
    EXPECT_TRUE(shared->ports.empty());
    EXPECT_TRUE(shared->agents.empty());
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The next step writes what has been published since.
    ASSERT_TRUE(waitFor([&] { return !rig.monitor->snapshot().processes.empty(); }));
    ASSERT_TRUE(waitFor([&] {
        rig.monitor->slowTick(); // skipped while the previous step still runs
        auto next = decodeJson<SharedSnapshot>(readFile(file).value_or(""));
        return next && next->snapshot.processes.size() == 1;
    }));
}

TEST(Monitor, FiveSecondStepHandsPerAppNetworkRatesToTheNextSamples) {
    Rig rig;
    auto netOf = [](const Snapshot& s) {
        return s.apps.empty() ? std::pair{-1.0, -1.0}
                              : std::pair{s.apps[0].netIn, s.apps[0].netOut};
    };
    rig.traffic->table = TrafficByProcess{{10, {1000, 2000}}};
    rig.step(); // the first counters give no rates yet
    rig.netSeconds += 5;
    rig.traffic->table = TrafficByProcess{{10, {6000, 12000}}};
    rig.step();
    EXPECT_EQ(rig.traffic->reads, 2);
    EXPECT_EQ(netOf(rig.sample()), (std::pair{1000.0, 2000.0}));

    // Switched off: no counters are read and the last rates stay in use.
    rig.prefs->setPerAppNetwork(false);
    rig.step();
    EXPECT_EQ(rig.traffic->reads, 2);
    EXPECT_EQ(netOf(rig.sample()), (std::pair{1000.0, 2000.0}));

    // Switched on again, the counters cannot be read: the empty rates replace the old ones.
    rig.prefs->setPerAppNetwork(true);
    rig.traffic->table.reset();
    rig.step();
    EXPECT_EQ(netOf(rig.sample()), (std::pair{0.0, 0.0}));
}

TEST(Monitor, FiveSecondStepSkipsFiringsWhileAStepStillRuns) {
    Rig rig;
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    std::atomic<int> entered{0};
    rig.traffic->during = [&] {
        ++entered;
        held.wait();
    };
    rig.monitor->slowTick();
    ASSERT_TRUE(waitFor([&] { return entered == 1; }));
    rig.monitor->slowTick(); // the step is stuck in the network counters: both dropped
    rig.monitor->slowTick();
    release.set_value();
    ASSERT_TRUE(waitFor([&] { return !rig.monitor->slowStepRunning(); }));
    EXPECT_EQ(rig.traffic->reads, 1);

    rig.traffic->during = nullptr;
    rig.step(); // done: the next firing runs
    EXPECT_EQ(rig.traffic->reads, 2);
}

TEST(Monitor, FiveSecondStepPublishesListeningPortsAfterWritingThemToTheFile) {
    Rig rig;
    FakeProcess server;
    server.basics = ProcessBasics{1, 501, "node", Time{} + 1'700'000'000s};
    server.path = "/home/dev/.local/bin/node";
    server.cwd = "/home/dev/web";
    rig.probeProcesses.add(10, server);
    rig.sockets->sockets = {{10, "node", true, "::", 5173}};
    rig.tools.executables = {"/usr/sbin/lsof", "/usr/bin/lsof"};
    Snapshot s = Snapshot::empty();
    ProcessUsage busy;
    busy.pid = 10;
    busy.cpu = 40;
    busy.memory = 1;
    s.processes = {busy};
    rig.monitor->apply(s);
    int changes = 0;
    QObject::connect(rig.monitor.get(), &Monitor::portsChanged, [&] { ++changes; });

    rig.step();
    ASSERT_EQ(rig.monitor->ports().size(), 1u);
    const ListeningPort& port = rig.monitor->ports()[0];
    EXPECT_EQ(port.id(), "10:5173");
    EXPECT_EQ(port.address, "all interfaces");
    EXPECT_FALSE(port.idle); // from the snapshot's CPU
    auto shared =
        decodeJson<SharedSnapshot>(readFile(sharedFolderURL() / "snapshot.json").value_or(""));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->ports, rig.monitor->ports());
    EXPECT_TRUE(rig.tools.calls.empty()) << "the step waits for no tool";

    rig.step(); // the same ports again: nothing to tell
    EXPECT_EQ(changes, 1);
}

TEST(Monitor, EverySampleGoesToTheMinuteHistoryThePerAppHistoryAndTheAlertRules) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vellicor-monitor-history-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    auto folderURL = [folder](const char* name) {
        return [p = folder / name] {
            std::filesystem::create_directories(p);
            return p;
        };
    };
    const Time t0 = Time{} + 1'700'000'040s; // a whole minute
    auto clock = [t0] { return t0 + 70s; };
    SerialQueue writer("vellicor-test");
    HistoryStore history(folderURL("History"), clock, writer);
    AppHistoryStore appHistory(
        folderURL("AppHistory"), clock, [] { return 2.0; }, writer);
    FakeNotifier notifier;
    FakeSettingsStore alertSettings;
    std::optional<AlertEngine> alerts;
    Rig rig([&](Monitor::Parts& parts, Prefs& prefs) {
        alerts.emplace(prefs, alertSettings, notifier, AlertEngine::Actions{}, clock);
        parts.history = &history;
        parts.appHistory = &appHistory;
        parts.alerts = &*alerts;
    });
    rig.prefs->setCpuAlertMinutes(1);

    AppUsage busy;
    busy.id = "/usr/bin/spinner";
    busy.name = "spinner";
    busy.cpu = 200;
    for (int second : {5, 35, 65, 70}) {
        Snapshot s = Snapshot::empty();
        s.date = t0 + std::chrono::seconds(second);
        s.cpu.user = 0.5;
        s.apps = {busy};
        rig.monitor->apply(s);
    }
    writer.sync([] {}); // the files of the minute that closed at 65 s are written

    auto files = [&](const char* name) { return listFolder(folder / name); };
    ASSERT_EQ(files("History").size(), 1u);
    const auto minutes = HistoryStore::readDayFile(folder / "History" / files("History")[0]);
    ASSERT_EQ(minutes.size(), 1u);
    EXPECT_EQ(minutes[0].date, t0);
    EXPECT_DOUBLE_EQ(minutes[0].cpu, 0.5);
    ASSERT_EQ(files("AppHistory").size(), 1u);
    const auto buckets = AppHistoryStore::parseDay(
        readFile(folder / "AppHistory" / files("AppHistory")[0]).value_or(""));
    ASSERT_EQ(buckets.size(), 1u);
    ASSERT_EQ(notifier.posted.size(), 1u); // over the threshold for a minute at 65 s

    std::filesystem::remove_all(folder);
}
