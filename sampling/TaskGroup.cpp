#include "sampling/TaskGroup.h"

#include "sampling/WorkPool.h"

namespace vellicor {

TaskGroup::TaskGroup(WorkPool& pool, Order order) : pool_(pool), state_(std::make_shared<State>()) {
    state_->order = order;
}

TaskGroup::~TaskGroup() {
    finish();
}

void TaskGroup::start(std::function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->finished) return;
        state_->queued.push_back(std::move(work));
        if (state_->order == Order::serial) {
            if (state_->draining) return; // the runner on its way takes it after the others
            state_->draining = true;
        }
    }
    pool_.start([state = state_] { run(state); });
}

void TaskGroup::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    // Serial: one runner takes the tasks one after another until none is left. Otherwise
    // each runner takes one task.
    do {
        if (state->queued.empty()) break;
        auto work = std::move(state->queued.front());
        state->queued.pop_front();
        ++state->running;
        lock.unlock();
        work();
        work = nullptr; // what the task holds goes before the group can count it ended
        lock.lock();
        --state->running;
        state->idle.notify_all();
    } while (state->order == Order::serial);
    if (state->order == Order::serial) state->draining = false;
}

void TaskGroup::wait() {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->queued.empty() && state_->running == 0; });
}

void TaskGroup::finish() {
    std::unique_lock lock(state_->mutex);
    state_->finished = true;
    state_->queued.clear();
    state_->idle.wait(lock, [&] { return state_->running == 0; });
}

} // namespace vellicor
