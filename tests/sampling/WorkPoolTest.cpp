/*
 * Checks a pool of threads and the task groups that run on it, mostly for the cases where waiting
 * could go wrong: loops started from a full pool, work handed in after the finish, and a group
 * that ends while others still use the pool. Atomics and yield loops force the overlaps, so the
 * order of flags and waits matters.
 */
#include "sampling/WorkPool.h"

#include "sampling/TaskGroup.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace vellicor;

TEST(WorkPool, ItsSizeIsTheCoresTheProcessMayUseBoundedToTwoToEight) {
    const int size = WorkPool::standardSize();
    EXPECT_GE(size, 2);
    EXPECT_LE(size, 8);
    EXPECT_EQ(WorkPool().size(), size);
}

TEST(WorkPool, ALoopSharedOutEndsEvenFromEveryThreadOfTheFullPool) {
    // Each of the pool's threads runs a loop that would share its bodies out on the pool:
    // none is free, so each caller runs its own bodies, and every body runs once.
    WorkPool pool(2);
    // One counter for each body: loop l uses slots l * 50 to l * 50 + 49, so a skipped or repeated
    // body shows in its own slot.
    std::vector<std::atomic<int>> runs(2 * 50);
    std::atomic<int> loops{0};
    std::atomic<int> inside{0};
    for (int l = 0; l < 2; ++l)
        pool.start([&, l] {
            ++inside;
            // Needs both tasks on threads at once; with a pool of one thread this would spin
            // forever.
            while (inside < 2) // both threads busy before either shares out
                std::this_thread::yield();
            pool.forEach(50, 4, [&](std::size_t i) { ++runs[std::size_t(l) * 50 + i]; });
            ++loops;
        });
    pool.wait();
    EXPECT_EQ(loops, 2);
    for (const auto& count : runs)
        EXPECT_EQ(count, 1);
}

TEST(WorkPool, WorkHandedInAfterTheFinishIsDropped) {
    WorkPool pool(2);
    std::atomic<bool> ran{false};
    pool.finish();
    pool.start([&] { ran = true; });
    // Has to return even though the pool is finished, and gives wrongly accepted work the time to
    // show.
    pool.wait();
    EXPECT_FALSE(ran);
}

TEST(TaskGroup, ASerialGroupRunsItsTasksOneAtATimeInOrder) {
    // Four threads, so the order must come from the group and not from a lack of threads.
    WorkPool pool(4);
    TaskGroup group(pool, TaskGroup::Order::serial);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    for (int i = 0; i < 20; ++i)
        group.start([&, i] {
            // The count goes up on entry and down after the push, so two overlapping tasks would
            // raise the maximum to 2.
            most = std::max(most.load(), ++running);
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --running;
        });
    group.wait();
    EXPECT_EQ(most, 1);
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[std::size_t(i)] = i;
    EXPECT_EQ(order, expected);
}

TEST(TaskGroup, GoingWaitsForItsRunningTaskAndNotForOthersWork) {
    // Two threads: one is held below, the other is left for the group's task.
    WorkPool pool(2);
    std::atomic<bool> release{false};
    std::atomic<bool> othersDone{false};
    // Another owner's task holds one thread for as long as the test wants.
    pool.start([&] {
        while (!release)
            std::this_thread::yield();
        othersDone = true;
    });
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    {
        TaskGroup group(pool);
        group.start([&] {
            started = true;
            // Keeps the task busy for a while, so the group's destructor is likely to meet it
            // still running.
            for (int i = 0; i < 1000; ++i)
                std::this_thread::yield();
            finished = true;
        });
        // Makes sure the group goes with a task that is running rather than one still queued.
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_TRUE(finished) << "the group's task was waited for";
    EXPECT_FALSE(othersDone) << "another owner's work was not";
    // The held task ends only after this, so it must come before the pool's wait.
    release = true;
    pool.wait();
}

TEST(TaskGroup, AFinishedGroupDropsWhatIsHandedIn) {
    WorkPool pool(2);
    TaskGroup group(pool, TaskGroup::Order::serial);
    group.finish();
    std::atomic<bool> ran{false};
    group.start([&] { ran = true; });
    // The wait is on the pool, which is not finished itself, so a task that slipped past the group
    // would have run by now.
    pool.wait();
    EXPECT_FALSE(ran);
}
