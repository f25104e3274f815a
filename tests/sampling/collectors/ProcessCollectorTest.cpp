/*
 * Takes ProcessCollector through successive samples of a fake process table and checks the
 * processes, app groups, rates and ended processor time it reports. A test adds processes, samples
 * once for a base, changes counters or the listing, moves the fake clock and samples again; a rate
 * is the change divided by the clock time. The collector remembers counters, identities and bundle
 * facts between samples, so the order of these steps decides the result. One test reads a fixture
 * folder through the Linux classes instead, and the last compares two collectors on one table.
 */
#include "sampling/collectors/ProcessCollector.h"

#include "fakes/FakeInstalledApps.h"
#include "fakes/FakeProcessSource.h"
#include "platform/LinuxInstalledApps.h"
#include "platform/LinuxProcessSource.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace vellicor;

namespace {

// Given to the collector as its own user and its own process. The user decides whether a process
// with refused counters still joins an app, and the process decides which group is named Vellicor.
constexpr std::uint32_t kMyUID = 501;
constexpr std::int32_t kMe = 900;

// Two results are equal just when their seconds are. The collector tells a process from a later
// one with the same pid by this time.
Time startedAt(int seconds) {
    return Time{} + std::chrono::seconds(1'700'000'000 + seconds);
}

// The parent is 1 and no unit is set, so by default a process stands alone. A path of nullopt
// means an executable that cannot be read; the kernel's name, here "kname", is then shown instead
// of the last part of the path.
FakeProcess process(std::optional<std::string> path, int started = 0, std::uint32_t uid = kMyUID,
                    std::string name = "kname") {
    FakeProcess p;
    p.basics = ProcessBasics{1, uid, std::move(name), startedAt(started)};
    p.path = std::move(path);
    return p;
}

// leader is the process whose program the rest of the unit is grouped under. The ids are names
// from the unit that may belong to a desktop entry, and such an entry goes before the leader's
// path.
ProcessUnit appUnit(std::int32_t leader, std::vector<std::string> ids = {}) {
    return ProcessUnit{ProcessUnit::Kind::app, "app-x-1.scope", leader, std::move(ids)};
}

// The order of the members matters: collector is built from source and apps, so they have to be
// constructed before it and destroyed after it. Later changes to either are seen by the next
// sample.
struct Collecting {
    FakeProcessSource source;
    FakeInstalledApps apps;
    ProcessCollector collector{source, apps, kMyUID, kMe};

    void advance(double seconds) { source.clock += static_cast<std::uint64_t>(seconds * 1e9); }
    // Needs a pid that was added and whose counters were not reset, since they are dereferenced
    // without a check.
    ProcessCounters& counters(std::int32_t pid) { return *source.processes[pid].counters; }
};

// Null when the pid is not in the sample. Otherwise the pointer leads into s, so it must not be
// used after s is assigned a new sample.
const ProcessUsage* findProcess(const ProcessCollector::Sample& s, std::int32_t pid) {
    for (const auto& p : s.processes)
        if (p.pid == pid) return &p;
    return nullptr;
}

const AppUsage* findApp(const ProcessCollector::Sample& s, const std::string& id) {
    for (const auto& a : s.apps)
        if (a.id == id) return &a;
    return nullptr;
}

} // namespace

TEST(ProcessCollector, RatesAgainstThePreviousSample) {
    struct Case {
        const char* what;
        double cpuNanos;
        std::int64_t read, written, energy; // change over 2 seconds
        double cpu, readRate, writeRate, watts;
    };
    // cpu is percent of one core: 1e9 ns over 2 s is 50, and 3e9 is 150 because several cores can
    // add up. An energy change of 4e9 over 2 s is 2 watts, so that counter is in nanojoules. A
    // negative change gives 0, not a negative rate.
    const Case cases[] = {
        {"half a core", 1e9, 0, 0, 0, 50, 0, 0, 0},
        {"not capped at one core", 3e9, 0, 0, 0, 150, 0, 0, 0},
        // A process that does I/O runs (its processor time moves).
        {"disk", 2e8, 4096, 10'485'760, 0, 10, 2048, 5'242'880, 0},
        {"energy", 0, 0, 0, 4'000'000'000, 0, 0, 0, 2},
        {"counters going backwards", -1e9, -100, -100, -5, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Collecting t;
        // Thread counts are reported while this is set and are 0 otherwise, so it has to come
        // before the sample.
        t.collector.wantThreads = true;
        auto& p = t.source.add(10, process("/usr/bin/tool"));
        *p.counters = ProcessCounters{5e9, 1 << 20, 0, 1000, 1000, 1000, 4};

        auto first = t.collector.sample();
        // The first sample has nothing to compare with: memory and threads are shown at once,
        // while every rate is 0 even though the counters already hold large values.
        ASSERT_EQ(first.processes.size(), 1u);
        EXPECT_EQ(first.processes[0].cpu, 0);
        EXPECT_EQ(first.processes[0].memory, 1u << 20);
        EXPECT_EQ(first.processes[0].threads, 4);
        ASSERT_EQ(first.apps.size(), 1u);
        EXPECT_EQ(first.apps[0].cpu, 0);
        EXPECT_EQ(first.apps[0].diskWrite, 0);
        EXPECT_EQ(first.apps[0].energy, 0);

        auto& k = t.counters(10);
        // The disk case moves the processor time too. Disk counters of a process that shows no run
        // are not read again at each sample, so without it the 4096 bytes could stay unseen.
        k.cpuNanos += c.cpuNanos;
        k.diskRead += c.read;
        k.diskWrite += c.written;
        k.energy += c.energy;
        t.advance(2);
        auto second = t.collector.sample();
        EXPECT_DOUBLE_EQ(second.processes[0].cpu, c.cpu);
        EXPECT_DOUBLE_EQ(second.apps[0].cpu, c.cpu);
        EXPECT_DOUBLE_EQ(second.apps[0].diskRead, c.readRate);
        EXPECT_DOUBLE_EQ(second.apps[0].diskWrite, c.writeRate);
        EXPECT_DOUBLE_EQ(second.apps[0].energy, c.watts);
    }
}

TEST(ProcessCollector, CounterThatWentBackIsTheNextBase) {
    Collecting t;
    auto& p = t.source.add(10, process("/usr/bin/tool"));
    p.counters->energy = 9'000'000'000;
    t.collector.sample();
    // The fall from 9e9 to 1e9 gives 0, and 1e9 becomes the new base. The next step is then (3e9 -
    // 1e9) over 2 s, which is 1 watt; measured against the old 9e9 it would be 0 again, until the
    // counter had passed its former height.
    t.counters(10).energy = 1'000'000'000;
    t.advance(2);
    EXPECT_EQ(t.collector.sample().apps[0].energy, 0);
    t.counters(10).energy = 3'000'000'000;
    t.advance(2);
    EXPECT_DOUBLE_EQ(t.collector.sample().apps[0].energy, 1);
}

TEST(ProcessCollector, ReusedPidNeverInheritsCounters) {
    Collecting t;
    auto& old = t.source.add(10, process("/usr/bin/old", 100));
    old.counters->cpuNanos = 5e9;
    old.counters->diskWrite = 1000;
    t.collector.sample();

    // The pid now names a new process with larger counters and another executable.
    t.source.processes[10] = process("/usr/bin/new", 200);
    // Larger than the old process's counters, so a mix-up would show as a believable rate: (6e9 -
    // 5e9) ns over 2 s is 50 percent, and 4000 bytes over 2 s is 2000 per second. The different
    // start time is what keeps the two apart.
    t.source.processes[10].counters->cpuNanos = 6e9;
    t.source.processes[10].counters->diskWrite = 5000;
    t.advance(2);
    auto s = t.collector.sample();
    ASSERT_EQ(s.processes.size(), 1u);
    EXPECT_EQ(s.processes[0].cpu, 0);
    EXPECT_EQ(s.processes[0].name, "new");
    EXPECT_EQ(s.processes[0].path, "/usr/bin/new");
    EXPECT_EQ(s.processes[0].groupID, "/usr/bin/new");
    EXPECT_EQ(s.apps[0].diskWrite, 0);

    t.counters(10).cpuNanos += 1e9;
    t.advance(2);
    EXPECT_DOUBLE_EQ(t.collector.sample().processes[0].cpu, 50);
}

TEST(ProcessCollector, ProcessThatEndsBeforeItIsReadIsLeftOut) {
    Collecting t;
    t.source.add(10, process("/usr/bin/a"));
    // Still in the listing but gone when it is read, as happens when a process ends between the
    // two steps. It may leave neither a row nor an empty app behind.
    t.source.add(11, process("/usr/bin/b")).vanished = true;
    t.source.add(12, process("/usr/bin/c"));
    auto s = t.collector.sample();
    ASSERT_EQ(s.processes.size(), 2u);
    EXPECT_EQ(s.processes[0].pid, 10);
    EXPECT_EQ(s.processes[1].pid, 12);
    EXPECT_FALSE(findApp(s, "/usr/bin/b"));
}

TEST(ProcessCollector, RefusedCounters) {
    Collecting t;
    auto& other = t.source.add(10, process(std::nullopt, 0, 0, "rootd"));
    other.counters.reset();
    auto& own = t.source.add(11, process("/usr/bin/mine"));
    own.counters.reset();
    // The rates are keyed by pid and added to the app that holds the pid. Pid 10 is in no app and
    // pid 77 is not listed at all, so neither has a place for its rates.
    t.collector.networkRates = {{10, {100, 200}}, {11, {300, 400}}, {77, {1, 1}}};
    t.collector.sample();
    t.advance(2);
    auto s = t.collector.sample();

    // Another user's: listed with every figure 0, in no app, its network rates ignored.
    const ProcessUsage* o = findProcess(s, 10);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->groupID);
    EXPECT_EQ(o->name, "rootd");
    EXPECT_EQ(o->uid, 0u);
    EXPECT_EQ(o->cpu, 0);
    EXPECT_EQ(o->memory, 0u);
    // The app's own user's: grouped with figures 0, plus its network rates.
    const ProcessUsage* m = findProcess(s, 11);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->groupID, "/usr/bin/mine");
    ASSERT_EQ(s.apps.size(), 1u);
    EXPECT_EQ(s.apps[0].pids, std::vector<std::int32_t>{11});
    EXPECT_EQ(s.apps[0].memory, 0u);
    EXPECT_EQ(s.apps[0].netIn, 300);
    EXPECT_EQ(s.apps[0].netOut, 400);
}

TEST(ProcessCollector, GroupingTable) {
    struct Case {
        const char* what;
        std::optional<std::string> path;
        std::optional<std::string> leaderPath; // the unit's first process, pid 100
        bool leaderPathReadable = true;
        std::vector<std::string> unitIds;
        std::string groupID, groupName;
        std::optional<std::string> bundleID, bundlePath;
    };
    const std::string browser = "/Applications/Browser.app";
    // Together the rows give the order of choice. A desktop entry named by the unit comes first,
    // then the entry, bundle or plain path of the unit's first process. If that process is missing
    // or its path unreadable, the process's own entry, bundle or path is taken, and "pid:" with
    // the number is the last resort.
    const Case cases[] = {
        {"helper of an app bundle",
         "/usr/lib/helper",
         browser + "/Contents/MacOS/Browser",
         true,
         {},
         browser,
         "Browser Display",
         "dev.example.Browser",
         browser},
        {"the first \".app/\" wins",
         "/Applications/Big.app/Contents/Frameworks/Helper.app/"
         "Contents/MacOS/Helper",
         std::nullopt,
         true,
         {},
         "/Applications/Big.app",
         "Big",
         std::nullopt,
         "/Applications/Big.app"},
        {"a path that is a bundle",
         "/opt/Thing.app",
         std::nullopt,
         true,
         {},
         "/opt/Thing.app",
         "Thing",
         std::nullopt,
         "/opt/Thing.app"},
        {"its own tool",
         "/usr/local/bin/tool",
         std::nullopt,
         true,
         {},
         "/usr/local/bin/tool",
         "tool"},
        {"driven by a tool",
         "/usr/local/bin/tool",
         "/usr/local/bin/shell",
         true,
         {},
         "/usr/local/bin/shell",
         "shell"},
        {"driven, but the driver's path is unreadable",
         "/usr/local/bin/tool",
         "/usr/local/bin/shell",
         false,
         {},
         "/usr/local/bin/tool",
         "tool"},
        {"no path at all", std::nullopt, std::nullopt, true, {}, "pid:200", "kname"},
        {"the unit names a desktop entry",
         "/app/bin/editor",
         "/app/bin/editor-launcher",
         true,
         {"flatpak", "org.example.Editor", "4242"},
         "/apps/org.example.Editor.desktop",
         "Editor",
         "org.example.Editor",
         "/apps/org.example.Editor.desktop"},
        {"the driver's desktop entry",
         "/usr/lib/firefox/helper",
         "/usr/lib/firefox/firefox",
         true,
         {"gnome", "unknown", "77"},
         "/apps/firefox.desktop",
         "Firefox",
         "firefox",
         "/apps/firefox.desktop"},
        {"its own desktop entry",
         "/usr/lib/firefox/firefox",
         std::nullopt,
         true,
         {},
         "/apps/firefox.desktop",
         "Firefox",
         "firefox",
         "/apps/firefox.desktop"},
        {"the driver's entry before the own bundle",
         "/opt/X.app/Contents/MacOS/X",
         "/usr/lib/firefox/firefox",
         true,
         {},
         "/apps/firefox.desktop",
         "Firefox",
         "firefox",
         "/apps/firefox.desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Collecting t;
        t.apps.bundles[browser] = BundleFacts{"Browser Display", "Browser", "dev.example.Browser"};
        // These facts hold no name, so the group is called "Big" after the folder without its
        // ".app". Thing.app, for which no facts are set, is named in the same way.
        t.apps.bundles["/Applications/Big.app"] = BundleFacts{};
        t.apps.byId["org.example.Editor"] = {"/apps/org.example.Editor.desktop",
                                             "org.example.Editor.desktop", "Editor"};
        t.apps.byExecutable["/usr/lib/firefox/firefox"] = {"/apps/firefox.desktop",
                                                           "firefox.desktop", "Firefox"};
        // The first process gets the same unit as the subject and leads it, so the subject's group
        // can be found through pid 100.
        if (c.leaderPath) {
            auto& leader =
                t.source.add(100, process(c.leaderPathReadable ? c.leaderPath : std::nullopt));
            leader.unit = appUnit(100, c.unitIds);
        }
        auto& subject = t.source.add(200, process(c.path));
        if (c.leaderPath)
            subject.unit = appUnit(100, c.unitIds);
        else if (!c.unitIds.empty())
            subject.unit = appUnit(200, c.unitIds);

        auto s = t.collector.sample();
        const ProcessUsage* p = findProcess(s, 200);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->groupID, c.groupID);
        const AppUsage* app = findApp(s, c.groupID);
        ASSERT_TRUE(app);
        EXPECT_EQ(app->name, c.groupName);
        EXPECT_EQ(app->bundleID, c.bundleID);
        EXPECT_EQ(app->bundlePath, c.bundlePath);
    }
}

TEST(ProcessCollector, OwnProcessGroupIsNamedVellicor) {
    Collecting t;
    const std::string app = "/home/dev/Applications/Vellicor/vellicor";
    // A second copy under the same path, listed first; this copy started from a shell.
    t.source.add(kMe - 100, process(app));
    t.source.add(50, process("/usr/bin/bash"));
    // Outside a unit a process goes with the program of its parent, as the sleeper under
    // /usr/bin/parent does in a later test. The collector's own process is kept out of this, or
    // the shell would end up in the group named Vellicor.
    t.source.add(kMe, process(app)).basics.ppid = 50;
    t.source.add(kMe + 1, process("/usr/bin/other"));
    auto s = t.collector.sample();
    const AppUsage* own = findApp(s, app);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->name, "Vellicor");
    // The name is given to the whole group, so the other copy, pid 800, is in it as well, while
    // the row of each process keeps the name of its executable.
    EXPECT_EQ(own->pids, (std::vector<std::int32_t>{kMe - 100, kMe}));
    EXPECT_EQ(findProcess(s, kMe)->name, "vellicor");
    // The shell stays an app of its own: the monitor does not lend it its name.
    ASSERT_TRUE(findApp(s, "/usr/bin/bash"));
    EXPECT_EQ(findApp(s, "/usr/bin/bash")->pids, std::vector<std::int32_t>{50});
    EXPECT_EQ(findApp(s, "/usr/bin/other")->name, "other");
}

