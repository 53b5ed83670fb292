#pragma once

#include <atomic>
#include <chrono>

namespace brivane::logger::detail {

// The end of a logging queue's drain at close: a line that has not started by then is discarded
// and counted. None until set; the workers read it while close() sets it.
class DrainDeadline {
  public:
    using Clock = std::chrono::steady_clock;

    void set(Clock::time_point end) noexcept { end_.store(end.time_since_epoch().count()); }
    // Whether a line that would start now is discarded instead.
    bool passed() const noexcept {
        const Clock::rep end = end_.load(std::memory_order_relaxed);
        return end != kNone && Clock::now().time_since_epoch().count() >= end;
    }

  private:
    static constexpr Clock::rep kNone = Clock::time_point::max().time_since_epoch().count();
    std::atomic<Clock::rep> end_{kNone};
};

} // namespace brivane::logger::detail
