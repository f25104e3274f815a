#pragma once

// A serial work queue: one worker thread runs submitted work one item at a time, in order.
// The thread runs at a lower priority (niceness) than the user interface.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace vellicor {

class SerialQueue {
public:
    // `label` names the worker thread (cut to the 15 characters Linux keeps).
    explicit SerialQueue(std::string label, int niceness = 10);
    // Runs the work still queued, then stops the worker.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues work and returns at once.
    void async(std::function<void()> work);

    // Runs work on the queue and waits for its result (run in place when called from the
    // queue itself, which would otherwise wait for itself).
    template <class F> auto sync(F&& work) -> std::invoke_result_t<F&> {
        if (isCurrent()) return work();
        using R = std::invoke_result_t<F&>;
        std::packaged_task<R()> task(std::forward<F>(work));
        auto result = task.get_future();
        async([&task] { task(); });
        return result.get();
    }

    // True on the queue's worker thread.
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }
    // True while work is queued or running.
    bool busy() const;
    const std::string& label() const { return label_; }

private:
    void run(int niceness);

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace vellicor