TEST(ProcessCollector, KernelThreadsMakeOneGroup) {
    Collecting t;
    // Neither the missing path nor user 0 marks a kernel thread, as "orphan" has both. What counts
    // is the parent: 40 and 41 come from pid 2 and join its group, while pid 50 has parent 1 and
    // gets a group of its own.
    auto kernelThread = [&](std::int32_t pid, std::int32_t ppid, std::string name) {
        auto& p = t.source.add(pid, process(std::nullopt, 0, 0, std::move(name)));
        p.basics.ppid = ppid;
    };
    kernelThread(2, 0, "kthreadd");
    kernelThread(40, 2, "kworker/0:1");
    kernelThread(41, 2, "ksoftirqd/0");
    kernelThread(50, 1, "orphan"); // no path, but not the kernel's
    auto s = t.collector.sample();
    const AppUsage* kernel = findApp(s, "pid:2");
    ASSERT_TRUE(kernel);
    EXPECT_EQ(kernel->name, "kthreadd");
    EXPECT_EQ(kernel->pids, (std::vector<std::int32_t>{2, 40, 41}));
    EXPECT_EQ(findProcess(s, 40)->name, "kworker/0:1");
    EXPECT_TRUE(findApp(s, "pid:50"));
    EXPECT_EQ(s.apps.size(), 2u);
}

