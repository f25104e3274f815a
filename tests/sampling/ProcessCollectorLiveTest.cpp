// The collector on this machine's own /proc, with children that really spin.

#include "sampling/ProcessCollector.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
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

TEST(ProcessCollectorLive, SpinningThreadsShowAsPercentOfOneCore) {
    struct Case {
        int threads;
        double low, high; // generous: the machine is shared
    };
    for (const Case c : {Case{1, 50, 115}, Case{2, 100, 230}}) {
        SCOPED_TRACE(c.threads);
        pid_t child = spinningChild(c.threads);
        ASSERT_GT(child, 0);
        ProcessCollector collector;
        collector.wantThreads = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let its threads start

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
        EXPECT_EQ(findProcess(first, child)->threads, c.threads);

        std::this_thread::sleep_for(std::chrono::seconds(1));
        auto second = collector.sample();
        const ProcessUsage* p = findProcess(second, child);
        ASSERT_TRUE(p);
        EXPECT_GE(p->cpu, c.low);
        EXPECT_LE(p->cpu, c.high);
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
