#pragma once

// The work of one owner on the shared `WorkPool`, which the owner can wait for when it goes
// without waiting for anybody else's. Serial, its tasks run one at a time in the order they
// were handed in (a service that is not safe to use from two threads at once, such as the
// language model's client); otherwise they run side by side as the pool's threads allow.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace vellicor {

class WorkPool;

class TaskGroup {
public:
    enum class Order { any, serial };

    explicit TaskGroup(WorkPool& pool, Order order = Order::any);
    // Drops the tasks that have not started and waits for those that run (`finish`).
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Queues `work` on the pool.
    void start(std::function<void()> work);

    // Waits until every task handed in so far has run.
    void wait();

    // Drops the tasks that have not started and waits for those that run; later tasks are
    // dropped too.
    void finish();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable idle;
        std::deque<std::function<void()>> queued;
        int running = 0;       // tasks running now
        bool draining = false; // serial: a runner is on the pool, or on its way there
        bool finished = false;
        Order order = Order::any;
    };
    static void run(const std::shared_ptr<State>& state);

    WorkPool& pool_;
    std::shared_ptr<State> state_; // shared with runners that may start after the group is gone
};

} // namespace vellicor
