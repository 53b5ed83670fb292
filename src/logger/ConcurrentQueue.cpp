/*
 * A fixed pool of worker threads pulls tasks from one shared FIFO. waitIdle blocks until the queue
 * is empty and no task is running. The destructor stops the workers only after they have drained
 * what is pending.
 */
#include "brivane/logger/ConcurrentQueue.h"

#include <algorithm>

namespace brivane::logger {

ConcurrentQueue::ConcurrentQueue(unsigned threads) {
    if (threads == 0) {
        // Zero picks the hardware thread count, kept within 2 to 8. For example, 16 cores give 8
        // workers, and an unknown count of 0 gives 2.
        threads = std::clamp(std::thread::hardware_concurrency(), 2U, 8U);
    }
    for (unsigned i = 0; i < threads; ++i) {
        workers_.emplace_back([this] { run(); });
    }
}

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
    }
    wake_.notify_one();
}

void ConcurrentQueue::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && running_ == 0; });
}

void ConcurrentQueue::run() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            // A worker exits only when stopping and nothing is left, so pending tasks still run
            // during destruction.
            if (pending_.empty()) {
                return;
            }
            task = std::move(pending_.front());
            pending_.pop_front();
            ++running_;
        }
        task();
        {
            std::lock_guard lock(mutex_);
            --running_;
            if (pending_.empty() && running_ == 0) {
                idle_.notify_all();
            }
        }
    }
}

} // namespace brivane::logger
