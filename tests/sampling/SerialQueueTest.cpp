#include "sampling/SerialQueue.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace vellicor;

TEST(SerialQueue, RunsWorkInOrderOnOneLowPriorityThread) {
    std::vector<int> order;
    std::thread::id worker;
    // The test may itself run lowered (ctest under nice): the worker is at 10 or lower still.
    const int callerNice = ::getpriority(PRIO_PROCESS, 0);
    {
        SerialQueue queue("dev.vellicor.test");
        for (int i = 0; i < 100; ++i)
            queue.async([&, i] {
                order.push_back(i);
                worker = std::this_thread::get_id();
            });
        int nice = queue.sync([] {
            errno = 0;
            return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
        });
        EXPECT_EQ(nice, std::max(10, callerNice));
        EXPECT_EQ(queue.sync([&] { return queue.isCurrent(); }), true);
        EXPECT_FALSE(queue.isCurrent());
        // sync from the queue itself runs in place instead of waiting for itself
        EXPECT_EQ(queue.sync([&] { return queue.sync([] { return 7; }); }), 7);
        char name[16] = {};
        queue.sync([&] { ::pthread_getname_np(::pthread_self(), name, sizeof name); });
        EXPECT_STREQ(name, "dev.vellicor.te");
        queue.async([&] { order.push_back(100); });
    } // the destructor runs what is still queued
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), callerNice) << "only the worker thread is lowered";
}

TEST(SerialQueue, BusyWhileWorkIsQueuedOrRunning) {
    SerialQueue queue("busy");
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::promise<void> started;
    queue.async([&, gate] {
        started.set_value();
        gate.wait();
    });
    started.get_future().wait();
    EXPECT_TRUE(queue.busy());
    release.set_value();
    queue.sync([] {});
    // sync returns once its work ran; the worker marks itself idle right after.
    for (int i = 0; i < 1000 && queue.busy(); ++i)
        std::this_thread::yield();
    EXPECT_FALSE(queue.busy());
}
