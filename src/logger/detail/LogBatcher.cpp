/*
 * Implements batching. add appends under the lock, then either sends a full batch at once or, for
 * a batch's first entry, schedules a timer tagged with the batch number. The timer holds only a
 * weak reference, so it does nothing once the batcher is destroyed. windowEnded sends the pending
 * entries only if that batch is still the current one.
 */
#include "detail/LogBatcher.h"

#include <utility>

namespace brivane::logger::detail {

std::shared_ptr<LogBatcher> LogBatcher::create(BatchConfiguration configuration, Handler handler) {
    return std::make_shared<LogBatcher>(Private{}, std::move(configuration), std::move(handler));
}

LogBatcher::LogBatcher(Private, BatchConfiguration configuration, Handler handler)
    : configuration_(std::move(configuration)), handler_(std::move(handler)) {}

void LogBatcher::add(LogEntry entry) {
    std::vector<LogEntry> full;
    bool startWindow = false;
    std::uint64_t batch = 0;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) {
            return;
        }
        startWindow = pending_.empty();
        batch = batchNumber_;
        pending_.push_back(std::move(entry));
        // With maxSize 3, the third entry sends the batch at once and bumps the number, so the
        // first entry's timer later sees a newer number and does nothing. A maxSize of 1 or less
        // sends each entry alone.
        if (static_cast<std::int64_t>(pending_.size()) >= configuration_.maxSize) {
            full = std::exchange(pending_, {});
            ++batchNumber_;
            startWindow = false;
        }
    }
    if (!full.empty()) {
        // The handler and batch are captured by value, so this batch is still delivered if cancel
        // runs before the task does.
        configuration_.queue->schedule(
            [handler = handler_, full = std::move(full)]() mutable { handler(std::move(full)); });
    } else if (startWindow) {
        configuration_.queue->scheduleAfter(configuration_.timeWindow, [weak = weak_from_this(), batch] {
            if (auto self = weak.lock()) {
                self->windowEnded(batch);
            }
        });
    }
}

void LogBatcher::windowEnded(std::uint64_t batch) {
    std::vector<LogEntry> ready;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || batch != batchNumber_) {
            return;
        }
        ready = std::exchange(pending_, {});
        ++batchNumber_;
    }
    deliver(std::move(ready));
}

void LogBatcher::deliver(std::vector<LogEntry> batch) const {
    if (!batch.empty()) {
        handler_(std::move(batch));
    }
}

void LogBatcher::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    pending_.clear();
}

} // namespace brivane::logger::detail
