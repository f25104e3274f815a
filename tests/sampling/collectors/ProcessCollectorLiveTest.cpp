// The collector on this machine's own /proc, with children that really spin.

#include "sampling/collectors/ProcessCollector.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;

namespace {

std::atomic<bool> spinForever{true};

[[noreturn]] void spin() {
    volatile std::uint64_t n = 0;
    while (spinForever.load(std::memory_order_relaxed))
        n = n + 1;
    ::_exit(0);
}

// A child process with `threads` threads that each keep one core busy.
pid_t spinningChild(int threads) {
    pid_t pid = ::fork();
    if (pid == 0) {
        for (int i = 1; i < threads; ++i)
            std::thread(spin).detach();
        spin();
    }
    return pid;
}

const ProcessUsage* findProcess(const ProcessCollector::Sample& s, std::int32_t pid) {
    for (const auto& p : s.processes)
        if (p.pid == pid) return &p;
    return nullptr;
}

} // namespace

// The child's processor time in seconds, read straight from the kernel, so the collector's
// figure can be checked against what the child really got: on a loaded machine (a CI runner
// with two cores running other tests) a spinning thread may get less than a whole core.
double cpuSecondsOf(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return -1;
    char buf[1024] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    std::string text(buf, n);
    auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

TEST(ProcessCollectorLive, SpinningThreadsShowAsPercentOfOneCore) {
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        pid_t child = spinningChild(threads);
        ASSERT_GT(child, 0);
        ProcessCollector collector;
        collector.wantThreads = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let its threads start

        double cpuBefore = cpuSecondsOf(child);
        auto wallBefore = std::chrono::steady_clock::now();
        auto first = collector.sample();
        for (const auto& p : first.processes)
            EXPECT_EQ(p.cpu, 0) << p.pid;
        for (const auto& a : first.apps) {
            EXPECT_EQ(a.cpu, 0) << a.id;
            EXPECT_EQ(a.diskRead, 0) << a.id;
            EXPECT_EQ(a.diskWrite, 0) << a.id;
            EXPECT_EQ(a.energy, 0) << a.id;
        }
        ASSERT_TRUE(findProcess(first, child));
        EXPECT_EQ(findProcess(first, child)->threads, threads);

        // What the kernel says the child got over (about) the same interval, in percent of one
        // core. Tick granularity and the few microseconds between the two reads allow a margin.
        // On a loaded machine a sample may reach the child well after the sample's own time,
        // so a later interval gets a chance when one does not line up.
        ProcessCollector::Sample second;
        const ProcessUsage* p = nullptr;
        double expected = 0;
        for (int interval = 0; interval < 3; ++interval) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            second = collector.sample();
            const auto wallAfter = std::chrono::steady_clock::now();
            const double cpuAfter = cpuSecondsOf(child);
            p = findProcess(second, child);
            ASSERT_TRUE(p);
            expected = (cpuAfter - cpuBefore) /
                       std::chrono::duration<double>(wallAfter - wallBefore).count() * 100;
            if (std::abs(p->cpu - expected) <= 12 + 0.1 * expected) break;
            cpuBefore = cpuAfter;
            wallBefore = wallAfter;
        }
        EXPECT_NEAR(p->cpu, expected, 12 + 0.1 * expected);
        EXPECT_GT(p->cpu, 5);                      // it did spin
        EXPECT_LE(p->cpu, threads * 100.0 * 1.15); // never more than its threads can use
        EXPECT_EQ(p->ppid, ::getpid());
        EXPECT_GT(p->memory, 0u);

        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Gone from the next sample.
        EXPECT_FALSE(findProcess(collector.sample(), child));
    }
}

TEST(ProcessCollectorLive, OwnProcessIsInTheVellicorGroup) {
    ProcessCollector collector;
    auto s = collector.sample();
    const ProcessUsage* me = findProcess(s, ::getpid());
    ASSERT_TRUE(me && me->groupID);
    // Other copies of this test program may share the group and come first in the list, so
    // ask for this process's own identity.
    auto bsd = Proc::bsdInfo(::getpid());
    ASSERT_TRUE(bsd);
    const auto& meta = collector.lookupMeta(::getpid(), *bsd);
    EXPECT_EQ(meta.groupID, *me->groupID);
    EXPECT_EQ(meta.groupName, "Vellicor");
}

