#pragma once

#include "detail/DrainDeadline.h"
#include "detail/DrainResult.h"
#include "detail/QueuedItem.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brivane::logger::detail {

// One worker thread that runs submitted work in submission order.
//
// Submitting never blocks on the work itself: producers only append to a list under a short lock,
// and the worker takes the whole list at once. The worker is woken only when it sleeps, so a busy
// queue costs its producers no system call. When the queue runs dry the idle handler runs on the
// worker, which is where sinks flush what they buffered.
//
// Two kinds of work: tasks (`async`, `sync`) always run, lines (`offerLine`) carry their size and
// are refused once the lines waiting would pass the byte limit, so a flood costs bounded memory and
// its callers never wait. Once the list is empty its capacity is given back.
//
// After `close()` the queue refuses new work, so a process that exits while producers still log
// reaches an end; lines still waiting when the drain limit has passed are discarded and counted.
// Destroying the queue runs everything submitted before returning.
//
// The worker runs as background work (see BackgroundPriority) and carries the label's last part as
// its name.
class SerialQueue {
  public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    enum class Offer { taken, full, closed };

    explicit SerialQueue(std::string label, Task idleHandler = {}, std::size_t lineByteLimit = SIZE_MAX);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const noexcept { return label_; }

    // False when the queue is closed: the task is dropped.
    bool async(Task task);
    // Runs `task` after everything submitted before it and waits for it. On the worker itself the
    // task runs at once instead of waiting on itself. False (without running it) when closed.
    bool sync(const Task& task);
    // A line of `bytes` bytes: taken unless the lines waiting would pass the limit, or closed.
    Offer offerLine(Task line, std::size_t bytes);

    // Refuses later work and waits until everything accepted before has run and the idle handler
    // has had its turn. Lines that have not started when `drainLimit` has passed are discarded; a
    // task that does not end within `drainLimit` and a second more is left running. On the worker
    // itself it only refuses.
    DrainResult close(Clock::duration drainLimit = Clock::duration::max());
    bool isClosed() const;
    bool isCurrent() const noexcept { return std::this_thread::get_id() == worker_.get_id(); }

  private:
    void run();
    // Runs the items, or discards the lines once the drain limit has passed; returns the bytes done.
    std::size_t runItems(std::vector<QueuedItem>& items);

    std::string label_;
    Task idleHandler_;
    const std::size_t lineByteLimit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<QueuedItem> pending_;
    // Bytes of the lines waiting or being written; read without the lock, so that in a flood the
    // refused callers do not queue up on the lock the writer needs.
    std::atomic<std::size_t> lineBytes_{0};
    std::size_t discarded_ = 0;
    DrainDeadline drainEnd_;
    bool sleeping_ = false;
    bool stopping_ = false;
    std::atomic<bool> closed_{false};
    std::thread worker_;
};

} // namespace brivane::logger::detail