TEST(ProcessCollector, ProcessesOfOneAppAddUp) {
    Collecting t;
    t.collector.wantThreads = true;
    const std::string bundle = "/Applications/Browser.app";
    t.apps.bundles[bundle] = BundleFacts{std::nullopt, "Browser", std::nullopt};
    auto& main = t.source.add(30, process(bundle + "/Contents/MacOS/Browser"));
    main.unit = appUnit(30);
    *main.counters = ProcessCounters{0, 1000, 0, 0, 0, 0, 10};
    // Added between the two processes of the browser, so the listing is 30, 5, 31. With 5 in the
    // middle, the check at the end can tell the kernel's order from one sorted by pid or by app.
    t.source.add(5, process("/usr/bin/elsewhere"));
    auto& helper = t.source.add(31, process("/usr/lib/helper"));
    helper.unit = appUnit(30);
    *helper.counters = ProcessCounters{0, 500, 0, 0, 0, 0, 3};
    t.collector.networkRates = {{30, {10, 20}}, {31, {1, 2}}};

    t.collector.sample();
    // Over one second these are 100 and 50 percent, so the app shows 150. Memory, threads and
    // network rates are summed in the same way: 1000 + 500, 10 + 3, 10 + 1 and 20 + 2.
    t.counters(30).cpuNanos += 1e9;
    t.counters(31).cpuNanos += 0.5e9;
    t.advance(1);
    auto s = t.collector.sample();
    ASSERT_EQ(s.apps.size(), 2u);
    const AppUsage* app = findApp(s, bundle);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, "Browser");
    EXPECT_EQ(app->pids, (std::vector<std::int32_t>{30, 31}));
    EXPECT_DOUBLE_EQ(app->cpu, 150);
    EXPECT_EQ(app->memory, 1500u);
    EXPECT_EQ(app->threads, 13);
    EXPECT_EQ(app->netIn, 11);
    EXPECT_EQ(app->netOut, 22);
    // The process list keeps the kernel's order.
    ASSERT_EQ(s.processes.size(), 3u);
    EXPECT_EQ(s.processes[1].pid, 5);

    t.collector.wantThreads = false;
    // The switch works from the next sample on, for the rows and the app sums alike; the earlier
    // 13 is not carried over.
    s = t.collector.sample();
    EXPECT_EQ(findApp(s, bundle)->threads, 0);
    EXPECT_EQ(findProcess(s, 30)->threads, 0);
}

