#include "detail/ConcurrentQueue.h"

#include "detail/BackgroundPriority.h"

#include <algorithm>
#include <utility>

namespace brivane::logger::detail {

ConcurrentQueue::ConcurrentQueue(unsigned threads, Task idleHandler, std::string label)
    : threads_(threads == 0 ? std::clamp(std::thread::hardware_concurrency(), 2U, 8U) : threads),
      label_(std::move(label)), idleHandler_(std::move(idleHandler)) {}

ConcurrentQueue::~ConcurrentQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
}

void ConcurrentQueue::async(Task task) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(task));
        // Only one logging mode uses this pool: its threads start with its first task.
        while (workers_.size() < threads_) {
            workers_.emplace_back([this] { run(); });
        }
    }
    wake_.notify_one();
}

void ConcurrentQueue::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && running_ == 0 && idleRunning_ == 0; });
}

void ConcurrentQueue::run() {
    BackgroundPriority::applyToCurrentThread(label_);
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) {
                return;
            }
            task = std::move(pending_.front());
            pending_.pop_front();
            ++running_;
        }
        task();
        bool dry = false;
        {
            std::lock_guard lock(mutex_);
            --running_;
            dry = pending_.empty() && running_ == 0;
            if (dry && idleHandler_) {
                ++idleRunning_;
            } else if (dry) {
                idle_.notify_all();
            }
        }
        if (dry && idleHandler_) {
            idleHandler_();
            std::lock_guard lock(mutex_);
            --idleRunning_;
            if (pending_.empty() && running_ == 0 && idleRunning_ == 0) {
                idle_.notify_all();
            }
        }
    }
}

} // namespace brivane::logger::detail
