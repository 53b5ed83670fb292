#pragma once

#include "brivane/logger/Scheduler.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace brivane::logger::detail {

// A scheduler with one thread of its own: tasks run one at a time, in the order they fall due
// (tasks due at the same moment in the order they were scheduled). Tasks still waiting when the
// scheduler is destroyed are dropped.
class TimerThreadScheduler final : public Scheduler {
  public:
    explicit TimerThreadScheduler(std::string label = "brivane.timer");
    ~TimerThreadScheduler() override;
    TimerThreadScheduler(const TimerThreadScheduler&) = delete;
    TimerThreadScheduler& operator=(const TimerThreadScheduler&) = delete;

    // One scheduler shared by the library's sinks, started on first use.
    static std::shared_ptr<TimerThreadScheduler> shared();

    const std::string& label() const noexcept { return state_->label; }
    bool isCurrent() const noexcept { return std::this_thread::get_id() == worker_.get_id(); }

    void schedule(Task task) override;
    void scheduleAfter(Duration delay, Task task) override;

  private:
    struct Timer {
        std::chrono::steady_clock::time_point due;
        std::uint64_t sequence;
        Task task;
    };
    struct Later {
        bool operator()(const Timer& a, const Timer& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    // Shared with the worker, which may outlive the scheduler when a task drops its last owner.
    struct State {
        std::string label;
        std::mutex mutex;
        std::condition_variable wake;
        std::priority_queue<Timer, std::vector<Timer>, Later> timers;
        std::uint64_t nextSequence = 0;
        bool stopping = false;
    };

    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::thread worker_;
};

} // namespace brivane::logger::detail
