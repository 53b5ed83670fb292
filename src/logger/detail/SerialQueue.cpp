/*
 * Runs one worker thread that repeatedly swaps the shared pending list for its private working
 * list under the mutex and runs the items outside it. It then subtracts their line bytes and calls
 * the idle handler when nothing new arrived meanwhile. Producers append under the mutex and notify
 * only when the worker has marked itself sleeping; offerLine also checks the atomic byte count
 * before taking the lock. close() marks the queue closed, arms drainEnd_ and waits on idle_ until
 * the list is empty and the worker sleeps, counting lines skipped or removed in discarded_. The
 * destructor sets stopping_ and joins once the worker has run everything left.
 */
#include "detail/SerialQueue.h"

#include "detail/BackgroundPriority.h"

#include <future>
#include <utility>

namespace brivane::logger::detail {

namespace {

// A list that held more items than this after a burst is given back rather than kept for the next.
constexpr std::size_t kKeptCapacity = 1024;
// How much longer than the drain limit close() waits for a task that is still running.
constexpr auto kStuckTaskGrace = std::chrono::seconds(1);

void releaseIfLarge(auto& items) {
    if (items.capacity() > kKeptCapacity) {
        // Swapping with a fresh vector frees the storage, which clear() alone would keep.
        std::remove_reference_t<decltype(items)>().swap(items);
    } else {
        items.clear();
    }
}

} // namespace

// worker_ is the last member declared, so every other member is constructed before the thread
// enters run().
SerialQueue::SerialQueue(std::string label, Task idleHandler, std::size_t lineByteLimit)
    : label_(std::move(label)), idleHandler_(std::move(idleHandler)), lineByteLimit_(lineByteLimit),
      worker_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // join() returns only after run() has found pending_ empty, so work accepted before
    // destruction still runs.
    worker_.join();
}

bool SerialQueue::async(Task task) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        pending_.push_back({std::move(task), 0});
        // Only a sleeping worker needs a notify; clearing sleeping_ here lets later producers in
        // the same burst skip the system call and keeps close() from seeing the queue as drained.
        wake = std::exchange(sleeping_, false);
    }
    if (wake) {
        wake_.notify_one();
    }
    return true;
}

SerialQueue::Offer SerialQueue::offerLine(Task line, std::size_t bytes) {
    const auto full = [&] {
        // Example: with a limit of 1,000 and 900 bytes waiting, a 100-byte line fits and a
        // 101-byte one does not; with nothing waiting, a 5,000-byte line is still taken.
        return !QueuedItem::fits(lineBytes_.load(std::memory_order_relaxed), bytes, lineByteLimit_);
    };
    if (closed_.load(std::memory_order_relaxed)) {
        return Offer::closed;
    }
    if (full()) {
        return Offer::full; // without the lock: a flood's refusals leave it to the writer
    }
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return Offer::closed;
        }
        // Checked again under the lock, since other producers may have added lines after the first
        // look.
        if (full()) {
            return Offer::full;
        }
        pending_.push_back({std::move(line), bytes});
        lineBytes_.fetch_add(bytes, std::memory_order_relaxed);
        wake = std::exchange(sleeping_, false);
    }
    if (wake) {
        wake_.notify_one();
    }
    return Offer::taken;
}

bool SerialQueue::sync(const Task& task) {
    // On the worker, waiting for the future would never end, because the worker is the thread that
    // would run the task.
    if (isCurrent()) {
        task();
        return true;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // The wrapper holds task and done by reference; finished.wait() keeps this call from returning
    // before the wrapper has run.
    if (!async([&task, &done] {
            task();
            done.set_value();
        })) {
        return false;
    }
    finished.wait();
    return true;
}

DrainResult SerialQueue::close(Clock::duration drainLimit) {
    std::unique_lock lock(mutex_);
    closed_ = true;
    // From the worker, waiting on idle_ would block the very thread that has to become idle, so
    // close only refuses new work.
    if (isCurrent()) {
        return {0, false};
    }
    bool idle = true;
    // The worker sets sleeping_ only after the idle handler ran and it found pending_ empty, so
    // this waits for both.
    const auto drained = [this] { return pending_.empty() && sleeping_; };
    if (drainLimit == Clock::duration::max()) {
        idle_.wait(lock, drained);
    } else {
        const auto limit = Clock::now() + drainLimit;
        drainEnd_.set(limit);
        // The wait runs kStuckTaskGrace past the limit; lines are already being skipped by then,
        // so not being idle means a task has run that long.
        idle = idle_.wait_until(lock, limit + kStuckTaskGrace, drained);
        if (!idle) {
            // A task is stuck: the lines behind it will never be written.
            const auto taken = QueuedItem::takeLines(pending_);
            discarded_ += taken.lines;
            lineBytes_.fetch_sub(taken.bytes, std::memory_order_relaxed);
        }
    }
    // The count is reset, so a later close() reports only what was discarded since.
    return {std::exchange(discarded_, 0), idle};
}

bool SerialQueue::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::size_t SerialQueue::runItems(std::vector<QueuedItem>& items) {
    std::size_t bytes = 0;
    std::size_t discarded = 0;
    for (auto& item : items) {
        bytes += item.lineBytes;
        // bytes also counts skipped lines, since they leave the waiting total either way.
        if (item.isLine() && drainEnd_.passed()) {
            ++discarded;
            continue;
        }
        item.task();
    }
    if (discarded > 0) {
        std::lock_guard lock(mutex_);
        discarded_ += discarded;
    }
    return bytes;
}

void SerialQueue::run() {
    BackgroundPriority::applyToCurrentThread(label_);
    std::vector<QueuedItem> working;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            while (pending_.empty() && !stopping_) {
                sleeping_ = true;
                // Wakes close(), which waits for an empty list and a sleeping worker.
                idle_.notify_all();
                wake_.wait(lock);
            }
            if (pending_.empty()) {
                return; // stopping, and everything submitted has run
            }
            working.swap(pending_);
        }
        const std::size_t bytes = runItems(working);
        releaseIfLarge(working); // also ends the tasks, and with them the lines they held
        bool dry = false;
        {
            std::lock_guard lock(mutex_);
            // Bytes are subtracted only after the lines ran, so lines being written still count
            // against the limit.
            lineBytes_.fetch_sub(bytes, std::memory_order_relaxed);
            dry = pending_.empty();
            if (dry) {
                releaseIfLarge(pending_);
            }
        }
        if (dry && idleHandler_) {
            idleHandler_();
        }
    }
}

} // namespace brivane::logger::detail
