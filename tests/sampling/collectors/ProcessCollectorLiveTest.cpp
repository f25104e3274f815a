// The collector on this machine's own /proc, with children that really spin.

#include "sampling/collectors/ProcessCollector.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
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
