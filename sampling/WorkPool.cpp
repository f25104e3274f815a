#include "sampling/WorkPool.h"

#include <QThread>

namespace vellicor {

int WorkPool::usableCores() {
    // Qt counts the cores of the process's affinity mask, not all the machine's.
    return std::max(QThread::idealThreadCount(), 1);
}

int WorkPool::standardSize() {
    return std::clamp(usableCores(), 2, 8);
}

WorkPool::WorkPool(int threads) {
    pool_.setMaxThreadCount(std::max(threads, 1));
    // Idle threads end soon: most of the time nothing runs here at all.
    pool_.setExpiryTimeout(10'000);
}

WorkPool::~WorkPool() {
    finish();
}

void WorkPool::start(std::function<void()> work) {
    if (finished_) return;
    pool_.start(std::move(work));
}

void WorkPool::wait() {
    pool_.waitForDone();
}

bool WorkPool::wait(std::chrono::milliseconds limit) {
    return pool_.waitForDone(static_cast<int>(limit.count()));
}

void WorkPool::finish() {
    finished_ = true;
    pool_.clear();
    pool_.waitForDone();
}

} // namespace vellicor