namespace {

std::string commOf(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "r");
    if (!f) return {};
    char buf[64] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    std::string text(buf, n);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string exeOf(pid_t pid) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// A shell that waits for a line on its input, then replaces itself with `program`, as a
// wrapper does once it has set things up. Killed and reaped when it goes.
struct ExecingShell {
    pid_t pid = -1;
    int input = -1;

    explicit ExecingShell(const std::string& program) {
        int toChild[2];
        if (::pipe(toChild) != 0) return;
        const std::string script = "read line; exec " + program + " 60";
        pid = ::fork();
        if (pid == 0) {
            ::dup2(toChild[0], 0);
            ::close(toChild[0]);
            ::close(toChild[1]);
            ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        input = toChild[1];
    }
    ~ExecingShell() {
        if (input >= 0) ::close(input);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool go() const { return ::write(input, "go\n", 3) == 3; }
};

// Waits (a few seconds at most) until `condition` holds.
template <typename Condition> bool waitUntil(Condition condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace

TEST(ProcessCollectorLive, ProcessThatExecsShowsItsNewProgramWithinOneSample) {
    // A program under another name (a shim named as the shell): only the executable tells.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vellicor-exec-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink("/bin/sleep", folder / "sh");
    struct Case {
        const char* what;
        std::string program;
        const char* comm; // the kernel's name after the exec
    };
    const Case cases[] = {
        {"a new name", "sleep", "sleep"},
        {"the same name, another program", (folder / "sh").string(), "sh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExecingShell shell(c.program);
        ASSERT_GT(shell.pid, 0);
        // Sampled once the shell runs (the forked child bears this program's name until then).
        ASSERT_TRUE(waitUntil([&] { return commOf(shell.pid) == "sh"; }));
        ProcessCollector collector;
        auto s = collector.sample();
        const ProcessUsage* p = findProcess(s, shell.pid);
        ASSERT_TRUE(p && p->path);
        EXPECT_FALSE(p->path->ends_with("/sleep")) << *p->path;

        ASSERT_TRUE(shell.go());
        // Once the kernel shows the new program, the next sample shows it too.
        ASSERT_TRUE(waitUntil(
            [&] { return exeOf(shell.pid).ends_with("/sleep") && commOf(shell.pid) == c.comm; }));
        s = collector.sample();
        p = findProcess(s, shell.pid);
        ASSERT_TRUE(p && p->path);
        EXPECT_TRUE(p->path->ends_with("/sleep")) << *p->path;
        EXPECT_EQ(p->name, "sleep");
    }
    std::filesystem::remove_all(folder);
}

TEST(ProcessCollectorLive, TimeOfAProcessThatEndedBetweenSamplesIsCountedApart) {
    // A child that, when told, starts a grandchild which spins for 0.3 s of processor time and
    // ends, reaps it and says so: the grandchild starts and ends between two samples.
    int go[2], done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t child = ::fork();
    if (child == 0) {
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) ::_exit(1);
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            timespec spent{};
            volatile std::uint64_t n = 0;
            while (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent) == 0 &&
                   spent.tv_sec * 1'000'000'000L + spent.tv_nsec < 300'000'000L)
                n = n + 1;
            ::_exit(0);
        }
        ::waitpid(grandchild, nullptr, 0);
        if (::write(done[1], &byte, 1) != 1) ::_exit(1);
        [[maybe_unused]] auto until = ::read(go[0], &byte, 1); // the test's end
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    struct Reap {
        pid_t pid;
        int pipes[4];
        ~Reap() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            for (int fd : pipes)
                ::close(fd);
        }
    } reap{child, {go[0], go[1], done[0], done[1]}};

    ProcessCollector collector;
    // Timed from before the first sample to after the second: at least its interval.
    const auto before = std::chrono::steady_clock::now();
    collector.sample();
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    char byte = 0;
    ASSERT_EQ(::read(done[0], &byte, 1), 1);
    auto s = collector.sample();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    // 0.3 s of processor time in `seconds`, less a clock tick or two.
    EXPECT_GE(s.endedCPU * seconds / 100, 0.25) << s.endedCPU << "% over " << seconds << " s";
}