TEST(ProcessCollector, IdentityIsWorkedOutOncePerProcess) {
    Collecting t;
    const std::string bundle = "/Applications/Browser.app";
    t.source.add(30, process(bundle + "/Contents/MacOS/Browser", 1));
    t.source.add(31, process(bundle + "/Contents/MacOS/Helper", 2));
    t.collector.sample();
    // The counts after the first sample are the reference. Path, unit and bundle are not read
    // again while the processes stay quiet and keep their start times; this is what makes repeated
    // samples cheap.
    int paths = t.source.pathReads, units = t.source.unitReads;
    EXPECT_EQ(t.apps.bundleReads, 1); // one bundle, read once
    for (int i = 0; i < 3; ++i) {
        t.advance(1);
        t.collector.sample();
    }
    EXPECT_EQ(t.source.pathReads, paths);
    EXPECT_EQ(t.source.unitReads, units);
    EXPECT_EQ(t.apps.bundleReads, 1);

    // A process that left the listing is forgotten; its pid coming back is a new process.
    t.source.order = {30};
    // This sample makes the collector forget pid 31. The newcomer has the same start time, 2, as
    // the process before it, so if the entry were still there the two would be taken for one and
    // the old group would be shown.
    t.collector.sample();
    t.source.order = {30, 31};
    t.source.processes[31] = process("/usr/bin/newcomer", 2);
    auto s = t.collector.sample();
    EXPECT_EQ(findProcess(s, 31)->groupID, "/usr/bin/newcomer");
    EXPECT_EQ(t.apps.bundleReads, 1);
}

