/*
 * Runs submitted tasks one at a time, in submission order, on a single worker thread started by
 * the constructor. async appends under the mutex. run swaps out the whole pending list, runs it
 * without the lock, and calls the idle handler whenever a pass leaves nothing pending. The
 * destructor lets every submitted task finish before joining.
 */
#include "brivane/logger/SerialQueue.h"

#include <future>

namespace brivane::logger {

SerialQueue::SerialQueue(std::string label, Task idleHandler)
    : label_(std::move(label)), idleHandler_(std::move(idleHandler)), worker_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void SerialQueue::async(Task task) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(task));
        // Notifies only when the worker has said it is waiting, which saves a notify per task
        // during a burst.
        wake = sleeping_;
        sleeping_ = false;
    }
    if (wake) {
        wake_.notify_one();
    }
}

void SerialQueue::sync(const Task& task) {
    // Runs the task inline on the queue's own thread, since waiting there for a task queued behind
    // the current one would never return.
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    async([&task, &done] {
        task();
        done.set_value();
    });
    finished.wait();
}

void SerialQueue::run() {
    std::vector<Task> working;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            while (pending_.empty() && !stopping_) {
                sleeping_ = true;
                wake_.wait(lock);
            }
            if (pending_.empty()) {
                return; // stopping, and everything submitted has run
            }
            working.swap(pending_);
        }
        for (auto& task : working) {
            task();
        }
        working.clear();
        bool dry = false;
        {
            std::lock_guard lock(mutex_);
            dry = pending_.empty();
        }
        if (dry && idleHandler_) {
            idleHandler_();
        }
    }
}

} // namespace brivane::logger
