#pragma once

// The one pool of threads for blocking work: probes and tools that wait on a child, history
// loads, Dev Cleanup walks and moves, the language model's requests. It is bounded (by default
// one thread per core the process may use, at least 2 and at most 8), so the app never keeps
// more of the machine busy than that, and it is made once, with the app's other services, and
// handed to whoever runs such work. Work whose order matters runs on a serial queue instead
// (the sampler, the five-second step, the history writer), or in a `TaskGroup` on this pool.
//
// Work that waits for other work of the pool never waits for a task that has not started:
// with every thread busy it would wait forever. `forEach` is the way to share a loop out.

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace vellicor {

class WorkPool {
public:
    // The cores the process may use (its affinity mask), at least 1.
    static int usableCores();
    // The default size: the cores the process may use, bounded to 2..8.
    static int standardSize();

    explicit WorkPool(int threads = standardSize());
    // Drops the work that has not started and waits for what runs (`finish`).
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Queues `work`; it runs on one of the pool's threads as soon as one is free.
    void start(std::function<void()> work);

    // How many threads run work at most.
    int size() const { return pool_.maxThreadCount(); }

    // Waits until the work handed in so far has run (tests, and the gallery, before they look);
    // with a limit, at most that long, and true when all has run.
    void wait();
    bool wait(std::chrono::milliseconds limit);

    // Drops the work that has not started and waits for what runs. Work handed in afterwards
    // is dropped too: the pool is ending.
    void finish();

    // Runs `body(0)` … `body(count - 1)` on the calling thread and on at most `helpers` of
    // the pool's threads, and returns when every body has ended. The calling thread takes
    // bodies itself, so the loop ends even when no thread of the pool is free (the caller may
    // itself be one of them).
    template <class Body> void forEach(std::size_t count, std::size_t helpers, Body body);

private:
    QThreadPool pool_;
    std::atomic<bool> finished_{false};
};

template <class Body> void WorkPool::forEach(std::size_t count, std::size_t helpers, Body body) {
    // Shared with the helpers, which may start after the loop has ended: they then find
    // nothing left to take.
    struct Loop {
        std::mutex mutex;
        std::condition_variable ended;
        std::size_t next = 0;
        std::size_t busy = 0; // bodies running
        Body* body = nullptr; // valid while bodies are left to take
        std::size_t count = 0;
    };
    auto loop = std::make_shared<Loop>();
    loop->body = &body;
    loop->count = count;
    auto work = [loop] {
        std::unique_lock lock(loop->mutex);
        while (loop->next < loop->count) {
            const std::size_t i = loop->next++;
            ++loop->busy;
            lock.unlock();
            (*loop->body)(i);
            lock.lock();
            --loop->busy;
        }
        loop->ended.notify_all();
    };
    for (std::size_t h = 0, n = std::min(helpers, count > 0 ? count - 1 : 0); h < n; ++h)
        start(work);
    work();
    std::unique_lock lock(loop->mutex);
    loop->ended.wait(lock, [&] { return loop->busy == 0; });
}

} // namespace vellicor
