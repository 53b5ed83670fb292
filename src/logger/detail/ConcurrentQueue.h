#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brivane::logger::detail {

// A small pool of worker threads that run submitted work in parallel, in no fixed order. The threads
// start with the first task, so an unused pool costs no threads. They run at the lowest scheduling
// priority and carry the label's last part as their name.
class ConcurrentQueue {
  public:
    using Task = std::function<void()>;

    explicit ConcurrentQueue(unsigned threads = 0, Task idleHandler = {}, std::string label = "concurrent");
    ~ConcurrentQueue(); // runs everything submitted, then stops the workers
    ConcurrentQueue(const ConcurrentQueue&) = delete;
    ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

    void async(Task task);
    // Waits until every task submitted so far, and the idle handler after it, has finished.
    void waitIdle();

  private:
    void run();

    const unsigned threads_;
    const std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> pending_;
    Task idleHandler_;
    unsigned running_ = 0;
    unsigned idleRunning_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace brivane::logger::detail
