#include "sampling/HistoryWriter.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vellicor {

HistoryWriter::HistoryWriter(int niceness) : worker_([this, niceness] { run(niceness); }) {}

HistoryWriter::~HistoryWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

HistoryWriter& HistoryWriter::shared() {
    // Never destroyed: a write queued while the program exits is simply not made.
    static HistoryWriter* writer = new HistoryWriter;
    return *writer;
}

void HistoryWriter::submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void HistoryWriter::wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

void HistoryWriter::run(int niceness) {
    pthread_setname_np(pthread_self(), "vellicor-hist");
    // On Linux the niceness of a thread is its own; it only ever goes down in priority here.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + niceness);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return; // stopping, nothing left
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A failed write is ignored like any other; the worker stays for the next one.
        }
        lock.lock();
        running_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

} // namespace vellicor
