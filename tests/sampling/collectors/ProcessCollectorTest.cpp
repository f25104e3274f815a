#include "sampling/collectors/ProcessCollector.h"

#include "fakes/FakeInstalledApps.h"
#include "fakes/FakeProcessSource.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

constexpr std::uint32_t kMyUID = 501;
constexpr std::int32_t kMe = 900;

Time startedAt(int seconds) {
    return Time{} + std::chrono::seconds(1'700'000'000 + seconds);
}

FakeProcess process(std::optional<std::string> path, int started = 0, std::uint32_t uid = kMyUID,
                    std::string name = "kname") {
    FakeProcess p;
    p.basics = ProcessBasics{1, uid, std::move(name), startedAt(started)};
    p.path = std::move(path);
    return p;
}

struct Collecting {
    FakeProcessSource source;
    FakeInstalledApps apps;
    ProcessCollector collector{source, apps, kMyUID, kMe};

    void advance(double seconds) { source.clock += static_cast<std::uint64_t>(seconds * 1e9); }
    ProcessCounters& counters(std::int32_t pid) { return *source.processes[pid].counters; }
};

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
    const Case cases[] = {
        {"half a core", 1e9, 0, 0, 0, 50, 0, 0, 0},
        {"not capped at one core", 3e9, 0, 0, 0, 150, 0, 0, 0},
        {"disk", 0, 4096, 10'485'760, 0, 0, 2048, 5'242'880, 0},
        {"energy", 0, 0, 0, 4'000'000'000, 0, 0, 0, 2},
        {"counters going backwards", -1e9, -100, -100, -5, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Collecting t;
        t.collector.wantThreads = true;
        auto& p = t.source.add(10, process("/usr/bin/tool"));
        *p.counters = ProcessCounters{5e9, 1 << 20, 0, 1000, 1000, 1000, 4};

        auto first = t.collector.sample();
        ASSERT_EQ(first.processes.size(), 1u);
        EXPECT_EQ(first.processes[0].cpu, 0);
        EXPECT_EQ(first.processes[0].memory, 1u << 20);
        EXPECT_EQ(first.processes[0].threads, 4);
        ASSERT_EQ(first.apps.size(), 1u);
        EXPECT_EQ(first.apps[0].cpu, 0);
        EXPECT_EQ(first.apps[0].diskWrite, 0);
        EXPECT_EQ(first.apps[0].energy, 0);

        auto& k = t.counters(10);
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
        t.apps.bundles["/Applications/Big.app"] = BundleFacts{};
        t.apps.byId["org.example.Editor"] = {"/apps/org.example.Editor.desktop",
                                             "org.example.Editor.desktop", "Editor"};
        t.apps.byExecutable["/usr/lib/firefox/firefox"] = {"/apps/firefox.desktop",
                                                           "firefox.desktop", "Firefox"};
        if (c.leaderPath) {
            auto& leader =
                t.source.add(100, process(c.leaderPathReadable ? c.leaderPath : std::nullopt));
            leader.unit = DesktopUnit{100, c.unitIds};
        }
        auto& subject = t.source.add(200, process(c.path));
        if (c.leaderPath)
            subject.unit = DesktopUnit{100, c.unitIds};
        else if (!c.unitIds.empty())
            subject.unit = DesktopUnit{200, c.unitIds};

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
    t.source.add(kMe, process("/home/dev/Applications/Vellicor/vellicor"));
    t.source.add(kMe + 1, process("/usr/bin/other"));
    auto s = t.collector.sample();
    const AppUsage* app = findApp(s, "/home/dev/Applications/Vellicor/vellicor");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, "Vellicor");
    EXPECT_EQ(findProcess(s, kMe)->name, "vellicor");
    EXPECT_EQ(findApp(s, "/usr/bin/other")->name, "other");
}

TEST(ProcessCollector, KernelThreadsMakeOneGroup) {
    Collecting t;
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
    main.unit = DesktopUnit{30, {}};
    *main.counters = ProcessCounters{0, 1000, 0, 0, 0, 0, 10};
    t.source.add(5, process("/usr/bin/elsewhere"));
    auto& helper = t.source.add(31, process("/usr/lib/helper"));
    helper.unit = DesktopUnit{30, {}};
    *helper.counters = ProcessCounters{0, 500, 0, 0, 0, 0, 3};
    t.collector.networkRates = {{30, {10, 20}}, {31, {1, 2}}};

    t.collector.sample();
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
    t.collector.sample();
    t.source.order = {30, 31};
    t.source.processes[31] = process("/usr/bin/newcomer", 2);
    auto s = t.collector.sample();
    EXPECT_EQ(findProcess(s, 31)->groupID, "/usr/bin/newcomer");
    EXPECT_EQ(t.apps.bundleReads, 1);
}

TEST(ProcessCollector, LookupMetaKeepsAnEntryWhileTheStartTimeMatches) {
    Collecting t;
    t.source.add(10, process("/usr/bin/first", 5));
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
    EXPECT_EQ(t.collector.bundleInfo("/A/Display.app"), (Info{"Shown", "id.display"}));
    EXPECT_EQ(t.collector.bundleInfo("/A/Plain.app"), (Info{"Plain Name", std::nullopt}));
    EXPECT_EQ(t.collector.bundleInfo("/A/Bare.app"), (Info{"Bare", std::nullopt}));
    EXPECT_EQ(t.collector.bundleInfo("/A/Gone.v2.app"), (Info{"Gone.v2", std::nullopt}));
    int reads = t.apps.bundleReads;
    t.apps.bundles["/A/Bare.app"].name = "Changed";
    EXPECT_EQ(t.collector.bundleInfo("/A/Bare.app"), (Info{"Bare", std::nullopt})); // read once
    EXPECT_EQ(t.apps.bundleReads, reads);
}
