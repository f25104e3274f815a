#include "sampling/SerialQueue.h"

#include <algorithm>
#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vellicor {

SerialQueue::SerialQueue(std::string label, int niceness) : label_(std::move(label)) {
    worker_ = std::thread([this, niceness] { run(niceness); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notify_one();
}

bool SerialQueue::busy() const {
    std::lock_guard lock(mutex_);
    return running_ || !work_.empty();
}

void SerialQueue::run(int niceness) {
    ::pthread_setname_np(::pthread_self(), label_.substr(0, 15).c_str());
    // On Linux the niceness belongs to the thread: this lowers only the worker. An app started
    // lower still (under nice) keeps its worker there: the worker is never raised above the
    // thread that made it, which root could otherwise do.
    const auto self = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int inherited = ::getpriority(PRIO_PROCESS, self);
    ::setpriority(PRIO_PROCESS, self, errno == 0 ? std::max(niceness, inherited) : niceness);

    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || !work_.empty(); });
        if (work_.empty()) return; // stopping, nothing left
        auto work = std::move(work_.front());
        work_.pop_front();
        running_ = true;
        lock.unlock();
        work();
        lock.lock();
        running_ = false;
    }
}

} // namespace vellicor
