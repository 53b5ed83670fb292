#include "detail/SerialQueue.h"

#include "detail/BackgroundPriority.h"

#include <future>

namespace brivane::logger::detail {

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

bool SerialQueue::async(Task task) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        pending_.push_back(std::move(task));
        wake = sleeping_;
        sleeping_ = false;
    }
    if (wake) {
        wake_.notify_one();
    }
    return true;
}

bool SerialQueue::sync(const Task& task) {
    if (isCurrent()) {
        task();
        return true;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    if (!async([&task, &done] {
            task();
            done.set_value();
        })) {
        return false;
    }
    finished.wait();
    return true;
}

void SerialQueue::close() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    if (isCurrent()) {
        return;
    }
    // The worker marks itself sleeping only once the list is empty and the idle handler has run.
    idle_.wait(lock, [this] { return pending_.empty() && sleeping_; });
}

bool SerialQueue::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void SerialQueue::run() {
    BackgroundPriority::applyToCurrentThread(label_);
    std::vector<Task> working;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            while (pending_.empty() && !stopping_) {
                sleeping_ = true;
                idle_.notify_all();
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

} // namespace brivane::logger::detail
