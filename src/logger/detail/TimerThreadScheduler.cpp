#include "detail/TimerThreadScheduler.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace brivane::logger::detail {

TimerThreadScheduler::TimerThreadScheduler(std::string label) : state_(std::make_shared<State>()) {
    state_->label = std::move(label);
    worker_ = std::thread([state = state_] { run(state); });
}

TimerThreadScheduler::~TimerThreadScheduler() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // The last owner may be one of the scheduler's own tasks; the thread cannot wait for itself then,
    // and finishes on the state it shares.
    if (isCurrent()) {
        worker_.detach();
    } else {
        worker_.join();
    }
}

std::shared_ptr<TimerThreadScheduler> TimerThreadScheduler::shared() {
    static const auto scheduler = std::make_shared<TimerThreadScheduler>("brivane.logger.utility");
    return scheduler;
}

void TimerThreadScheduler::schedule(Task task) {
    scheduleAfter(Duration::zero(), std::move(task));
}

void TimerThreadScheduler::scheduleAfter(Duration delay, Task task) {
    const auto due = std::chrono::steady_clock::now() + (delay > Duration::zero() ? delay : Duration::zero());
    {
        std::lock_guard lock(state_->mutex);
        state_->timers.push(Timer{due, state_->nextSequence++, std::move(task)});
    }
    state_->wake.notify_one();
}

void TimerThreadScheduler::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (true) {
        if (state->stopping) {
            // Dropped outside the lock: a task's captures may schedule work while they go.
            auto dropped = std::move(state->timers);
            state->timers = {};
            lock.unlock();
            return;
        }
        if (state->timers.empty()) {
            state->wake.wait(lock);
            continue;
        }
        const auto due = state->timers.top().due;
        if (std::chrono::steady_clock::now() < due) {
            state->wake.wait_until(lock, due);
            continue;
        }
        Task task = std::move(const_cast<Timer&>(state->timers.top()).task);
        state->timers.pop();
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "[%s] a scheduled task failed: %s\n", state->label.c_str(), error.what());
        } catch (...) {
            std::fprintf(stderr, "[%s] a scheduled task failed\n", state->label.c_str());
        }
        // Whatever the task captured goes before the lock is taken again.
        task = nullptr;
        lock.lock();
    }
}

} // namespace brivane::logger::detail
