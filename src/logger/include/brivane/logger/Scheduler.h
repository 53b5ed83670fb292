#pragma once

#include <chrono>
#include <functional>

namespace brivane::logger {

// Where delayed and background work of the library runs, on the scheduler's own clock.
// Implementations must accept work from any thread.
class Scheduler {
  public:
    using Duration = std::chrono::steady_clock::duration;
    using Task = std::function<void()>;

    virtual ~Scheduler() = default;

    // Runs `task` on the scheduler as soon as it can.
    virtual void schedule(Task task) = 0;
    // Runs `task` on the scheduler once `delay` has passed.
    virtual void scheduleAfter(Duration delay, Task task) = 0;
};

} // namespace brivane::logger
