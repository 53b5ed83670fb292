#pragma once

#include "detail/DrainDeadline.h"
#include "detail/DrainResult.h"
#include "detail/QueuedItem.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brivane::logger::detail {

// A small pool of worker threads that run submitted work in parallel, in no fixed order. The threads
// start with the first task, so an unused pool costs no threads. They run as background work and
// carry the label's last part as their name.
//
// As in SerialQueue, lines carry their size and are refused past the byte limit, so a flood costs
// bounded memory; tasks always run.
class ConcurrentQueue {
  public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    explicit ConcurrentQueue(unsigned threads = 0, Task idleHandler = {}, std::string label = "concurrent",
                             std::size_t lineByteLimit = SIZE_MAX);
    ~ConcurrentQueue(); // runs everything submitted, then stops the workers
    ConcurrentQueue(const ConcurrentQueue&) = delete;
    ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

    void async(Task task);
    // False when the lines waiting would pass the limit: the line is dropped.
    bool offerLine(Task line, std::size_t bytes);
    // True when nothing waits or runs, the idle handler included.
    bool isIdle();
    // Waits until every task submitted so far, and the idle handler after it, has finished.
    void waitIdle();
    // Waits as waitIdle(), but lines that have not started when `limit` has passed are discarded, and
    // it waits at most a second longer for work still running.
    DrainResult drain(Clock::duration limit);

  private:
    void run();
    void start();
    bool idle() const { return pending_.empty() && running_ == 0 && idleRunning_ == 0; }

    const unsigned threads_;
    const std::string label_;
    const std::size_t lineByteLimit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<QueuedItem> pending_;
    std::size_t lineBytes_ = 0;
    std::size_t discarded_ = 0;
    DrainDeadline drainEnd_;
    Task idleHandler_;
    unsigned running_ = 0;
    unsigned idleRunning_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace brivane::logger::detail