TEST(ProcessCollector, ProcessThatExecsIsPlacedAgainAtTheNextSample) {
    struct Case {
        const char* what;
        const char* newName; // the kernel's name after the exec
        bool runs;           // its counters move, as an exec makes them
        const char* shown;   // the name the next sample shows
    };
    // Two signs lead to a new reading of the path: a changed kernel name, or counters that moved.
    // Either is enough. The last row has neither, so it keeps showing "bash" although the path in
    // the table is already python3.
    const Case cases[] = {
        {"a wrapper that execs its program", "python3", true, "python3"},
        {"a shim that execs the program of its own name", "kname", true, "python3"},
        {"a new name is read even without a visible run", "python3", false, "python3"},
        {"a process that did not run and kept its name is not read again", "kname", false, "bash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Collecting t;
        t.source.add(30, process("/usr/bin/bash", 1));
        t.source.add(31, process("/usr/bin/helper", 2)).basics.ppid = 30;
        auto s = t.collector.sample();
        ASSERT_EQ(findProcess(s, 30)->name, "bash");
        ASSERT_EQ(findProcess(s, 30)->groupID, "/usr/bin/bash");

        FakeProcess& p = t.source.processes[30];
        p.path = "/usr/bin/python3";
        p.basics.name = c.newName;
        if (c.runs) {
            t.counters(30).cpuNanos += 1e6;
            t.counters(30).faults += 40;
        }
        // Taken after the first sample, so that the difference covers the next sample alone.
        const int pathReads = t.source.pathReads;
        t.advance(1);
        s = t.collector.sample();
        EXPECT_EQ(findProcess(s, 30)->name, c.shown);
        EXPECT_EQ(findProcess(s, 30)->path, std::string("/usr/bin/") + c.shown);
        EXPECT_EQ(findProcess(s, 30)->groupID, std::string("/usr/bin/") + c.shown);
        ASSERT_TRUE(findApp(s, std::string("/usr/bin/") + c.shown));
        // Its quiet child is not read again.
        EXPECT_EQ(findProcess(s, 31)->name, "helper");
        // Just this row can demand that no path was read; in the others the path of pid 30 has to
        // be read again.
        if (!c.runs && std::string(c.newName) == "kname") {
            EXPECT_EQ(t.source.pathReads, pathReads);
        }
    }
}

TEST(ProcessCollector, LookupMetaKeepsAnEntryWhileTheStartTimeMatches) {
    Collecting t;
    t.source.add(10, process("/usr/bin/first", 5));
    // lookupMeta goes by pid and start time and does not look for an exec itself. A caller that
    // gives the same start gets the stored entry, even when the program has changed; noticing the
    // change is up to sample, as the test above shows.
    ProcessBasics bsd{1, kMyUID, "k", startedAt(5)};
    EXPECT_EQ(t.collector.lookupMeta(10, bsd).path, "/usr/bin/first");
    t.source.processes[10].path = "/usr/bin/exec-ed"; // same process, new program
    EXPECT_EQ(t.collector.lookupMeta(10, bsd).path, "/usr/bin/first");
    bsd.started.reset(); // exactly one start absent counts as different
    EXPECT_EQ(t.collector.lookupMeta(10, bsd).path, "/usr/bin/exec-ed");
    t.source.processes[10].path = "/usr/bin/third";
    EXPECT_EQ(t.collector.lookupMeta(10, bsd).path, "/usr/bin/exec-ed"); // both absent: equal
}

TEST(ProcessCollector, BundleInfoTable) {
    Collecting t;
    t.apps.bundles["/A/Display.app"] = {"Shown", "Plain", "id.display"};
    t.apps.bundles["/A/Plain.app"] = {std::nullopt, "Plain Name", std::nullopt};
    t.apps.bundles["/A/Bare.app"] = {};
    using Info = std::pair<std::string, std::optional<std::string>>;
    // The name is the display name if there is one, else the plain name, else the folder's name
    // without its last ".app". That is why "Gone.v2.app" keeps its inner dot and becomes
    // "Gone.v2". A missing identifier stays absent and is not replaced.
    EXPECT_EQ(t.collector.bundleInfo("/A/Display.app"), (Info{"Shown", "id.display"}));
    EXPECT_EQ(t.collector.bundleInfo("/A/Plain.app"), (Info{"Plain Name", std::nullopt}));
    EXPECT_EQ(t.collector.bundleInfo("/A/Bare.app"), (Info{"Bare", std::nullopt}));
    EXPECT_EQ(t.collector.bundleInfo("/A/Gone.v2.app"), (Info{"Gone.v2", std::nullopt}));
    int reads = t.apps.bundleReads;
    t.apps.bundles["/A/Bare.app"].name = "Changed";
    EXPECT_EQ(t.collector.bundleInfo("/A/Bare.app"), (Info{"Bare", std::nullopt})); // read once
    EXPECT_EQ(t.apps.bundleReads, reads);
}

TEST(ProcessCollector, AppsAsTheUserKnowsThem) {
    // A desktop seen by user 1000, with the kernel's view of units, and a few processes outside
    // any unit (as in a container, or on a machine without systemd). Other users' executables
    // are not readable.
    const std::filesystem::path tree = std::filesystem::path(VELLICOR_FIXTURES) / "apps";
    LinuxProcessSource source(tree / "proc", tree / "cgroup");
    LinuxInstalledApps apps({tree / "share"}, {});
    // 99999 is the pid given as the collector's own. No process in the fixture has it, so no group
    // is renamed to Vellicor and none is exempt from the usual grouping.
    ProcessCollector collector(source, apps, 1000, 99999);
    auto s = collector.sample();

    const std::string entries = (tree / "share/applications/").string();
    struct Case {
        const char* what;
        std::vector<std::int32_t> pids;
        std::string groupID, groupName;
    };
    // The form of the groupID tells how a row was decided: the path of a desktop entry, the path
    // of an executable, "unit:" with the service when the executables are unreadable but a unit is
    // known, and "pid:" with the topmost process when there is no such unit either.
    const Case cases[] = {
        {"init, whose executable is not readable: named by its command", {1}, "pid:1", "systemd"},
        {"kernel threads", {2, 3}, "pid:2", "kthreadd"},
        {"another user's system service, by its unit and its first process's command",
         {300, 301},
         "unit:cron.service",
         "cron"},
        {"a login over ssh: the service that started the session",
         {310, 311, 312, 313, 314},
         "unit:ssh.service",
         "sshd"},
        {"the user's service manager", {1000}, "/usr/lib/systemd/systemd", "systemd"},
        {"a terminal that keeps its tabs in its own slice, with what runs in them",
         {1010, 1011, 1012, 1013},
         entries + "org.gnome.Terminal.desktop",
         "Terminal"},
        {"an app started in a tab is its own app, with its helpers",
         {1014, 1015},
         entries + "firefox.desktop",
         "Firefox"},
        {"a tab's scope outside the terminal's app unit counts for that unit",
         {1020, 1021},
         entries + "org.gnome.Console.desktop",
         "Console"},
        {"a user service", {1030, 1031}, "/usr/bin/pipewire", "pipewire"},
        {"a server reparented to the service manager, with its panes",
         {1040, 1041},
         "/usr/bin/tmux",
         "tmux"},
        {"no units: the nearest installed app; a terminal program is none",
         {2000, 2001, 2002},
         entries + "xterm.desktop",
         "XTerm"},
        {"no units, no app: the shells go with the program init started",
         {2010, 2011, 2012},
         "/opt/runner/runner",
         "runner"},
        {"no units, another user's: named by the command of the program init started",
         {2020, 2021},
         "pid:2020",
         "containerd-shim"},
    };
    // Summed over the rows for the last check. Together with the number of apps it proves that the
    // table is complete: a process or app of the fixture that no row names would make one of the
    // two sizes differ.
    std::size_t listed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AppUsage* app = findApp(s, c.groupID);
        ASSERT_TRUE(app);
        EXPECT_EQ(app->name, c.groupName);
        auto pids = app->pids; // in the order of the fixture folder's listing
        std::sort(pids.begin(), pids.end());
        EXPECT_EQ(pids, c.pids);
        listed += c.pids.size();
    }
    EXPECT_EQ(s.apps.size(), std::size(cases));
    EXPECT_EQ(s.processes.size(), listed);
}

