/*
 * Implements the worker pool: a mutex-guarded deque of items, a count of waiting line bytes, and
 * two condition variables, one to wake workers and one to signal rest. Workers take one item at a
 * time and run it outside the lock. They then settle the counts and, once nothing is pending or
 * running, run the idle handler and announce idleness. drain sets a deadline shared with the
 * workers, waits, and on timeout drops the lines still pending.
 */
#include "detail/ConcurrentQueue.h"

#include "detail/BackgroundPriority.h"

#include <algorithm>
#include <utility>

namespace brivane::logger::detail {

namespace {

// How much longer than the drain limit drain() waits for work that is still running.
constexpr auto kStuckTaskGrace = std::chrono::seconds(1);

} // namespace

ConcurrentQueue::ConcurrentQueue(unsigned threads, Task idleHandler, std::string label,
                                 std::size_t lineByteLimit)
    : threads_(threads == 0 ? std::clamp(std::thread::hardware_concurrency(), 2U, 8U) : threads),
      label_(std::move(label)), lineByteLimit_(lineByteLimit), idleHandler_(std::move(idleHandler)) {}

ConcurrentQueue::~ConcurrentQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Workers leave only when nothing is pending, so these joins wait for all submitted work.
    for (auto& worker : workers_) {
        worker.join();
    }
}

void ConcurrentQueue::start() {
    // Only one logging mode uses this pool: its threads start with its first task.
    while (workers_.size() < threads_) {
        workers_.emplace_back([this] { run(); });
    }
}

void ConcurrentQueue::async(Task task) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({std::move(task), 0});
        start();
    }
    wake_.notify_one();
}

bool ConcurrentQueue::offerLine(Task line, std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        // The check and the byte count update happen under one lock, so two concurrent offers
        // cannot both slip past the limit.
        if (!QueuedItem::fits(lineBytes_, bytes, lineByteLimit_)) {
            return false;
        }
        pending_.push_back({std::move(line), bytes});
        lineBytes_ += bytes;
        start();
    }
    wake_.notify_one();
    return true;
}

bool ConcurrentQueue::isIdle() {
    std::lock_guard lock(mutex_);
    return idle();
}

void ConcurrentQueue::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return idle(); });
}

DrainResult ConcurrentQueue::drain(Clock::duration limit) {
    const auto until = Clock::now() + limit;
    // Set before waiting, so workers start discarding lines once the limit passes, while the wait
    // itself lasts up to a second longer for work already running.
    drainEnd_.set(until);
    std::unique_lock lock(mutex_);
    const bool rested = idle_.wait_until(lock, until + kStuckTaskGrace, [this] { return idle(); });
    if (!rested) {
        // The lines still pending are counted as discarded and their bytes released.
        const auto taken = QueuedItem::takeLines(pending_);
        discarded_ += taken.lines;
        lineBytes_ -= taken.bytes;
    }
    // Each drain reports and resets the discarded count.
    return {std::exchange(discarded_, 0), rested};
}

void ConcurrentQueue::run() {
    BackgroundPriority::applyToCurrentThread(label_);
    for (;;) {
        QueuedItem item;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            // Reached only when stopping with nothing left to run.
            if (pending_.empty()) {
                return;
            }
            item = std::move(pending_.front());
            pending_.pop_front();
            ++running_;
        }
        const bool discard = item.isLine() && drainEnd_.passed();
        if (!discard) {
            item.task();
        }
        item.task = nullptr; // the line's text goes before the pool counts it as written
        bool dry = false;
        {
            std::lock_guard lock(mutex_);
            --running_;
            lineBytes_ -= item.lineBytes;
            discarded_ += discard ? 1 : 0;
            // Dry when no item waits and no worker is running one.
            dry = pending_.empty() && running_ == 0;
            if (dry) {
                pending_.shrink_to_fit(); // a burst's blocks go back
            }
            // idleRunning_ is raised before unlocking, so idle() stays false and waiters sleep
            // until the handler has finished.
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
            if (idle()) {
                idle_.notify_all();
            }
        }
    }
}

} // namespace brivane::logger::detail
