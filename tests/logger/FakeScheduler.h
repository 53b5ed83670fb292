#pragma once

#include "brivane/logger/Scheduler.h"

#include <mutex>
#include <vector>

namespace brivane::logger::test_support {

// A scheduler on a clock the test moves by hand; tasks run on the test's thread when it says so.
class FakeScheduler final : public Scheduler {
  public:
    void schedule(Task task) override { scheduleAfter(Duration::zero(), std::move(task)); }
    void scheduleAfter(Duration delay, Task task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(Pending{now_ + delay, sequence_++, std::move(task)});
    }

    // Runs every task that is due, including those that due tasks schedule for now.
    void runReady() {
        while (auto task = takeDue()) {
            task();
        }
    }
    void advance(Duration by) {
        {
            std::lock_guard lock(mutex_);
            now_ += by;
        }
        runReady();
    }
    std::size_t pendingCount() {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

  private:
    struct Pending {
        Duration due;
        unsigned long sequence;
        Task task;
    };
    Task takeDue() {
        std::lock_guard lock(mutex_);
        auto next = tasks_.end();
        for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
            if (it->due <= now_ && (next == tasks_.end() || it->due < next->due ||
                                    (it->due == next->due && it->sequence < next->sequence))) {
                next = it;
            }
        }
        if (next == tasks_.end()) {
            return {};
        }
        Task task = std::move(next->task);
        tasks_.erase(next);
        return task;
    }

    std::mutex mutex_;
    Duration now_{};
    unsigned long sequence_ = 0;
    std::vector<Pending> tasks_;
};

} // namespace brivane::logger::test_support
