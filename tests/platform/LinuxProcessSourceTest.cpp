#include "platform/LinuxProcessSource.h"

#include "platform/ProcFiles.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

const fs::path fixtures = VELLICOR_FIXTURES;

Time bootPlusTicks(std::uint64_t ticks) {
    auto tck = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    return Time{} + std::chrono::seconds(1700000000) +
           std::chrono::duration_cast<Time::duration>(
               std::chrono::nanoseconds(ticks * 1'000'000'000 / tck));
}

std::uint64_t pageSize() {
    return static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

double ticksToNanos(double ticks) {
    return ticks * 1e9 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A copy of the fixture tree that a test may change.
struct TreeCopy {
    fs::path root;
    explicit TreeCopy(const std::string& name) {
        root = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(fixtures / "proc", root / "proc",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    ~TreeCopy() { fs::remove_all(root); }
    // Rewrites a file in place (same inode), as /proc does with its text.
    void rewrite(const std::string& file, const std::string& text) const {
        std::ofstream(root / "proc" / file, std::ios::trunc) << text;
    }
};

} // namespace

TEST(LinuxProcessSource, ListsNumericEntriesOnly) {
    LinuxProcessSource source(fixtures / "proc", fixtures / "cgroup");
    auto pids = source.pids();
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (std::vector<std::int32_t>{1, 2, 4242, 4300, 5000, 6000}));
}

TEST(LinuxProcessSource, ReadsFixtureProcesses) {
    LinuxProcessSource source(fixtures / "proc", fixtures / "cgroup");
    struct Case {
        std::int32_t pid;
        std::int32_t ppid;
        std::uint32_t uid;
        std::string name;
        std::uint64_t startTicks;
        double cpuTicks;
        std::uint64_t privatePages;
        std::uint64_t diskRead, diskWrite;
        std::uint64_t peakKiB;
        std::int64_t threads;
        std::uint64_t faults; // own and reaped children's, minor and major
        std::optional<std::string> path;
        std::optional<std::string> cwd;
        std::string commandLine;
    };
    const Case cases[] = {
        {1, 0, 0, "systemd", 1, 1400, 1000, 1000, 2000, 14000, 1, 110, "/usr/lib/systemd/systemd",
         "/", std::string("/sbin/init\0splash\0", 18)},
        // Kernel thread: no executable, no working folder, empty arguments, no io.
        {2, 0, 0, "kthreadd", 1, 0, 0, 0, 0, 0, 1, 100, std::nullopt, std::nullopt, ""},
        // The effective user id counts; the executable lost its file ("(deleted)" dropped).
        {4242, 1, 1000, "a) (b", 5000, 300, 2000, 4096, 8192, 16000, 3, 100, "/opt/Tools/tool",
         "/home/dev/project", std::string("tool\0--flag\0\0last\0", 18)},
        // Another user's process: its io and links are refused.
        {5000, 1, 0, "rootd", 3000, 10, 300, 0, 0, 0, 4, 100, std::nullopt, std::nullopt,
         std::string("/usr/sbin/rootd\0", 16)},
        // Names and paths come as the kernel gives them; callers decode them.
        {6000, 1, 1000, "bad\xff", 7000, 0, 5, 0, 0, 0, 1, 100, "/home/dev/bin/bad\xff",
         std::nullopt, std::string("bad\xffname\0", 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        auto b = source.basics(c.pid);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->ppid, c.ppid);
        EXPECT_EQ(b->uid, c.uid);
        EXPECT_EQ(b->name, c.name);
        EXPECT_EQ(b->started, bootPlusTicks(c.startTicks));

        auto counters = source.counters(c.pid);
        ASSERT_TRUE(counters);
        EXPECT_DOUBLE_EQ(counters->cpuNanos, ticksToNanos(c.cpuTicks));
        EXPECT_EQ(counters->footprint, c.privatePages * pageSize());
        EXPECT_EQ(counters->diskRead, c.diskRead);
        EXPECT_EQ(counters->diskWrite, c.diskWrite);
        EXPECT_EQ(counters->peakFootprint, c.peakKiB * 1024);
        EXPECT_EQ(counters->energy, 0u);
        EXPECT_EQ(counters->threads, c.threads);

        EXPECT_EQ(counters->faults, c.faults);

        // The per-sample reads give the same, without the peak: first what "stat" tells...
        auto reading = source.read(c.pid);
        ASSERT_TRUE(reading && reading->counters);
        EXPECT_EQ(reading->basics.name, b->name);
        EXPECT_EQ(reading->basics.uid, b->uid);
        EXPECT_EQ(reading->basics.started, b->started);
        EXPECT_DOUBLE_EQ(reading->counters->cpuNanos, counters->cpuNanos);
        EXPECT_EQ(reading->counters->threads, counters->threads);
        EXPECT_EQ(reading->counters->faults, c.faults);
        EXPECT_EQ(reading->counters->footprint, 0u);
        // ... then memory and disk.
        ASSERT_TRUE(source.readMemoryAndDisk(c.pid, *reading->counters));
        EXPECT_EQ(reading->counters->footprint, counters->footprint);
        EXPECT_EQ(reading->counters->diskRead, counters->diskRead);
        EXPECT_EQ(reading->counters->diskWrite, counters->diskWrite);

        EXPECT_EQ(source.executablePath(c.pid), c.path);
        EXPECT_EQ(source.workingFolder(c.pid), c.cwd);
        EXPECT_EQ(source.commandLine(c.pid), c.commandLine);
    }
    // The processor time of the children init has reaped, in both reads.
    EXPECT_DOUBLE_EQ(source.counters(1)->childCpuNanos, ticksToNanos(750));
    EXPECT_DOUBLE_EQ(source.read(1)->counters->childCpuNanos, ticksToNanos(750));
    EXPECT_DOUBLE_EQ(source.read(4242)->counters->childCpuNanos, 0);
    for (std::int32_t missing : {3, 99999}) {
        EXPECT_FALSE(source.basics(missing));
        EXPECT_FALSE(source.counters(missing));
        EXPECT_FALSE(source.read(missing));
        ProcessCounters none;
        EXPECT_FALSE(source.readMemoryAndDisk(missing, none));
        EXPECT_FALSE(source.executablePath(missing));
        EXPECT_FALSE(source.commandLine(missing));
    }
}

TEST(LinuxProcessSource, UnitsAndTheirFirstProcess) {
    LinuxProcessSource source(fixtures / "proc", fixtures / "cgroup");
    using Kind = ProcessUnit::Kind;
    using Ids = std::vector<std::string>;
    struct Case {
        std::int32_t pid;
        std::optional<Kind> kind; // absent: no unit
        std::string name;
        std::int32_t leader;
        Ids appIds;
    };
    const std::string editor = "app-gnome-org.example.Editor-4242.scope";
    const Case cases[] = {
        // 4300 (in a sub-group) started after 4242; the listed 4999 is gone.
        {4242, Kind::app, editor, 4242, {"gnome", "org.example.Editor", "4242"}},
        {4300, Kind::app, editor, 4242, {"gnome", "org.example.Editor", "4242"}},
        {5000, Kind::service, "rootd.service", 5000, {}},
        // Neither a login session nor the service manager is grouped by its first process.
        {6000, Kind::scope, "session-2.scope", 0, {}},
        {1, Kind::manager, "init.scope", 0, {}},
        {2, std::nullopt, "", 0, {}}, // the root of the hierarchy
        {99999, std::nullopt, "", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        auto unit = source.unit(c.pid);
        ASSERT_EQ(unit.has_value(), c.kind.has_value());
        if (!unit) continue;
        EXPECT_EQ(unit->kind, *c.kind);
        EXPECT_EQ(unit->name, c.name);
        EXPECT_EQ(unit->leader, c.leader);
        EXPECT_EQ(unit->appIds, c.appIds);
    }
}

TEST(LinuxProcessSource, KeptDescriptorsReadFreshTextAndCloseWithTheProcess) {
    TreeCopy tree("vellicor-kept");
    LinuxProcessSource source(tree.root / "proc", tree.root / "cgroup", 100);
    source.pids();
    ProcessCounters c;
    ASSERT_TRUE(source.read(4242));
    EXPECT_EQ(source.keptDescriptorCount(), 1u); // the first step keeps "stat" alone
    ASSERT_TRUE(source.readMemoryAndDisk(4242, c));
    ASSERT_TRUE(source.read(5000) && source.readMemoryAndDisk(5000, c));
    EXPECT_EQ(source.keptDescriptorCount(), 5u); // stat, statm, io; stat, statm (io refused)

    // The run time, from a file of its own, through a descriptor kept like the others.
    EXPECT_EQ(source.readRunTime(4242), (ProcessRunTime{123456789, 42}));
    EXPECT_EQ(source.keptDescriptorCount(), 6u);
    tree.rewrite("4242/schedstat", "123456999 1000 43\n");
    EXPECT_EQ(source.readRunTime(4242), (ProcessRunTime{123456999, 43}));
    EXPECT_FALSE(source.readRunTime(5000)); // the fixture has none
    EXPECT_FALSE(source.readRunTime(99999));

    tree.rewrite("4242/statm", "50000 9000 1000 100 0 2000 0\n");
    tree.rewrite("4242/io", "read_bytes: 1\nwrite_bytes: 2\n");
    ASSERT_TRUE(source.read(4242) && source.readMemoryAndDisk(4242, c));
    EXPECT_EQ(c.footprint, 8000 * pageSize());
    EXPECT_EQ(c.diskWrite, 2u);
    EXPECT_EQ(source.keptDescriptorCount(), 6u);

    fs::remove_all(tree.root / "proc" / "4242");
    auto pids = source.pids();
    EXPECT_EQ(std::count(pids.begin(), pids.end(), 4242), 0);
    EXPECT_EQ(source.keptDescriptorCount(), 2u);
}

TEST(LinuxProcessSource, KeepsNoMoreDescriptorsThanAllowed) {
    TreeCopy tree("vellicor-budget");
    LinuxProcessSource source(tree.root / "proc", tree.root / "cgroup", 4);
    ProcessCounters c;
    for (std::int32_t pid : source.pids())
        EXPECT_TRUE(source.read(pid) && source.readMemoryAndDisk(pid, c)) << pid;
    EXPECT_EQ(source.keptDescriptorCount(), 4u);
    // Beyond the budget it reads by opening and closing, with the same result.
    for (std::int32_t pid : source.pids())
        EXPECT_TRUE(source.read(pid) && source.readMemoryAndDisk(pid, c)) << pid;
    EXPECT_EQ(source.keptDescriptorCount(), 4u);
    ASSERT_TRUE(source.read(4242) && source.readMemoryAndDisk(4242, c));
    EXPECT_EQ(c.diskWrite, 8192u);
}

TEST(LinuxProcessSource, ProcessThatEndedIsNoLongerRead) {
    LinuxProcessSource source("/proc", "/sys/fs/cgroup", 100);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    source.pids();
    auto reading = source.read(child);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->basics.ppid, ::getpid());
    EXPECT_EQ(reading->basics.uid, ::geteuid());
    EXPECT_TRUE(reading->basics.started);
    ProcessCounters c;
    ASSERT_TRUE(source.readMemoryAndDisk(child, c));
    EXPECT_GT(c.footprint, 0u);
    // Once it waits in pause(), it does not run.
    for (int i = 0; i < 200; ++i) {
        std::ifstream file("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(file)), {});
        if (auto st = parseProcStat(text); st && st->state == 'S') break;
        ::usleep(10'000);
    }
    auto runTime = source.readRunTime(child);
    ASSERT_TRUE(runTime);
    EXPECT_GT(runTime->runs, 0u);
    ::usleep(20'000);
    EXPECT_EQ(source.readRunTime(child), runTime);
    EXPECT_GE(source.keptDescriptorCount(), 3u);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Through its kept descriptors the ended process answers an error, not old text.
    EXPECT_FALSE(source.readRunTime(child));
    EXPECT_FALSE(source.readMemoryAndDisk(child, c));
    EXPECT_FALSE(source.read(child));
    EXPECT_EQ(source.keptDescriptorCount(), 0u);
}