TEST(ProcessCollector, QuietProcessReadsOneFileAndKeepsItsFigures) {
    Collecting t;
    auto& p = t.source.add(10, process("/usr/bin/idle"));
    p.counters->footprint = 1 << 20;
    t.collector.sample(); // a new process is read whole
    // memoryAndDiskReads counts the costly part of a reading. The processor time and page faults
    // are read at each sample here, and they decide whether this part is needed.
    EXPECT_EQ(t.source.memoryAndDiskReads, 1);

    // Neither processor time nor page faults moved: the process did not run, and keeps its
    // figures (here the kernel reclaimed some of its memory meanwhile).
    t.counters(10).footprint = 1 << 19;
    t.advance(2);
    auto s = t.collector.sample();
    EXPECT_EQ(t.source.memoryAndDiskReads, 1);
    EXPECT_EQ(s.processes[0].memory, 1u << 20);

    struct Step {
        const char* what;
        double cpuNanos;
        std::uint64_t faults;
    };
    // Each sign is tried alone, since a process may fault without measurable processor time or the
    // other way round. The footprint grows by 4096 in both steps, so an old figure would be
    // noticed.
    const Step steps[] = {{"page faults", 0, 3}, {"processor time", 1e7, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        int reads = t.source.memoryAndDiskReads;
        t.counters(10).cpuNanos += step.cpuNanos;
        t.counters(10).faults += step.faults;
        t.counters(10).footprint += 4096;
        t.advance(2);
        s = t.collector.sample();
        EXPECT_EQ(t.source.memoryAndDiskReads, reads + 1);
        EXPECT_EQ(s.processes[0].memory, t.counters(10).footprint);
    }

    // However long it sleeps, it is read again now and then.
    int reads = t.source.memoryAndDiskReads;
    // The step before has just read the process, so the count of quiet samples starts afresh here.
    // Exactly one full reading has to fall within the next quietRefresh samples.
    for (std::uint64_t i = 0; i < ProcessCollector::quietRefresh; ++i) {
        t.advance(2);
        t.collector.sample();
    }
    EXPECT_EQ(t.source.memoryAndDiskReads, reads + 1);
}

TEST(ProcessCollector, ProcessOfOneThreadThatDidNotRunKeepsItsWholeReading) {
    Collecting t;
    // The shortcut by run time is for processes of one thread. With two, the parent is read at
    // every sample and accounts for the single read counted below.
    t.source.add(5, process("/usr/bin/parent")).counters->threads = 2;
    auto& p = t.source.add(10, process("/usr/bin/sleeper", 1));
    p.basics.ppid = 5;
    p.counters->threads = 1;
    p.counters->footprint = 4096;
    // The shortcut needs two samples to prepare: this one reads the process, the next notes its
    // run time, and the third has something to compare that with.
    t.collector.sample();
    t.advance(2);
    t.collector.sample(); // the first look at its run time

    auto readsOfTheOther = [&](auto&& sample) {
        // reads is a running total over the whole test, so the cost of one sample is the
        // difference around it. Here it counts the reads of whole processes, not the looks at a
        // run time.
        int before = t.source.reads;
        t.advance(2);
        auto s = sample();
        return std::pair{t.source.reads - before, s};
    };
    auto [reads, s] = readsOfTheOther([&] { return t.collector.sample(); });
    EXPECT_EQ(reads, 1); // the parent's alone
    const ProcessUsage* sleeper = findProcess(s, 10);
    ASSERT_TRUE(sleeper);
    EXPECT_EQ(sleeper->ppid, 5);
    EXPECT_EQ(sleeper->started, startedAt(1));
    EXPECT_EQ(sleeper->memory, 4096u);
    EXPECT_EQ(sleeper->groupID, "/usr/bin/parent");

    // Its parent ends: the kernel hands it to init without it running, so it is read again.
    t.source.order = {10};
    t.source.processes[10].basics.ppid = 1;
    std::tie(reads, s) = readsOfTheOther([&] { return t.collector.sample(); });
    // Pid 10 is now the only one listed, so this read is its own. Keeping the old reading would go
    // on showing parent 5, which no longer exists.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(findProcess(s, 10)->ppid, 1);
    // With the new parent noted, the process counts as quiet again and needs no read at all.
    std::tie(reads, s) = readsOfTheOther([&] { return t.collector.sample(); });
    EXPECT_EQ(reads, 0);

    // It runs.
    t.counters(10).cpuNanos += 1e6;
    std::tie(reads, s) = readsOfTheOther([&] { return t.collector.sample(); });
    EXPECT_EQ(reads, 1);
}

TEST(ProcessCollector, DiskFiguresAreEachProcessOwn) {
    constexpr std::uint64_t MB = 1'000'000;
    // The kernel adds the disk counters of a child it reaps to its parent's. A shell runs a
    // copy that writes 20 MB per two seconds; the shell itself neither runs nor writes.
    struct Case {
        const char* what;
        bool zombieSeen;         // the copy is seen once more, ended but not yet reaped
        std::uint64_t parentOwn; // what the shell writes itself as the copy ends
        double parentRate;       // bytes per second when the copy has gone
    };
    // The copy writes 20 + 20 + 10 = 50 MB in all. When it is not seen ended, the last sample knew
    // of 40, so the shell keeps 50 - 40 = 10 MB over 2 s, or 5 MB per second. Seen ended, all 50
    // are known and nothing remains. With 4 MB of the shell's own, (54 - 40) / 2 gives 7.
    const Case cases[] = {
        // The last 10 MB came after the last sample that saw the copy: counted for the shell,
        // so that no byte is lost.
        {"ended between samples", false, 0, 5 * MB},
        {"seen ended", true, 0, 0},
        {"the shell's own writes stay", false, 4 * MB, 7 * MB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Collecting t;
        // The copy is an app of its own here, so that the two figures show apart.
        const std::string copyApp = "/apps/dd.desktop";
        // Without this entry the copy would join the shell's group through its parent, and the
        // bytes taken off one could not be told from those of the other.
        t.apps.byExecutable["/usr/bin/dd"] = {copyApp, "dd.desktop", "dd"};
        t.source.add(100, process("/usr/bin/sh"));
        t.source.add(101, process("/usr/bin/dd", 1)).basics.ppid = 100;
        t.collector.sample();
        for (int i = 0; i < 2; ++i) {
            t.counters(101).cpuNanos += 1e8;
            t.counters(101).diskWrite += 20 * MB;
            t.advance(2);
            auto s = t.collector.sample();
            ASSERT_TRUE(findApp(s, copyApp) && findApp(s, "/usr/bin/sh"));
            EXPECT_DOUBLE_EQ(findApp(s, copyApp)->diskWrite, 10 * MB);
            EXPECT_EQ(findApp(s, "/usr/bin/sh")->diskWrite, 0);
        }
        t.counters(101).cpuNanos += 1e8;
        t.counters(101).diskWrite += 10 * MB;
        if (c.zombieSeen) {
            t.advance(2);
            t.collector.sample();
        }
        // Reaped: the shell's counter takes the copy's 50 MB, though the shell did not run.
        t.counters(100).diskWrite += t.counters(101).diskWrite + c.parentOwn;
        // The shell's processor time and faults stand still, so the child's leaving has to be
        // enough for the shell's disk counters to be read again. Otherwise the 5 MB per second of
        // the first case would show as 0.
        t.source.order = {100};
        t.advance(2);
        auto s = t.collector.sample();
        ASSERT_TRUE(findApp(s, "/usr/bin/sh"));
        EXPECT_DOUBLE_EQ(findApp(s, "/usr/bin/sh")->diskWrite, c.parentRate);
        EXPECT_FALSE(findApp(s, copyApp));
    }
}

TEST(ProcessCollector, ChildrenEndingTogetherAreTakenOffTheAncestorThatStays) {
    Collecting t;
    t.source.add(200, process("/usr/bin/make"));
    auto& cc = t.source.add(201, process("/usr/bin/cc", 1));
    cc.basics.ppid = 200;
    auto& as = t.source.add(202, process("/usr/bin/as", 2));
    as.basics.ppid = 201;
    // One child has only read and the other only written, so a wrong figure for make shows which
    // of the two was not taken off.
    t.counters(201).diskRead = 3000;
    t.counters(202).diskWrite = 8000;
    t.collector.sample();
    // "as" ends and "cc" reaps it, then "cc" ends and "make" reaps it: make's counters hold
    // both, as of their ends.
    t.counters(200).cpuNanos += 1e8;
    t.counters(200).diskRead += 3000;
    t.counters(200).diskWrite += 8000 + 500; // and 500 of its own
    // Both leave in the same interval, and the parent of "as" is gone as well, so its 8000 bytes
    // must be taken off the next ancestor still listed, make. That leaves 3000 - 3000 = 0 bytes
    // read and 8500 - 8000 = 500 written over one second.
    t.source.order = {200};
    t.advance(1);
    auto s = t.collector.sample();
    ASSERT_TRUE(findApp(s, "/usr/bin/make"));
    EXPECT_EQ(findApp(s, "/usr/bin/make")->diskRead, 0);
    EXPECT_DOUBLE_EQ(findApp(s, "/usr/bin/make")->diskWrite, 500);
}

TEST(ProcessCollector, ProcessorTimeOfProcessesThatEndedIsCountedApart) {
    Collecting t;
    t.source.add(200, process("/usr/bin/make"));
    auto& cc = t.source.add(201, process("/usr/bin/cc", 1));
    cc.basics.ppid = 200;
    auto& as = t.source.add(202, process("/usr/bin/as", 2));
    as.basics.ppid = 201;
    t.counters(201).cpuNanos = 2e9;
    t.counters(201).childCpuNanos = 1e9; // an earlier child of its own
    t.counters(202).cpuNanos = 3e9;
    t.collector.sample();
    // The clock has not moved since the sample before, so there is no interval to divide by; the
    // result has to be 0 and not an infinite or undefined number.
    EXPECT_EQ(t.collector.sample().endedCPU, 0) << "no time has passed";

    // Over one second: "as" runs 0.2 s more and ends, "cc" reaps it, runs 0.1 s more and ends,
    // "make" reaps it; a compiler that started and ended meanwhile, never listed, ran 0.4 s.
    // make's counter of reaped time takes all of it; what earlier samples counted is not
    // counted again.
    t.counters(200).cpuNanos += 1e7;
    // The sum is 6.7e9 ns: 2.1e9 from cc itself, 4.2e9 that cc had reaped, and 0.4e9 from the
    // compiler that was not listed. Earlier samples had already seen 2e9 + 1e9 for cc and 3e9 for
    // "as", 6e9 together. The remaining 0.7e9 over one second is 70 percent.
    t.counters(200).childCpuNanos += (2e9 + 1e8) + (1e9 + 3e9 + 2e8) + 4e8;
    t.source.order = {200};
    t.advance(1);
    auto s = t.collector.sample();
    EXPECT_NEAR(s.endedCPU, 70, 1e-9); // 0.2 + 0.1 + 0.4 s in one second
    EXPECT_NEAR(findApp(s, "/usr/bin/make")->cpu, 1, 1e-9) << "make's own time stays its own";

    // Nothing more ended: nothing is counted.
    t.counters(200).cpuNanos += 1e7;
    t.advance(1);
    EXPECT_EQ(t.collector.sample().endedCPU, 0);
}

namespace {

// The same process table, made to look as if every process ran before every read: the
// collector then reads memory and disk of all of them every time.
class AlwaysRunning final : public ProcessSource {
public:
    // inner is held by reference, so it has to outlive this object. What is not changed below goes
    // straight to it.
    explicit AlwaysRunning(FakeProcessSource& inner) : inner_(inner) {}
    std::vector<std::int32_t> pids() override { return inner_.pids(); }
    std::optional<ProcessBasics> basics(std::int32_t pid) override { return inner_.basics(pid); }
    std::optional<ProcessCounters> counters(std::int32_t pid) override {
        return inner_.counters(pid);
    }
    std::optional<ProcessReading> read(std::int32_t pid) override {
        auto r = inner_.read(pid);
        // The number added grows with each call, so the faults of a process are higher at every
        // read than at the one before, which the collector takes as a sign that it ran.
        if (r && r->counters) r->counters->faults += ++reads_;
        return r;
    }
    bool readMemoryAndDisk(std::int32_t pid, ProcessCounters& counters) override {
        // The inner table counts this call too, so the test subtracts this figure to find how many
        // reads the other collector made.
        ++memoryAndDiskReads;
        return inner_.readMemoryAndDisk(pid, counters);
    }
    std::optional<ProcessRunTime> readRunTime(std::int32_t pid) override {
        auto runTime = inner_.readRunTime(pid);
        // The same for the run time of processes with one thread. If it stood still, the collector
        // would keep their earlier reading and not call read at all.
        if (runTime) runTime->runs += ++reads_;
        return runTime;
    }
    std::optional<std::string> executablePath(std::int32_t pid) override {
        return inner_.executablePath(pid);
    }
    std::optional<std::string> workingFolder(std::int32_t pid) override {
        return inner_.workingFolder(pid);
    }
    std::optional<std::string> commandLine(std::int32_t pid) override {
        return inner_.commandLine(pid);
    }
    std::optional<ProcessUnit> unit(std::int32_t pid) override { return inner_.unit(pid); }
    std::uint64_t clockNanos() override { return inner_.clockNanos(); }
    int memoryAndDiskReads = 0;

private:
    FakeProcessSource& inner_;
    std::uint64_t reads_ = 0;
};

// Turns the rates back into bytes, so seconds has to be the interval between the two samples that
// gave them.
double diskBytes(const ProcessCollector::Sample& s, double seconds) {
    double sum = 0;
    for (const auto& app : s.apps)
        sum += (app.diskRead + app.diskWrite) * seconds;
    return sum;
}

} // namespace

TEST(ProcessCollector, AMinuteOfSamplesCountsTheSameDiskBytesWithTheShortcut) {
    // Thirty samples two seconds apart of a small machine: a daemon that wakes every third
    // sample, a process that never runs, a shell whose short-lived children write and end
    // (the shell reaps them without running long enough to show), and a chain of three whose
    // two youngest end together. A process moves its counters only while it runs, as the
    // kernel has it, except for what a parent gains from a child it reaps.
    FakeProcessSource source;
    FakeInstalledApps apps;
    AlwaysRunning everyone(source);
    ProcessCollector withShortcut(source, apps, kMyUID, kMe);
    ProcessCollector readingAll(everyone, apps, kMyUID, kMe);

    source.add(10, process("/usr/bin/sh")).counters->threads = 1;
    source.add(20, process("/usr/sbin/daemon")).counters->threads = 4;
    source.add(30, process("/usr/bin/idle")).counters->threads = 1;
    // Bytes from before the first sample. They are part of the base and must not show up in any
    // total, however rarely this process is read.
    source.processes[30].counters->diskRead = 123456;
    source.add(40, process("/usr/bin/make")).counters->threads = 1;
    source.add(41, process("/usr/bin/cc", 1)).basics.ppid = 40;
    source.add(42, process("/usr/bin/as", 2)).basics.ppid = 41;
    // Processor time and faults move along with the disk counters. A disk change without them
    // would go unnoticed by the collector with the shortcut, which goes by these signs.
    auto run = [&](std::int32_t pid, std::uint64_t read, std::uint64_t written) {
        ProcessCounters& c = *source.processes[pid].counters;
        c.cpuNanos += 1e7;
        c.faults += 5;
        c.diskRead += read;
        c.diskWrite += written;
    };
    // The parent gains the child's bytes but neither processor time nor faults, so it does not
    // look as if it ran. The child's counters include whatever it reaped itself, and taking it out
    // of order ends its listing while its entry stays in the table.
    auto reap = [&](std::int32_t parent, std::int32_t child) {
        const ProcessCounters& c = *source.processes[child].counters;
        source.processes[parent].counters->diskRead += c.diskRead;
        source.processes[parent].counters->diskWrite += c.diskWrite;
        std::erase(source.order, child);
    };

    double total = 0;
    std::int32_t nextChild = 100;
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        if (i % 3 == 0) run(20, 1'000'000, 500'000);
        // Each copy lives for five samples: it appears without having written, writes 3 MB before
        // each of the next three, then 1 MB more and is reaped before the fifth. The collectors
        // see 9 of its 10 MB in its own counters, and the last one has to come out of the shell's.
        if (i % 5 == 0) {
            source.add(nextChild, process("/usr/bin/cp", i)).basics.ppid = 10;
        } else if (i % 5 < 4) {
            run(nextChild, 0, 3'000'000);
        } else {
            run(nextChild, 0, 1'000'000); // after the last sample that saw it
            reap(10, nextChild++);
        }
        if (i > 0 && i < 12) run(42, 200'000, 700'000);
        // The youngest goes first: 42 is added to 41, and 41, now holding both, to 40. In the
        // other order the bytes of 42 would not reach process 40.
        if (i == 12) {
            reap(41, 42);
            reap(40, 41);
        }
        source.clock += 2'000'000'000;
        // Both collectors sample the same state at the same clock time, so nothing may change the
        // table between these two calls.
        auto a = withShortcut.sample();
        auto b = readingAll.sample();
        EXPECT_NEAR(diskBytes(a, 2), diskBytes(b, 2), 1e-3);
        total += diskBytes(a, 2);
    }
    // About 83 MB are expected: 60 from the copies, 13.5 from the daemon after its base, 9.9 from
    // the chain. The lower bound rules out that the two collectors agree merely because both
    // report next to nothing.
    EXPECT_GT(total, 30e6);
    // The table counts both collectors' reads.
    const int shortcutReads = source.memoryAndDiskReads - everyone.memoryAndDiskReads;
    // Equal totals would also come from a collector that reads everything each time, so the one
    // with the shortcut must need fewer than half as many reads.
    EXPECT_LT(shortcutReads * 2, everyone.memoryAndDiskReads);
}
