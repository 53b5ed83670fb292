#pragma once

#include <condition_variable>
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
// worker, which is where sinks flush what they buffered. Destroying the queue runs everything that
// was submitted before returning. After `close()` the queue refuses new work, so a process that
// exits while producers still log reaches an end.
//
// The worker runs at the lowest scheduling priority and carries the label's last part as its name.
class SerialQueue {
  public:
    using Task = std::function<void()>;

    explicit SerialQueue(std::string label, Task idleHandler = {});
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const noexcept { return label_; }

    // False when the queue is closed: the task is dropped.
    bool async(Task task);
    // Runs `task` after everything submitted before it and waits for it. On the worker itself the
    // task runs at once instead of waiting on itself. False (without running it) when closed.
    bool sync(const Task& task);
    // Refuses later work and waits until everything accepted before has run and the idle handler
    // has had its turn. On the worker itself it only refuses.
    void close();
    bool isClosed() const;
    bool isCurrent() const noexcept { return std::this_thread::get_id() == worker_.get_id(); }

  private:
    void run();

    std::string label_;
    Task idleHandler_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Task> pending_;
    bool sleeping_ = false;
    bool stopping_ = false;
    bool closed_ = false;
    std::thread worker_;
};

} // namespace brivane::logger::detail
